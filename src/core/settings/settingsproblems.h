#pragma once
// Why a velmora.ini cannot be used, in the words both programs tell it in:
// each puts its own frame around them (the window's message box, the
// command line's path and full stop).
#include <QString>

namespace settings {

// No [VELMORA_INIT] section at all (SettingsFailure::NoInitSection).
QString withoutInitReason();
// CHRPath blank or missing (SettingsFailure::NoCharacterFolder).
QString characterFolderUnsetReason();

}  // namespace settings
