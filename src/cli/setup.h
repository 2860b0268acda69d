#pragma once
// Where velmora-cli takes its settings from: the folder given with
// --carpeta, else the current folder when it holds a velmora.ini, else the
// program's own folder. The current folder is never changed.
#include "arguments.h"
#include "clitexts.h"
#include "output.h"
#include "settings/appsettings.h"

#include <optional>

namespace cli {

// Nothing after a message that says what is wrong.
std::optional<settings::AppSettings> chosenSettings(const Invocation& in, Output& out);

// The settings of `folder`; the file used is said when `said` tells where
// it came from.
std::optional<settings::AppSettings> loadedSettings(const QString& folder, std::optional<clitexts::FolderSource> said,
                                                    Output& out);

// The window's start-up repairs, before a command reads or writes the
// character folder: cut-off writes undone, left temporary files removed,
// cut-off runs marked, each said on standard error. The settings are read
// again where velmora.ini itself was put back; the quiet period is set.
std::optional<settings::AppSettings> repairedAtStart(const settings::AppSettings& settings, Output& out);

// The character folder the settings name is there; otherwise says so.
bool characterFolderExists(const settings::AppSettings& settings, Output& out);

}  // namespace cli
