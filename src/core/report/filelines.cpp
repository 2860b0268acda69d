#include "report/filelines.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "profile/markedtext.h"
#include "report/charfile.h"

#include <limits>
#include <utility>

namespace report {

FileLines::FileLines(QByteArray bytes) : m_bytes(std::move(bytes))
{
    if (m_bytes.size() < qsizetype(std::numeric_limits<quint32>::max()))
        findLines(m_starts);
    else
        findLines(m_wideStarts);
}

namespace {

// Calls `atLine` with each line's first byte; true when the last line has no end.
template <typename AtLine>
bool eachLineStart(const QByteArray& bytes, AtLine&& atLine)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype begin = 0; begin < size;) {
        atLine(begin);
        qsizetype end = begin;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end == size)
            return true;
        begin = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
    }
    return false;
}

}  // namespace

template <typename Offset>
void FileLines::findLines(std::vector<Offset>& starts)
{
    // Counted first: a vector grown by doubling would hold up to twice the
    // room, and a file of millions of lines is what this is for.
    m_count = 0;
    eachLineStart(m_bytes, [this](qsizetype) { ++m_count; });
    starts.reserve(size_t(m_count) + 1);
    m_lastOpen = eachLineStart(m_bytes, [&starts](qsizetype begin) { starts.push_back(Offset(begin)); });
    starts.push_back(Offset(m_bytes.size()));
}

QByteArrayView FileLines::line(qsizetype index) const
{
    const qsizetype begin = start(index);
    const qsizetype next = start(index + 1);
    qsizetype end = next;
    if (index + 1 < count() || !m_lastOpen) {
        const bool crlf = next - 2 >= begin && m_bytes[next - 2] == '\r' && m_bytes[next - 1] == '\n';
        end -= crlf ? 2 : 1;
    }
    return QByteArrayView(m_bytes.constData() + begin, end - begin);
}

QString FileLines::text(qsizetype index) const
{
    return lineText(line(index));
}

QString lineText(QByteArrayView bytes)
{
    // A view of the bytes, not a copy of them.
    return platform::cp1252::decode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

std::optional<FileLines> readFileLines(const QString& chrPath, const QString& name)
{
    QByteArray content;
    if (!isPlainFileName(name) || !profile::markedtext::readFile(platform::filePath(chrPath, name), content))
        return std::nullopt;
    return FileLines(std::move(content));
}

}  // namespace report
