/*
 * Builds the Spanish texts that say why a file could not be read, written or deleted, and the
 * lists of file names such failures hit. failureReason maps a platform failure to a reason phrase
 * and falls back on a general phrase built from the action's verb. writeFailureReason,
 * notKeptReason and notNotedReason take the failure that platform::lastFailure reports.
 * failureLine turns a name and a reason into one sentence, and each list text passes its names
 * through namesBelow, which shows at most twenty.
 */
#include "files/failuretext.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"

#include <QStringBuilder>

namespace files {

namespace {

// More names would make a message box taller than the screen.
constexpr int kNamesShown = 20;

QString namesBelow(const QString& heading, const QStringList& names)
{
    // The heading comes first, then one name to a line.
    QString text = heading;
    for (const QString& name : names.mid(0, kNamesShown))
        text += u'\n' % name;
    // With 25 names, 20 are listed and the text ends with "y 5 más."
    if (names.size() > kNamesShown)
        text += QStringLiteral("\ny %1 más.").arg(names.size() - kNamesShown);
    return text;
}

// Why a value cannot go into a line of a character file: a line break
// would end its line, and a character without a Windows-1252 byte has no
// form in the file.
QString unsavableText(QStringView value)
{
    const QString cannot = QStringLiteral("el valor no se puede guardar en el archivo");
    if (value.contains(u'\r') || value.contains(u'\n'))
        return cannot % u": tiene un salto de línea";
    for (qsizetype i = 0; i < value.size();) {
        // A high surrogate with a character after it is taken as a pair, so a character outside
        // the BMP is encoded whole; a high surrogate in the last place is taken alone.
        const qsizetype length = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QString character = value.sliced(i, length).toString();
        bool ok = false;
        platform::cp1252::encode(character, &ok);
        if (!ok)
            return cannot % u": «" % character % u"» no existe en Windows-1252";
        i += length;
    }
    // When no reason is found, the general phrase is returned alone.
    return cannot;
}

}  // namespace

QString failureReason(platform::Failure failure, Action action)
{
    // Any action that is neither Read nor Write takes the verb for deleting.
    const QStringView verb = action == Action::Read    ? u"leer"
                             : action == Action::Write ? u"escribir"
                                                       : u"eliminar";
    switch (failure) {
    case platform::Failure::Missing:
        return QStringLiteral("ya no está");
    case platform::Failure::NotAFile:
        return QStringLiteral("es una carpeta");
    case platform::Failure::Special:
        return QStringLiteral("no es un archivo común (es una tubería, un dispositivo o un socket)");
    case platform::Failure::ReadOnly:
        return QStringLiteral("es de solo lectura");
    case platform::Failure::DiskFull:
        return QStringLiteral("el disco está lleno");
    case platform::Failure::InUse:
        return QStringLiteral("otro programa lo tiene abierto");
    case platform::Failure::Changed:
        return QStringLiteral("otro programa lo cambió");
    case platform::Failure::Busy:
        return QStringLiteral("otro programa lo está guardando");
    case platform::Failure::Outside:
        return QStringLiteral("es un enlace a un archivo de otra carpeta");
    case platform::Failure::NoJournal:
        return QStringLiteral("no se pudo guardar en la carpeta del programa la copia que permite deshacer la escritura");
    case platform::Failure::Denied:
        // "lo" is appended to the infinitive: "no hay permiso para leerlo".
        return u"no hay permiso para " % verb % u"lo";
    case platform::Failure::None:
    case platform::Failure::Other:
        break;
    }
    // None and Other, and any case that breaks out, give the general phrase, such as "no se puede
    // escribir".
    return u"no se puede " % verb;
}

QString writeFailureReason(profile::WriteFailure failure, QStringView value)
{
    switch (failure) {
    case profile::WriteFailure::Text:
        return unsavableText(value);
    case profile::WriteFailure::KeyMissing:
        return QStringLiteral("la clave ya no está");
    case profile::WriteFailure::NotKept:
        return notKeptReason();
    case profile::WriteFailure::Stopped:
        return QStringLiteral("se detuvo mientras esperaba que el servidor terminara de guardarlo");
    case profile::WriteFailure::None:
    case profile::WriteFailure::File:
        break;
    }
    // File and None fall back on the last platform failure, read as a write.
    return failureReason(platform::lastFailure(), Action::Write);
}

QString notInFolderReason()
{
    return QStringLiteral("no es un archivo de la carpeta de personajes");
}

QString notKeptReason()
{
    return u"no se pudo guardar su copia en respaldo (" % failureReason(platform::lastFailure(), Action::Write) % u')';
}

QString notNotedReason()
{
    return u"no se pudo anotar en el run.txt de respaldo (" % failureReason(platform::lastFailure(), Action::Write) % u')';
}

QString noSectionReason(const QString& section)
{
    return u"no tiene la secci\u00f3n [" % section % QStringLiteral("], y la corrida no agrega secciones");
}

QString failureLine(const QString& name, const QString& reason)
{
    return name % u": " % reason % u'.';
}

QString notDeletedText(const QStringList& names)
{
    // A single name takes the singular heading; any other count is put into the plural one.
    return namesBelow(names.size() == 1 ? QStringLiteral("No se pudo eliminar 1 archivo:")
                                        : QStringLiteral("No se pudieron eliminar %1 archivos:").arg(names.size()),
                      names);
}

QString notReadText(const QStringList& names)
{
    return namesBelow(names.size() == 1
                          ? QStringLiteral("No se pudo leer 1 archivo; la búsqueda lo pasó por alto:")
                          : QStringLiteral("No se pudieron leer %1 archivos; la búsqueda los pasó por alto:")
                                .arg(names.size()),
                      names);
}

QString beingSavedText(const QStringList& names, Action action)
{
    const bool deleting = action == Action::Delete;
    // The singular heading is chosen apart from the plural one, since the sentence changes in more
    // than the count.
    if (names.size() == 1)
        return namesBelow(deleting ? QStringLiteral("No se eliminó 1 archivo porque el servidor lo estaba guardando:")
                                   : QStringLiteral("No se cambió 1 archivo porque el servidor lo estaba guardando:"),
                          names);
    return namesBelow((deleting ? QStringLiteral("No se eliminaron %1 archivos porque el servidor los estaba guardando:")
                                : QStringLiteral("No se cambiaron %1 archivos porque el servidor los estaba guardando:"))
                          .arg(names.size()),
                      names);
}

}  // namespace files
