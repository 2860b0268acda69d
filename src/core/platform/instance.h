#pragma once
// Whether another copy of the program from the same folder was already running
// when this copy started.
#include <QString>

namespace platform {

// Called once at start: registers this copy for the rest of its run and
// notes whether another copy from the folder was registered already.
void claimInstance(const QString& appFolder);

// What claimInstance found; false before it ran.
bool PrevInstance();

}  // namespace platform
