/*
 * Converts the settings file between its bytes, the text the options window holds and the editor's
 * own line breaks. loadText decodes through profile::markedtext and turns each line end into CR
 * LF. toEditor and fromEditor map CR LF to a paragraph separator and a lone LF to a line
 * separator, and back. saveText compares the text with loadText of the loaded bytes to choose
 * between writing those bytes unchanged and re-encoding the text.
 */
#include "platform/atomicwrite.h"
#include "settings/settingstext.h"

#include "profile/markedtext.h"

#include <utility>

namespace settings {

QString loadText(const QByteArray& file)
{
    const QString decoded = profile::markedtext::decode(file);
    QString text;
    text.reserve(decoded.size() + decoded.size() / 16 + 2);
    const qsizetype size = decoded.size();
    qsizetype start = 0;
    // A final line end adds no empty line, and a last line without one still gets CR LF: "a\rb"
    // and "a\r\nb\r\n" both give "a\r\nb\r\n".
    while (start < size) {
        qsizetype end = decoded.indexOf(QLatin1Char('\r'), start);
        if (end < 0)
            end = size;
        text.append(QStringView(decoded).sliced(start, end - start));
        text.append(QLatin1String("\r\n"));
        start = end + 1;
        if (start < size && decoded.at(start) == QLatin1Char('\n'))
            ++start;
    }
    return text;
}

QString toEditor(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Pairs are checked first, so the LF of a CR LF never becomes a line separator.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            out.append(QChar::ParagraphSeparator);
            ++i;
        } else if (c == QLatin1Char('\n')) {
            out.append(QChar::LineSeparator);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString fromEditor(const QString& editorText)
{
    QString out;
    out.reserve(editorText.size() + editorText.size() / 16);
    for (const QChar c : editorText) {
        if (c == QChar::ParagraphSeparator)
            out.append(QLatin1String("\r\n"));
        else if (c == QChar::LineSeparator)
            out.append(QLatin1Char('\n'));
        else
            out.append(c);
    }
    return out;
}

SaveResult saveText(const QString& path, const QString& text, const QByteArray& loaded)
{
    // The box shows every line end as CR LF, so the unchanged text alone
    // cannot tell the file's own line ends: its bytes as read can.
    if (text == loadText(loaded))
        return platform::writeFileAtomic(path, loaded) ? SaveResult::Saved : SaveResult::WriteFailed;
    const profile::markedtext::Mark mark = profile::markedtext::markOf(loaded);
    bool encodable = false;
    QByteArray bytes = profile::markedtext::encode(mark, text, &encodable);
    if (!encodable)
        return SaveResult::Unencodable;
    return platform::writeFileAtomic(path, profile::markedtext::fileBytes({mark, std::move(bytes)})) ? SaveResult::Saved
                                                                                          : SaveResult::WriteFailed;
}

}  // namespace settings
