/*
 * Holds the window's texts in Spanish: captions, tips, status lines and messages, each returned by
 * a function so callers never spell them out. Fixed texts are string literals, and the rest are
 * built with QStringBuilder's % or with QString::arg. Several texts choose their wording with a
 * switch on an outcome or reason enum, and return an empty string for values that need no text.
 * Some messages build on others, as settingsProblem does on startUpError and
 * distributionHeadFiltered on distributionHead.
 */
#include "windowtexts.h"

#include "files/failuretext.h"
#include "search/figuretext.h"

#include <QDir>
#include <QLocale>
#include <QStringBuilder>

#include <cmath>
#include <utility>

namespace windowtexts {

namespace {

// Progress is built as opening, count done, slash, total and closing: counted(u"Buscando ", 3,
// "10", u" ...") gives "Buscando 3/10 ...". The total is text, so a placeholder such as
// notYetCounted() fits there too.
QString counted(QStringView opening, int done, const QString& total, QStringView closing = {})
{
    return opening % QString::number(done) % u'/' % total % closing;
}

}  // namespace

// Shared by several parts of the main window.

QString processingError() { return QStringLiteral("Error al procesa directiva!"); }
QString undefined() { return QStringLiteral("Indefinido"); }
QString programName() { return QStringLiteral("Velmora"); }

// The main window's controls.

QString mainTitle() { return QStringLiteral("Analizador de CHRs v1.6 - Drevanth Online - Quenlor Brellix"); }
// The fixed title, a spaced dash, then the folder exactly as passed, with no separator conversion.
QString mainTitleFor(const QString& folder) { return mainTitle() % u" - " % folder; }
QString nothingToShow() { return QStringLiteral("Nada que mostrar"); }
QString fileListHeader() { return QStringLiteral("Lista de Chars"); }
QStringList reportColumns()
{
    return {QStringLiteral("Variable"), QStringLiteral("Valor"), QStringLiteral("Descripción")};
}
QStringList bookmarkSections()
{
    return {"Flags", "Atributos", "Skills", "Contacto", "Init", "Stats", "Muertes", "Inventory", "Rep", "Hechizos"};
}
QString resultsCaption() { return QStringLiteral("Ventana Resultados"); }
QString resultsTip() { return QStringLiteral("Lista resultados de archivo"); }
QString findNamesCaption() { return QStringLiteral("Buscar"); }
QString findNamesTip() { return QStringLiteral("Busca archivos"); }
QString findAndDeleteNamesCaption() { return QStringLiteral("y Eliminar"); }
QString findAndDeleteNamesTip() { return QStringLiteral("Busca y elimina archivos"); }
QString deleteSelectedCaption() { return QStringLiteral("Eliminar Sel"); }
QString deleteSelectedTip() { return QStringLiteral("Elimina los archivos seleccionados en la lista."); }
// An & in a caption marks the next letter as its keyboard shortcut, as Qt reads it in buttons and
// labels.
QString saveCaption() { return QStringLiteral("&Guardar"); }
QString addToResultsCaption() { return QStringLiteral("Add"); }
QString addToResultsTip() { return QStringLiteral("Agrega un nombre de archivo a la Ventana Resultados"); }
QString optionsCaption() { return QStringLiteral("&Opciones"); }
QString aboutCaption() { return QStringLiteral("A&cerca de"); }
QString quitCaption() { return QStringLiteral("&Salir"); }
QString quitTip() { return QStringLiteral("Cierra el programa"); }
QString stopCaption() { return QStringLiteral("Detener"); }
QString logoTip() { return QStringLiteral("¡Los Mejores!"); }
QString serverCaption() { return QStringLiteral("DREVANTH ONLINE"); }

// The search frame.

QString searchFrameTitle() { return QStringLiteral("Busqueda y Reemplazo"); }
QString searchLabel() { return QStringLiteral("A buscar:"); }
QString replaceLabel() { return QStringLiteral("A cambiar:"); }
QString searchTextTip() { return QStringLiteral("Texto a buscar"); }
QString replaceTextTip() { return QStringLiteral("Texto para reemplazar"); }
QString searchCaption() { return QStringLiteral("&Buscar"); }
QString searchTip() { return QStringLiteral("Busca lo seleccionado"); }
QString searchAndCaption() { return QStringLiteral("Buscar y"); }
QString searchAndTip() { return QStringLiteral("Busca lo seleccionado y lo modifica por el texto escrito"); }
QStringList searchAndModes() { return {QStringLiteral("Cambiar"), QStringLiteral("Eliminar")}; }
QString allKeys() { return QStringLiteral("[TODO]"); }

// The status line.

QString waitingForWork() { return QStringLiteral("Esperando laburo..."); }
QString initializing() { return QStringLiteral("Inicializando ... "); }
QString initialized() { return QStringLiteral("Inicialización terminada ... Esperando laburo..."); }
// Only spaces separate the notice from the fixed phrases around it, so a notice that ends in a
// full stop reads as its own sentence.
QString initializedWith(const QString& notice) { return u"Inicialización terminada. " % notice % u" Esperando laburo..."; }
QString searchFinished() { return QStringLiteral("Busqueda terminada ... Esperando laburo..."); }
QString searchAndReplaceFinished() { return QStringLiteral("Busqueda y Reemplazo terminado ... Esperando laburo..."); }
QString savingValues() { return QStringLiteral("Guardando valores..."); }
QString valuesSaved() { return QStringLiteral("Valores guardados ... Esperando laburo..."); }
QString valuesNotSaved() { return QStringLiteral("No se guardaron los valores ... Esperando laburo..."); }
// waitingToSave is the short status line, and waitingToSaveWhy below is the longer explanation.
QString waitingToSave(const QString& file)
{
    return QStringLiteral("Esperando que el servidor termine de guardar %1 (Detener cancela) ...").arg(file);
}
// %2 appears twice and both take the same seconds. The Spanish locale writes the decimal with a
// comma, so 1.5 becomes "1,5".
QString waitingToSaveWhy(const QString& file, double quietSeconds)
{
    return QStringLiteral("El servidor guardó %1 hace menos de %2 s (Reposo en velmora.ini) y puede estar "
                          "guardándolo todavía. El valor se guarda cuando el archivo lleve %2 s sin cambios; "
                          "Detener deja de esperar y no lo guarda.")
        .arg(file, QLocale(QLocale::Spanish).toString(quietSeconds));
}
// Names the key and the file that stayed unsaved when Stop ended the wait.
QString saveStopped(const QString& key, const QString& file)
{
    return QStringLiteral("No se guardó %1 en %2: se detuvo la espera a que el servidor terminara de guardar el "
                          "archivo.")
        .arg(key, file);
}
QString commentLine() { return QStringLiteral("Es un comentario (empieza con ;): el servidor no lo lee."); }
// Built with + instead of arg: 3 gives "Se han eliminado 3 archivo(s) ... Esperando laburo...".
QString filesDeletedCount(int deleted)
{
    return QStringLiteral("Se han eliminado ") + QString::number(deleted)
        + QStringLiteral(" archivo(s) ... Esperando laburo...");
}
QString filesListedCount(int files)
{
    return QStringLiteral("Lista releída: se encontraron ") + QString::number(files)
        + QStringLiteral(" archivo(s) ... Esperando laburo...");
}
QString selectedFilesDeleted() { return QStringLiteral("Los archivos han sido eliminados ... Esperando laburo..."); }

// Stands in the count slot of the texts below while the total is not yet known.
QString notYetCounted() { return QStringLiteral("x/x"); }
// The text and the count arrive as views, and the builder copies them into the returned string.
QString searchingNames(QStringView text, QStringView count)
{
    return u"Buscando " % text % u" en nombres de archivo... " % count;
}
QString searchingAndDeletingNames(QStringView text, QStringView count)
{
    return u"Buscando y Eliminando " % text % u" en nombres de archivo... " % count;
}
QString deletingSelected(QStringView count)
{
    return u"Eliminando archivos seleccionados... " % count;
}
// searchingFiles closes with " ..." and searchingAndReplacing has no closing. Both pass the total
// as text.
QString searchingFiles(int done, const QString& total) { return counted(u"Buscando ", done, total, u" ..."); }
QString searchingAndReplacing(int done, const QString& total)
{
    return counted(u"Buscando y Reemplazando ", done, total);
}
QString waitingForServerSaves(std::size_t files)
{
    return QStringLiteral("Esperando que el servidor termine de guardar %1 archivo(s) ...").arg(files);
}

// The stopped texts count only what was done before the stop.
QString stoppedAfterChanging(int changed)
{
    return QStringLiteral("Detenido: se cambiaron %1 archivo(s) ... Esperando laburo...").arg(changed);
}
QString stoppedAfterDeleting(int deleted)
{
    return QStringLiteral("Detenido: se eliminaron %1 archivo(s) ... Esperando laburo...").arg(deleted);
}

// Each chained arg fills the lowest remaining marker: countsMatched(5, 20) gives "Coinciden 5 de
// 20".
QString countsMatched(int matched, int of) { return QStringLiteral("Coinciden %1 de %2").arg(matched).arg(of); }
QString countsChanged(int matched, int of, int changed)
{
    return QStringLiteral("Coinciden %1 de %2; cambiados %3").arg(matched).arg(of).arg(changed);
}
QString countsDeleted(int matched, int of, int deleted)
{
    return QStringLiteral("Coinciden %1 de %2; eliminados %3").arg(matched).arg(of).arg(deleted);
}
QString countsSelectedDeleted(int deleted, int selected)
{
    return QStringLiteral("Eliminados %1 de %2 elegidos").arg(deleted).arg(selected);
}
// countsKeptIn names the run briefly, and countsKeptInWhole gives the full folder and the Ctrl+Z
// undo.
QString countsKeptIn(const QString& runName) { return u"Respaldo " % runName; }
QString countsKeptInWhole(const QString& folder)
{
    return u"Lo que tenían antes quedó en " % folder % u". «Deshacer la última corrida» (Ctrl+Z) lo vuelve atrás.";
}

// Messages.

QString startUpError() { return QStringLiteral("!Error al procesa directiva! ... Exiting"); }

namespace {

// The part of an account message that says where the name came from: the owner of a path, the
// Cuenta= setting or the command line. A value outside the switch gives an empty string.
QString namedBy(const settings::ActingAccount& account)
{
    switch (account.namedBy) {
    case settings::ActingAccount::NamedBy::Owner:
        return u"dueña de " % QDir::toNativeSeparators(account.path);
    case settings::ActingAccount::NamedBy::Setting:
        return QStringLiteral("Cuenta= en velmora.ini");
    case settings::ActingAccount::NamedBy::CommandLine:
        return QStringLiteral("la línea de comandos");
    }
    return {};
}

// Added after a line break to the refusals that ask for the account to be named: an unknown owner
// number, two owners, or no owner.
const QString kNameTheAccount = QStringLiteral(
    "Como root, Velmora no obra en lo que otra cuenta puede cambiar: nombre la cuenta del juego con Cuenta= en "
    "[VELMORA_INIT] de un velmora.ini que solo root pueda cambiar, o abra Velmora con esa cuenta.");

}  // namespace

// The short form for the status line. actingAsBecause below is the long form, which adds where the
// name came from.
QString actingAs(const settings::ActingAccount& account)
{
    return u"Actúa como «" % account.account % u"».";
}

QString actingAsBecause(const settings::ActingAccount& account)
{
    return u"Actúa como la cuenta «" % account.account % u"» (" % namedBy(account) % u").";
}

// The settings path is converted to native separators here as well, so callers may pass it in
// either form.
QString accountSettingIgnored(const QString& account, const QString& settingsPath)
{
    return u"No obedece Cuenta=" % account % u": otra cuenta puede cambiar " % QDir::toNativeSeparators(settingsPath)
        % u'.';
}

// Each refusal has its own wording. An unknown account is worded as an account number when it was
// named by a path's owner. Two owners names both paths and both accounts.
QString accountRefused(const settings::ActingAccount& account)
{
    switch (account.refusal) {
    case settings::ActingAccount::Refusal::UnknownAccount:
        if (account.namedBy == settings::ActingAccount::NamedBy::Owner)
            return u"La cuenta número " % account.account % u", " % namedBy(account) % u", no existe en este sistema.\n"
                % kNameTheAccount;
        return u"No existe la cuenta «" % account.account % u"» que nombra " % namedBy(account) % u'.';
    case settings::ActingAccount::Refusal::TwoAccounts:
        return QDir::toNativeSeparators(account.path) % u" es de la cuenta «" % account.account % u"» y "
            % QDir::toNativeSeparators(account.otherPath) % u" de la cuenta «" % account.otherAccount % u"».\n"
            % kNameTheAccount;
    case settings::ActingAccount::Refusal::NoOwner:
        return u"Otras cuentas pueden escribir en " % QDir::toNativeSeparators(account.path) % u".\n" % kNameTheAccount;
    case settings::ActingAccount::Refusal::SwitchFailed:
        return u"No se pudo pasar a la cuenta «" % account.account % u"» (" % namedBy(account) % u").";
    // None gives no text, because an account that was not refused needs no message.
    case settings::ActingAccount::Refusal::None:
        break;
    }
    return {};
}
// Starts with the general start-up error, then puts the file and the reason on a new line and ends
// with a full stop, so the reason is passed without one.
QString settingsProblem(const QString& file, const QString& why)
{
    return startUpError() % u'\n' % file % u": " % why % u'.';
}
QString settingsMissing() { return QStringLiteral("no existe"); }
// Shows the setting as written and the folder as resolved, so the operator can see where a
// relative CHRPath led.
QString characterFolderMissing(const QString& setting, const QString& folder)
{
    return QStringLiteral("No existe la carpeta de personajes que indica velmora.ini, así que la lista está vacía.\n"
                          "CHRPath=") + setting + QStringLiteral("\nSe buscó en: ") + folder;
}
QString textNeededToDelete() { return QStringLiteral("Escribí un texto para buscar los archivos a eliminar."); }
QString oneKeyNeeded() { return QStringLiteral("Elegí una sola clave para cambiar o eliminar."); }
QString searchTextNeeded() { return QStringLiteral("Escribí el texto a buscar antes de cambiar o eliminar."); }
// condition is what the operator typed and takenFor is what it would be read as. Both are quoted
// in the message.
QString conditionNotWhole(const QString& condition, const QString& takenFor)
{
    return QStringLiteral("La condición «%1» no se lee entera: se tomaría como «%2».\n"
                          "Después de >, <, =, !=, >=, <= o <> va un solo número, sin puntos de miles, comas ni "
                          "letras: por ejemplo >=10000000.")
        .arg(condition, takenFor);
}
// Says the character folder disappeared during a run, and that nothing was changed or deleted
// after that point.
QString characterFolderGone(const QString& folder)
{
    return QStringLiteral("No se encuentra la carpeta de los personajes %1: se movió, se borró o se desmontó. "
                          "La corrida terminó ahí; desde entonces no se cambió ni se eliminó nada.")
        .arg(folder);
}
QString valueTooLong()
{
    return QStringLiteral("Este valor es demasiado largo para editarlo acá (más de un millón de caracteres): no se "
                          "guardó nada.");
}
// The single arg fills %1, then the two-argument call fills %2 and %3. The multi-argument form
// does not look for markers inside key or section.
QString savedOtherLine(qsizetype line, const QString& key, const QString& section)
{
    return QStringLiteral("Se guardó la línea %1: es la primera %2 de [%3], la que lee el juego. "
                          "La fila que elegiste quedó como estaba.")
        .arg(line)
        .arg(key, section);
}

QString undoLastRunCaption() { return QStringLiteral("Deshacer la última corrida"); }
QString noRunToUndo() { return QStringLiteral("No hay ninguna corrida guardada en respaldo para deshacer."); }
// The three strings fill %1 to %3 in one call, then changed and deleted fill %4 and %5. With 4
// changed and 1 deleted, the second line reads "Cambió 4 archivo(s) y eliminó 1.".
QString undoQuestion(const QString& command, const QString& started, const QString& run, int changed, int deleted)
{
    return QStringLiteral("¿Deshacer la última corrida, «%1» del %2 (respaldo %3)?\n"
                          "Cambió %4 archivo(s) y eliminó %5.\n"
                          "Los cambiados vuelven a lo que tenían antes y los eliminados vuelven a su lugar. Un "
                          "archivo que cambió después de la corrida queda como está, y se nombra.")
        .arg(command, started, run)
        .arg(changed)
        .arg(deleted);
}
QString undoYes() { return QStringLiteral("Deshacer"); }
QString undoNo() { return QStringLiteral("Cancelar"); }
// Reasons are grouped: a bad run name and a missing folder share one, and RecordMissing,
// RecordUnreadable and Ready share the unreadable-record one. In every case the closing sentence
// says no file was touched.
QString runNotUndone(const QString& run, runs::RunRestore::Start why)
{
    QString reason;
    switch (why) {
    case runs::RunRestore::Start::NotARunName:
    case runs::RunRestore::Start::NoFolder:
        reason = QStringLiteral("su carpeta ya no está");
        break;
    case runs::RunRestore::Start::RecordNotOwn:
        reason = QStringLiteral("su run.txt no lo escribió esta cuenta");
        break;
    case runs::RunRestore::Start::InUse:
        reason = QStringLiteral("otra corrida o restauración la está usando");
        break;
    case runs::RunRestore::Start::RecordMissing:
    case runs::RunRestore::Start::RecordUnreadable:
    case runs::RunRestore::Start::Ready:
        reason = QStringLiteral("no se pudo leer su run.txt");
        break;
    }
    return QStringLiteral("No se deshizo la corrida %1: %2. No se tocó ningún archivo.").arg(run, reason);
}
// Why a file was left as it was after an undo. Outcomes where the file came back, or was already
// back, give an empty string. A write failure uses the shared failure wording for writing.
QString undoLeftReason(const runs::RunRestore::File& file)
{
    using Outcome = runs::RunRestore::File::Outcome;
    switch (file.outcome) {
    case Outcome::ChangedSince:
        return QStringLiteral("cambió (o se eliminó) después de la corrida");
    case Outcome::CannotTell:
        return QStringLiteral("run.txt no dice qué escribió la corrida, así que no se sabe si cambió después");
    case Outcome::RecreatedSince:
        return QStringLiteral("se eliminó en la corrida y hay otra vez un archivo con ese nombre");
    case Outcome::Partial:
        return QStringLiteral("su copia en la corrida está incompleta");
    case Outcome::NoCopy:
        return QStringLiteral("la corrida no tiene una copia de él");
    case Outcome::BadName:
        return QStringLiteral("el nombre llevaría fuera de la carpeta de personajes");
    case Outcome::NotKept:
        return QStringLiteral("no se pudo guardar lo que tiene ahora en una corrida nueva");
    case Outcome::Failed:
        return files::failureReason(file.failure, files::Action::Write);
    case Outcome::Rewritten:
    case Outcome::Recreated:
    case Outcome::AlreadyBack:
        break;
    }
    return {};
}
// A note for a file that came back but could not be given its former owner and group.
QString undoOwnersNotKept()
{
    return QStringLiteral("volvió, pero quedó de esta cuenta: no se le pudo dar su dueño y grupo de antes");
}
QString undoing(const QString& run) { return QStringLiteral("Deshaciendo la corrida %1 ...").arg(run); }
QString undoFinished(int back)
{
    return QStringLiteral("Corrida deshecha: volvieron %1 archivo(s) ... Esperando laburo...").arg(back);
}
// back is the count of files restored. left lists one file per line, followed by the command-line
// hint that forces the run back. keptIn names the new run that holds the files' contents from
// before the undo, and that run can be undone too.
QString undoOutcome(const QString& run, int back, const QStringList& left, const QString& keptIn)
{
    QString text = QStringLiteral("Se deshizo la corrida %1: volvieron %2 archivo(s).").arg(run).arg(back);
    if (!left.isEmpty())
        text += QStringLiteral("\nQuedaron como están %1 archivo(s):\n").arg(left.size()) + left.join(u'\n')
            + QStringLiteral("\nPara ponerlos igual: velmora-cli restaurar %1 --forzar").arg(run);
    if (!keptIn.isEmpty())
        text += QStringLiteral("\nLo que tenían antes de deshacer quedó en respaldo %1: también se puede deshacer.")
                    .arg(keptIn);
    return text;
}

// The names a run folder's run.txt gives the commands.

QString findNamesRun() { return QStringLiteral("Buscar (por nombre de archivo)"); }
QString findAndDeleteNamesRun() { return QStringLiteral("y Eliminar (por nombre de archivo)"); }
QString searchRun() { return QStringLiteral("Buscar"); }
QString searchAndChangeRun() { return QStringLiteral("Buscar y Cambiar"); }
QString searchAndDeleteRun() { return QStringLiteral("Buscar y Eliminar"); }

// The distribution of one key.

QString distributionAction(const QString& key) { return QStringLiteral("Distribución de %1...").arg(key); }
QString distributionTitle() { return QStringLiteral("Distribución"); }
// Gives "[section] key", the same form the filtered heading uses for its filter key.
QString distributionHead(const QString& section, const QString& key)
{
    return u'[' % section % QStringLiteral("] ") % key;
}

// The key's heading, then the filter's heading and condition: [A] x filtered on [B] y with >=5
// reads "[A] x, solo donde [B] y >=5".
QString distributionHeadFiltered(const QString& section, const QString& key, const QString& filterSection,
                                 const QString& filterKey, const QString& condition)
{
    return distributionHead(section, key) % QStringLiteral(", solo donde ") % distributionHead(filterSection, filterKey)
        % u' ' % condition;
}

// One label per figure of a distribution. The empty string after the switch is reached only by a
// value outside the enum.
QString distributionFigure(DistributionFigure figure)
{
    switch (figure) {
    case DistributionFigure::Read:
        return QStringLiteral("Archivos leídos");
    case DistributionFigure::Counted:
        return QStringLiteral("Cumplen el filtro");
    case DistributionFigure::Held:
        return QStringLiteral("Con la clave");
    case DistributionFigure::Numeric:
        return QStringLiteral("Con un número");
    case DistributionFigure::Min:
        return QStringLiteral("Mínimo");
    case DistributionFigure::Max:
        return QStringLiteral("Máximo");
    case DistributionFigure::Mean:
        return QStringLiteral("Media");
    case DistributionFigure::Median:
        return QStringLiteral("Mediana");
    case DistributionFigure::P90:
        return QStringLiteral("p90");
    case DistributionFigure::P99:
        return QStringLiteral("p99");
    case DistributionFigure::P999:
        return QStringLiteral("p99,9");
    }
    return {};
}

// A logarithmic scale takes precedence over any width. Otherwise an empty width gives the plain
// title, and a non-empty width is added as text.
QString histogramTitle(bool logarithmic, const QString& width)
{
    if (logarithmic)
        return QStringLiteral("Archivos por valor (escala logarítmica)");
    if (width.isEmpty())
        return QStringLiteral("Archivos por valor");
    return QStringLiteral("Archivos por valor (de a %1)").arg(width);
}
QString histogramAxis() { return QStringLiteral("Archivos"); }
QString binLabel(const QString& from, const QString& to)
{
    // Equal edges give the single value, and different edges are joined with an en dash. The
    // builder is wrapped in QString so both branches of the conditional have the same type.
    return from == to ? from : QString(from % QStringLiteral(" – ") % to);
}
// Tries G, M and k in that order and uses the first that divides the value into a whole count of
// at least one. So 3000000 gives "3M", 1500000 gives "1500k", -2000 gives "-2k", and 2500 or 0
// fall to figureText. The 1e15 bound keeps the count within qint64 when it is cast.
QString shortEdge(double value)
{
    for (const auto& [size, suffix] : {std::pair{1e9, u'G'}, std::pair{1e6, u'M'}, std::pair{1e3, u'k'}}) {
        const double units = value / size;
        if (std::abs(units) >= 1 && units == std::floor(units) && std::abs(units) < 1e15)
            return QString::number(qint64(units)) % suffix;
    }
    return search::figureText(value);
}
// The tip for one histogram bar: its label and how many files it holds.
QString binTip(const QString& label, qint64 files)
{
    return QStringLiteral("%1: %2 archivo(s). Un clic los lista en los resultados.").arg(label).arg(files);
}
QString highestCaption() { return QStringLiteral("Los más altos"); }
QString lowestCaption() { return QStringLiteral("Los más bajos"); }
QStringList rankedColumns() { return {QStringLiteral("Archivo"), QStringLiteral("Valor")}; }
QString filterCaption() { return QStringLiteral("Solo donde además:"); }
QString filterKeyTip() { return QStringLiteral("La sección y la clave de una condición más"); }
QString filterConditionTip()
{
    return QStringLiteral("Como en la búsqueda: >, <, =, !=, >=, <= y un número entero, o un texto que el valor contiene");
}
QString filterApplyCaption() { return QStringLiteral("Filtrar"); }
QString filterClearCaption() { return QStringLiteral("Sin filtro"); }
QString filterKeyNeeded() { return QStringLiteral("Elegí la clave del filtro."); }
QString filterConditionNeeded() { return QStringLiteral("Escribí la condición del filtro."); }
QString distributionStopTip() { return QStringLiteral("Detiene la lectura; las cifras son de los archivos leídos hasta ahí"); }
QString distributionReading(int done, int total) { return QStringLiteral("Leyendo %1/%2 ...").arg(done).arg(total); }
QString distributionBusy() { return QStringLiteral("Hay otro comando en curso: pídala de nuevo cuando termine."); }
QString distributionDone(int read) { return QStringLiteral("Listo: %1 archivo(s) leídos.").arg(read); }
// done and total fill the two markers: 40 of 100 gives "Detenido después de 40 de 100 archivos:
// las cifras son de esos.".
QString distributionStopped(int done, int total)
{
    return QStringLiteral("Detenido después de %1 de %2 archivos: las cifras son de esos.").arg(done).arg(total);
}
QString distributionNoNumbers() { return QStringLiteral("Ningún archivo tiene un número en esta clave."); }
// Starts with a space so it can be added directly after another sentence.
QString distributionUnreadable(int files)
{
    return QStringLiteral(" %1 archivo(s) no se pudieron leer.").arg(files);
}
QString resultsBusy()
{
    return QStringLiteral("Hay un comando en curso: los resultados son suyos hasta que termine.");
}
// files fills %1, then key and bin fill %2 and %3 in one call.
QString binFilesListed(qsizetype files, const QString& key, const QString& bin)
{
    return QStringLiteral("%1 archivo(s) con %2 en %3 ... Esperando laburo...").arg(files).arg(key, bin);
}

// The options window.

QString startFolderMissing(const QString& folder)
{
    // Converts the folder to native separators itself and adds the usage line after a line break.
    return QStringLiteral("No existe la carpeta %1.\nVelmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR")
        .arg(QDir::toNativeSeparators(folder));
}

QString startFolderValueMissing(const QString& option)
{
    return QStringLiteral("Falta la carpeta después de %1.").arg(option);
}

// word is the extra folder, so the operator sees which one was too many.
QString startFolderSecondFolder(const QString& word)
{
    return QStringLiteral("Velmora abre una sola carpeta; sobra %1.").arg(word);
}

QString startFolderUnknownOption(const QString& word)
{
    return QStringLiteral("No hay una opción %1. Velmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR").arg(word);
}

// The title askForFolder gives the folder dialog.
QString chooseServerFolderTitle() { return QStringLiteral("Velmora: elegí la carpeta del servidor (la de velmora.ini)"); }
QString notAServerFolder(const QString& folder)
{
    return QStringLiteral("En %1 no hay un velmora.ini. Elegí la carpeta del servidor: la que tiene velmora.ini.")
        .arg(folder);
}
// A failed save only means the folder will be asked for again at the next start; the message says
// so and names the file.
QString serverFolderNotRemembered(const QString& file)
{
    return QStringLiteral("No se pudo guardar la carpeta elegida en %1: la próxima vez Velmora la va a preguntar de "
                          "nuevo.")
        .arg(file);
}
QString serverFolderCaption() { return QStringLiteral("Carpeta del servidor"); }
QString changeServerFolderCaption() { return QStringLiteral("Cambiar..."); }
// programFolderFirst adds a warning that a velmora.ini beside the program is opened first,
// matching serverFolderToOpen, which checks the program folder before the remembered one. %1
// appears twice in the added text, and both take the folder.
QString serverFolderChanged(const QString& folder, bool programFolderFirst)
{
    QString text = QStringLiteral("Velmora abre %1 desde la próxima vez que se inicie sin carpeta (desde el menú).")
                       .arg(folder);
    if (programFolderFirst)
        text += QStringLiteral("\nOjo: hay un velmora.ini junto al programa, y ese va primero; para abrir %1, "
                               "iniciá Velmora con: velmora --carpeta %1")
                    .arg(folder);
    return text;
}

QString optionsTitle() { return QStringLiteral("Opciones"); }
QString exitWithoutSavingCaption() { return QStringLiteral("Salir sin Guardar"); }
QString exitAndSaveCaption() { return QStringLiteral("Salir y Guardar"); }
QString settingsNotRead() { return QStringLiteral("No se pudo leer el archivo velmora.ini."); }
QString settingsUnencodable()
{
    return QStringLiteral("El texto tiene caracteres que velmora.ini no puede guardar. No se guardó el archivo.");
}
QString settingsNotSaved() { return QStringLiteral("No se pudo guardar el archivo velmora.ini."); }
// names are the settings that apply only from the next start, joined with commas into %1.
QString settingsAtNextStart(const QStringList& names)
{
    return QStringLiteral("Se guardó velmora.ini. Reposo, Respaldos, DATPath y DATExt ya rigen; %1 rige(n) desde "
                          "el próximo inicio de Velmora.")
        .arg(names.join(QStringLiteral(", ")));
}
QString sectionListSetting() { return QStringLiteral("la lista de secciones"); }

// The about box.

QString aboutTitle() { return QStringLiteral("Drevanth Online: CHR Analizer"); }
QString versionPlaceholder() { return QStringLiteral("vX.X"); }
QString aboutDescription()
{
    return QStringLiteral("Velmora es un pequeño programa interno Server Side creado con el objetivo de poder "
                          "concretar un mejor managment de los archivos .CHR manejados por Drevanth Online.");
}
QString aboutWarning()
{
    return QStringLiteral("Uso exclusivo de los administradores del servidor de Drevanth Online.");
}
QString aboutInfoTitle() { return QStringLiteral("Información Inútil"); }
QString aboutInfoPlaceholder() { return QStringLiteral("Label1"); }
QString aboutClose() { return QStringLiteral("Leesto"); }
// version(1, 6, 3) gives "v1.6 Build 3".
QString version(int major, int minor, int revision)
{
    return QStringLiteral("v%1.%2 Build %3").arg(major).arg(minor).arg(revision);
}
// Lines are separated by \r\n, prevInstance is written as True or False, and the numbers are
// written in decimal.
QString aboutInfo(const QString& exeName, qint32 instance, bool prevInstance, quint64 threadId)
{
    return QStringLiteral("EXEName: ") + exeName + QStringLiteral("\r\nhInstance: ") + QString::number(instance)
        + QStringLiteral("\r\nPrevInstance: ") + (prevInstance ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral("\r\nThreadID: ") + QString::number(threadId);
}

}  // namespace windowtexts
