// The run folders: respaldos.
#include "commands.h"

#include "clitexts.h"
#include "platform/fsys.h"
#include "runs/runrecords.h"
#include "runs/runrecordtext.h"
#include "settings/appsettings.h"

#include <QSet>

namespace cli {
namespace {

// run.txt is a record anybody may have put there: no character of it may
// move the terminal's cursor or split the line. Nothing told is null.
Field told(const QString& name, const QString& text, bool toldAtAll)
{
    // Each control character below 0x20, and DEL (0x7F), becomes '?', so "a\tb" shows as "a?b".
    // The field is always marked shown; its kind is Text only when toldAtAll, otherwise Null.
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return {name, shown, true, toldAtAll ? Field::Text : Field::Null};
}

Field told(const QString& name, const QString& text)
{
    // An empty text counts as not told, so a missing line in run.txt gives a Null field rather
    // than an empty text. The three-argument form is for values that can be told and still be
    // empty, such as valor_nuevo with hasNewValue.
    return told(name, text, !text.isEmpty());
}

// The files a record names: a file changed again has a line for each change.
qsizetype filesOf(const runs::RecordText& record)
{
    // Names go through a set, so three lines for one file and one line for another count as 2
    // files.
    QSet<QByteArray> names;
    for (const runs::FileLine& line : record.files)
        names.insert(line.name);
    return names.size();
}

}  // namespace

int listBackups(const Context& c)
{
    const QString root = platform::nativePath(settings::runsFolder(c.settings.folder));
    const runs::RunList list = runs::listRuns(c.settings.folder);
    // Only a link or an unreadable runs folder stops the command. A missing folder falls through
    // and prints the header with no records, the same as an empty listing.
    switch (list.folder) {
    case runs::RunList::Folder::Link:
        return c.fail(clitexts::runsFolderLink(root));
    case runs::RunList::Folder::Unreadable:
        return c.fail(clitexts::runsFolderUnreadable(root));
    case runs::RunList::Folder::Missing:
    case runs::RunList::Folder::Listed:
        break;
    }
    c.out.header(clitexts::backupColumns());
    for (const runs::RunRecord& run : list.runs) {
        // A record that is a link or unreadable still gets its row after the message; only its
        // archivos column depends on it having been read.
        const bool read = run.record == runs::RunRecord::Record::Read;
        if (run.record == runs::RunRecord::Record::Link)
            c.out.message(clitexts::runRecordLink(run.name));
        else if (!read)
            c.out.message(clitexts::runRecordUnreadable(run.name));
        // A read record with no result yet is shown as not ended. An unread one keeps its empty
        // result, which told then marks Null.
        const QString result = read && run.text.result.isEmpty() ? clitexts::runNotEnded() : run.text.result;
        QStringList also;
        // Each further condition becomes "section key condition", and all of them are joined with
        // "; ".
        for (const runs::FurtherCondition& further : run.text.also)
            also.append(further.section + u' ' + further.key + u' ' + further.condition);
        c.out.record({{QStringLiteral("carpeta"), run.name},
                      told(QStringLiteral("inicio"), run.text.started),
                      told(QStringLiteral("fin"), run.text.ended),
                      told(QStringLiteral("resultado"), result),
                      {QStringLiteral("archivos"), read ? QString::number(filesOf(run.text)) : QString(), true,
                       read ? Field::Number : Field::Null},
                      told(QStringLiteral("comando"), run.text.command),
                      told(QStringLiteral("seccion"), run.text.section),
                      told(QStringLiteral("clave"), run.text.key),
                      told(QStringLiteral("condicion"), run.text.condition),
                      told(QStringLiteral("valor_nuevo"), run.text.newValue, run.text.hasNewValue),
                      told(QStringLiteral("seccion_escrita"), run.text.writtenSection),
                      told(QStringLiteral("clave_escrita"), run.text.writtenKey),
                      told(QStringLiteral("condiciones_y"), also.join(QStringLiteral("; ")))});
    }
    return Done;
}

}  // namespace cli
