/*
 * Turns the settings file's bytes into the text the options window edits, and writes that text
 * back. load makes every line end CR LF and decodes Windows-1252. toEditor and fromEditor map CR
 * LF and a lone LF to two separate editor separators and back, so lone LFs survive an edit.
 */
#include "settings/settingstext.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"

namespace settingstext {

QString load(const QByteArray& file)
{
    QByteArray text;
    text.reserve(file.size() + file.size() / 16 + 2);
    const qsizetype size = file.size();
    qsizetype start = 0;
    while (start < size) {
        // For example, "a\r\nb\nc\rd" becomes "a\r\nb\nc\r\nd\r\n". An empty file gives an empty
        // text.
        qsizetype end = file.indexOf('\r', start);
        if (end < 0)
            end = size;
        text.append(file.constData() + start, end - start);
        text.append("\r\n");
        start = end + 1;
        if (start < size && file.at(start) == '\n')
            ++start;
    }
    return cp1252::decode(text);
}

QString toEditor(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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

SaveResult save(const QString& path, const QString& text)
{
    bool encodable = false;
    const QByteArray bytes = cp1252::encode(text, &encodable);
    // The text is checked before anything is written, so the file is never partly replaced.
    if (!encodable)
        return SaveResult::Unencodable;
    return fsys::writeFileAtomic(path, bytes) ? SaveResult::Saved : SaveResult::WriteFailed;
}

}  // namespace settingstext
