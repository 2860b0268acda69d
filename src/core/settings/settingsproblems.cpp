/*
 * Fixed Spanish reason texts for two SettingsFailure cases, for each caller to frame.
 */
#include "settings/settingsproblems.h"

namespace settings {

QString withoutInitReason()
{
    return QStringLiteral("no tiene la sección [VELMORA_INIT]");
}

QString characterFolderUnsetReason()
{
    return QStringLiteral("CHRPath está vacío o falta en [VELMORA_INIT], así que no dice cuál es la carpeta de "
                          "personajes (por ejemplo CHRPath=\\charfile\\)");
}

}  // namespace settings
