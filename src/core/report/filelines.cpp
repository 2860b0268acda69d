#include "report/filelines.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "profile/markedtext.h"
#include "report/charfile.h"

#include <utility>

namespace report {

FileLines::FileLines(QByteArray bytes) : m_bytes(std::move(bytes))
{
    const char* const data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype begin = 0;
    while (begin < size) {
        m_starts.push_back(begin);
        qsizetype end = begin;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end == size) {
            m_lastOpen = true;
            begin = size;
        } else {
            begin = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
        }
    }
    m_starts.push_back(begin);
    // Grown by doubling: up to half of it would be held for nothing.
    m_starts.shrink_to_fit();
}

QByteArrayView FileLines::line(qsizetype index) const
{
    const qsizetype begin = m_starts[size_t(index)];
    const qsizetype next = m_starts[size_t(index) + 1];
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
    return cp1252::decode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

std::optional<FileLines> readFileLines(const QString& chrPath, const QString& name)
{
    QByteArray content;
    if (!isPlainFileName(name) || !markedtext::readFile(fsys::filePath(chrPath, name), content))
        return std::nullopt;
    return FileLines(std::move(content));
}

}  // namespace report
