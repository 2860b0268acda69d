#pragma once
// One character file's report put together, apart from any window: the file
// read as the profile layer reads it, its rows, and their descriptions from
// the settings and the data files.
#include "report/charfile.h"

#include <QString>

#include <optional>
#include <vector>

namespace report {

class DescriptionCache;

// The files the descriptions come from, for the folder settings: the
// settings file, then Hechizos.<ext> and OBJ.<ext> in the data folder.
DescriptionFiles descriptionFiles(const QString& settingsPath, const QString& datPath, const QString& datExt);

// The rows' views point into `text`, which moves with them.
struct FileReport {
    QString text;
    std::vector<Row> rows;
};

// The report of the file `name` in the character folder, its descriptions
// as `descriptions` gives them now. Nothing for a name that is no plain
// file name (isPlainFileName), and for a file that cannot be read, when
// platform::lastFailure() tells why.
std::optional<FileReport> fileReport(const QString& chrPath, const QString& name, const DescriptionFiles& files,
                                     DescriptionCache& descriptions);

}  // namespace report
