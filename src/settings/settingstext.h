#pragma once
// The settings file as the options window edits it: the whole file as one
// text, with CR LF after every line.
#include <QByteArray>
#include <QString>

namespace settingstext {

// A line ends at CR or CR LF and is followed by CR LF in the text, the last
// line too; a lone LF is no line end and stays inside its line.
QString load(const QByteArray& file);

// The editor keeps a line end as a paragraph break and a lone LF as a line
// break inside its paragraph, so that both come back as they were.
QString toEditor(const QString& text);
QString fromEditor(const QString& editorText);

enum class SaveResult { Saved, Unencodable, WriteFailed };

// Writes the text as it stands (nothing added after it) in Windows-1252,
// replacing the file in one step; a text with a character that has no
// Windows-1252 byte is not written at all.
SaveResult save(const QString& path, const QString& text);

}  // namespace settingstext
