#pragma once
// The settings file as the options window edits it: the whole file as one
// text, with CR LF after every line. A file with a byte-order mark is shown
// in its own encoding, without the mark, and saved in it, with the mark.
#include <QByteArray>
#include <QString>

namespace settings {

// A line ends at CR or CR LF and is followed by CR LF in the text, the last
// line too; a lone LF is no line end and stays inside its line. A file
// without a mark is read as Windows-1252.
QString loadText(const QByteArray& file);

// The editor keeps a line end as a paragraph break and a lone LF as a line
// break inside its paragraph, so that both come back as they were.
QString toEditor(const QString& text);
QString fromEditor(const QString& editorText);

enum class SaveResult { Saved, Unencodable, WriteFailed };

// Replaces the file in one step. `loaded` is the file as it was read: the
// text that loadText() gave for it is written back as exactly those bytes,
// whatever their line ends. Any other text is written as it stands (nothing
// added after it) in the loaded file's encoding, after its mark; a text with
// a character that encoding cannot hold is not written at all.
SaveResult saveText(const QString& path, const QString& text, const QByteArray& loaded);

}  // namespace settings
