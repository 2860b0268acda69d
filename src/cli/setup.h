#pragma once
// Where velmora-cli takes its settings from: the folder given with
// --carpeta, else the current folder when it holds a velmora.ini, else the
// program's own folder. The current folder is never changed.
#include "arguments.h"
#include "output.h"
#include "settings/appsettings.h"

#include <optional>

namespace cli {

// Nothing after a message that says what is wrong.
std::optional<AppSettings> chosenSettings(const Invocation& in, Output& out);

// The character folder the settings name is there; otherwise says so.
bool characterFolderExists(const AppSettings& settings, Output& out);

}  // namespace cli
