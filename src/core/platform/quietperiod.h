#pragma once
// How long a file is taken to be possibly in the middle of a save.
#include "platform/filestamp.h"

#include <QtGlobal>

namespace platform {

// How long after its last change a file is taken to be possibly in the
// middle of a save; 0 (the default) for no wait.
void setQuietPeriod(qint64 ms);
qint64 quietPeriod();
// The file was changed within the quiet period: a save may be going on.
bool withinQuietPeriod(const FileStamp& stamp);

}  // namespace platform
