// The run folders: respaldos.
#include "cli/commands.h"

#include "cli/clitexts.h"
#include "files/runrecords.h"

namespace cli {
namespace {

// run.txt is a record anybody may have put there: no character of it may
// move the terminal's cursor or split the line.
QJsonValue told(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return shown;
}

}  // namespace

int listBackups(const Context& c)
{
    const QString root = c.settings.folder + QStringLiteral("/respaldo");
    const files::RunList list = files::listRuns(c.settings.folder);
    switch (list.folder) {
    case files::RunList::Folder::Link:
        return c.fail(clitexts::runsFolderLink(root));
    case files::RunList::Folder::Unreadable:
        return c.fail(clitexts::runsFolderUnreadable(root));
    case files::RunList::Folder::Missing:
    case files::RunList::Folder::Listed:
        break;
    }
    for (const files::RunRecord& run : list.runs) {
        const bool read = run.record == files::RunRecord::Record::Read;
        if (run.record == files::RunRecord::Record::Link)
            c.out.message(clitexts::runRecordLink(run.name));
        else if (!read)
            c.out.message(clitexts::runRecordUnreadable(run.name));
        const QString result = read && run.result.isEmpty() ? clitexts::runNotEnded() : run.result;
        c.out.record({{QStringLiteral("carpeta"), run.name},
                      {QStringLiteral("inicio"), told(run.started)},
                      {QStringLiteral("fin"), told(run.ended)},
                      {QStringLiteral("resultado"), told(result)},
                      {QStringLiteral("archivos"), read ? QJsonValue(run.files) : QJsonValue()},
                      {QStringLiteral("comando"), told(run.command)},
                      {QStringLiteral("seccion"), told(run.section)},
                      {QStringLiteral("clave"), told(run.key)},
                      {QStringLiteral("condicion"), told(run.condition)},
                      {QStringLiteral("valor_nuevo"), run.hasNewValue ? QJsonValue(told(run.newValue).toString())
                                                                      : QJsonValue()}});
    }
    return Done;
}

}  // namespace cli
