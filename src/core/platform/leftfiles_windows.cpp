#include "platform/leftfiles.h"

namespace fsys {

LeftFiles tidyLeftFiles(const QString&)
{
    return {};   // the platform's replace and move leave no side file behind
}

}  // namespace fsys
