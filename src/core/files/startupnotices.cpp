/*
 * Builds the start-up notice text from a fixed heading for each kind of notice, followed by the
 * given names.
 */
#include "files/startupnotices.h"

#include <QLatin1Char>

namespace files {

namespace {

// Each heading ends in a newline, so the first name starts on a line of its own.
QString heading(StartUpNotice notice)
{
    switch (notice) {
    case StartUpNotice::RunsInterrupted:
        return QStringLiteral("Velmora se cerró en medio de estas corridas; su carpeta de respaldo quedó marcada como "
                              "interrumpida y guarda los archivos que llegó a cambiar o eliminar:\n");
    case StartUpNotice::WritesRestored:
        return QStringLiteral("Velmora se cerró mientras escribía estos archivos; quedaron como estaban antes:\n");
    case StartUpNotice::WritesLeftAside:
        return QStringLiteral("Velmora se cerró mientras cambiaba o eliminaba unos archivos: lo que no pudo volver a su "
                              "lugar (lo que tenían antes, o un guardado más viejo) quedó aparte, sin borrarse, en:\n");
    case StartUpNotice::WriteRecordsIgnored:
        return QStringLiteral("Se dejaron sin tocar estos registros de escrituras interrumpidas: no son de esta "
                              "cuenta, otros pueden cambiarlos o nombran un archivo fuera de las carpetas de "
                              "Velmora:\n");
    }
    // Reached only for a value outside the four enumerators: the heading is empty and only the
    // names are shown.
    return {};
}

}  // namespace

QString startUpNotice(StartUpNotice notice, const QStringList& names)
{
    // No newline follows the last name: {"a.chr", "b.chr"} gives the heading, then "a.chr\nb.chr".
    // An empty list gives the heading alone.
    return heading(notice) + names.join(QLatin1Char('\n'));
}

}  // namespace files
