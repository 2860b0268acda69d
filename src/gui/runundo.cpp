#include "runundo.h"

#include "commandrun.h"
#include "windowshared.h"
#include "messagebox.h"
#include "namelists.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "runs/runrecords.h"
#include "runs/runrestore.h"
#include "reportpane.h"
#include "taskrunner.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include <memory>
#include <optional>

namespace {

// The run that ended last: a day's folder of single edits, named for its
// day, takes edits after the day's other runs. The newest folder that
// cannot be read is never passed over for an older: the operator is told
// instead.
std::optional<runs::RunRecord> lastRun(const QString& appFolder)
{
    runs::RunList list = runs::listRuns(appFolder);
    if (list.runs.empty())
        return std::nullopt;
    if (list.runs.back().record != runs::RunRecord::Record::Read)
        return std::move(list.runs.back());
    // Times as run.txt writes them, which sort as text.
    const auto last = [](const runs::RunRecord& run) {
        return run.text.ended.isEmpty() ? run.text.started : run.text.ended;
    };
    auto latest = list.runs.begin();
    for (auto run = list.runs.begin(); run != list.runs.end(); ++run)
        if (run->record == runs::RunRecord::Record::Read && !(last(*run) < last(*latest)))
            latest = run;
    return std::move(*latest);
}

}  // namespace

RunUndo::RunUndo(WindowShared& shared)
    : QObject(&shared.window()), m_shared(shared), m_action(new QAction(&shared.window()))
{
    m_action->setText(windowtexts::undoLastRunCaption());
    m_action->setShortcut(QKeySequence::Undo);
    m_action->setShortcutContext(Qt::WindowShortcut);
    shared.window().addAction(m_action);
    shared.ResFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    shared.ResFiles->addAction(m_action);
    connect(m_action, &QAction::triggered, this, [this] { undoLastRun(); });
}

// An undo under way: it holds the window's command while the restore runs
// on a worker, which fills in what became of the run and its files.
struct RunUndo::Undoing {
    explicit Undoing(WindowShared& shared) : command(shared) {}
    CommandRun command;
    QString run;
    runs::RunRestore::Start start = runs::RunRestore::Start::Ready;
    QStringList back;   // the names put back
    QStringList left;   // a failure line for each file left
    QString keptIn;     // the run that kept what the undo replaced
};

void RunUndo::undoLastRun()
{
    WindowShared& w = m_shared;
    auto undoing = std::make_unique<Undoing>(w);
    if (!undoing->command.started())
        return;
    const std::optional<runs::RunRecord> last = lastRun(w.appFolder());
    if (!last) {
        MsgBox(&w.window(), windowtexts::noRunToUndo());
        return;
    }
    if (last->record != runs::RunRecord::Record::Read) {
        MsgBox(&w.window(), windowtexts::runNotUndone(last->name, runs::RunRestore::Start::RecordUnreadable));
        return;
    }
    int changed = 0;
    int deleted = 0;
    for (const runs::FileLine& line : last->text.files) {
        changed += line.action == runs::FileAction::Changed;
        deleted += line.action == runs::FileAction::Deleted;
    }
    const runs::RecordText& record = last->text;
    if (!Ask(&w.window(), windowtexts::undoQuestion(record.command, record.started, last->name, changed, deleted),
             windowtexts::undoYes(), windowtexts::undoNo()))
        return;

    // A file the run wrote moments ago is put back once its quiet period is
    // over: the restore waits on a worker, the window goes on.
    w.lblStatus->setText(windowtexts::undoing(last->name));
    undoing->run = last->name;
    // Held by the job's end: a window going away ends the undo with it.
    std::shared_ptr<Undoing> u = std::move(undoing);
    const QString appFolder = w.appFolder();
    const QString characters = w.sCHRPath;
    w.tasks().start(
        [u, appFolder, characters] {
            runs::RunRestore restore(appFolder, characters, u->run, {});
            u->start = restore.open();
            if (u->start != runs::RunRestore::Start::Ready)
                return;
            restore.run([u](const runs::RunRestore::File& file) {
                if (!runs::RunRestore::isBack(file.outcome)) {
                    u->left.append(files::failureLine(file.name, windowtexts::undoLeftReason(file)));
                    return;
                }
                u->back.append(file.name);
                if (!file.ownersKept)
                    u->left.append(files::failureLine(file.name, windowtexts::undoOwnersNotKept()));
            });
            u->keptIn = restore.keptIn();
        },
        [this, u] { undone(*u); });
}

void RunUndo::undone(const Undoing& undo)
{
    WindowShared& w = m_shared;
    if (undo.start != runs::RunRestore::Start::Ready) {
        w.lblStatus->setText(windowtexts::waitingForWork());
        MsgBox(&w.window(), windowtexts::runNotUndone(undo.run, undo.start));
        return;
    }
    for (const QString& name : undo.back)
        w.lvwFiles->markBack(name);
    w.lvwFiles->viewport()->update();
    // What the report shows is read again once it is back.
    emit filesPutBack(undo.back);
    w.lblStatus->setText(windowtexts::undoFinished(int(undo.back.size())));
    const QString keptIn = undo.keptIn.isEmpty() ? QString() : QFileInfo(platform::nativePath(undo.keptIn)).fileName();
    MsgBox(&w.window(), windowtexts::undoOutcome(undo.run, int(undo.back.size()), undo.left, keptIn));
}
