#pragma once
// Text files are Windows-1252 bytes on disk; QString is only for display.
#include <QByteArray>
#include <QString>

namespace platform::cp1252 {

QString decode(const QByteArray& bytes);

// Encodes for writing. Sets *ok to false when a character has no
// Windows-1252 byte, so that callers never store a silently changed text.
QByteArray encode(const QString& text, bool* ok = nullptr);

}  // namespace platform::cp1252
