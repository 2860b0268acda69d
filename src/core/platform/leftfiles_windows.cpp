#include "platform/leftfiles.h"

namespace platform {

LeftFiles tidyLeftFiles(const QString&)
{
    return {};   // the platform's replace and move leave no side file behind
}

}  // namespace platform
