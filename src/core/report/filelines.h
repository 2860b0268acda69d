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

    qsizetype count() const { return m_starts.empty() ? 0 : qsizetype(m_starts.size()) - 1; }
    // Without its line end.
    QByteArrayView line(qsizetype index) const;
    QString text(qsizetype index) const;

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;   // each line's first byte, then the end of the last line's end
    bool m_lastOpen = false;           // the last line has no line end
};

// Windows-1252 bytes of a line, or a part of one, as text.
QString lineText(QByteArrayView bytes);

// The lines of the file `name` in the character folder, read as the profile
// layer reads it. Nothing for a name that is no plain file name
// (isPlainFileName), and for a file that cannot be read, when
// fsys::lastFailure() tells why.
std::optional<FileLines> readFileLines(const QString& chrPath, const QString& name);

}  // namespace report
