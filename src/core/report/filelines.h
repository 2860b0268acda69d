#pragma once
// A character file's lines found in its bytes, without a string made for
// any of them: where each begins and ends. A file of millions of lines is
// shown a screenful at a time, and only those rows are ever made.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace report {

class FileLines {
public:
    FileLines() = default;
    // Lines end as splitLines ends them: CR LF, a lone CR or a lone LF; a
    // last line without an end is still a line.
    explicit FileLines(QByteArray bytes);

    qsizetype count() const { return m_count; }
    // Without its line end.
    QByteArrayView line(qsizetype index) const;
    QString text(qsizetype index) const;

private:
    template <typename Offset>
    void findLines(std::vector<Offset>& starts);
    qsizetype start(qsizetype index) const
    {
        return m_wideStarts.empty() ? qsizetype(m_starts[size_t(index)]) : m_wideStarts[size_t(index)];
    }

    QByteArray m_bytes;
    // Each line's first byte, then the end of the last line's end: in 32
    // bits for a file under 4 GiB, which halves what millions of lines cost.
    std::vector<quint32> m_starts;
    std::vector<qsizetype> m_wideStarts;
    qsizetype m_count = 0;
    bool m_lastOpen = false;   // the last line has no line end
};

// Windows-1252 bytes of a line, or a part of one, as text.
QString lineText(QByteArrayView bytes);

// The lines of the file `name` in the character folder, read as the profile
// layer reads it. Nothing for a name that is no plain file name
// (isPlainFileName), and for a file that cannot be read, when
// platform::lastFailure() tells why.
std::optional<FileLines> readFileLines(const QString& chrPath, const QString& name);

}  // namespace report
