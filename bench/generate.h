#pragma once
// Generated data for the benchmarks: character files of about 150 lines and
// 4 KB with the ten sections and CR LF ends, and a settings file.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of character file number `index` (deterministic).
QByteArray characterFile(int index);

// Writes files Char000001.chr ... into `folder`.
void generateCharacterFolder(const QString& folder, int count);

// The 20 keys of every file's STATS section, in file order.
QStringList statsKeys();

// A settings file naming \charfile\ and \dat\, whose STATS group holds
// "[TODO]" followed by 20 keys of the STATS section.
QByteArray benchSettings();

// Writes benchSettings() and `count` character files under appFolder.
void generateAppFolder(const QString& appFolder, int count);
