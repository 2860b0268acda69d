#include "runundo.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "runs/runrecords.h"
#include "runs/runrestore.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include <optional>

namespace {

// The newest run folder; a newer one that cannot be read is never passed
// over for an older: the operator is told instead.
std::optional<files::RunRecord> lastRun(const QString& appFolder)
{
    files::RunList list = files::listRuns(appFolder);
    if (list.runs.empty())
        return std::nullopt;
    return std::move(list.runs.back());
}

}  // namespace

RunUndo::RunUndo(frmMain& window) : QObject(&window), m_window(window), m_action(new QAction(&window))
{
    m_action->setText(windowtexts::undoLastRunCaption());
    m_action->setShortcut(QKeySequence::Undo);
    m_action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(m_action);
    window.ResFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    window.ResFiles->addAction(m_action);
    connect(m_action, &QAction::triggered, this, [this] { undoLastRun(); });
}

void RunUndo::undoLastRun()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    const std::optional<files::RunRecord> last = lastRun(w.appFolder());
    if (!last) {
        MsgBox(&w, windowtexts::noRunToUndo());
        return;
    }
    if (last->record != files::RunRecord::Record::Read) {
        MsgBox(&w, windowtexts::runNotUndone(last->name, RunRestore::Start::RecordUnreadable));
        return;
    }
    int changed = 0;
    int deleted = 0;
    for (const runs::FileLine& line : last->text.files) {
        changed += line.action == runs::FileAction::Changed;
        deleted += line.action == runs::FileAction::Deleted;
    }
    const runs::RecordText& record = last->text;
    if (!Ask(&w, windowtexts::undoQuestion(record.command, record.started, last->name, changed, deleted),
             windowtexts::undoYes(), windowtexts::undoNo()))
        return;

    w.lblStatus->setText(windowtexts::undoing(last->name));
    w.lblStatus->repaint();
    RunRestore restore(w.appFolder(), w.sCHRPath, last->name, {});
    if (const RunRestore::Start start = restore.open(); start != RunRestore::Start::Ready) {
        w.lblStatus->setText(windowtexts::waitingForWork());
        MsgBox(&w, windowtexts::runNotUndone(last->name, start));
        return;
    }
    int back = 0;
    QStringList left;
    const QString shown = w.lblFileName->text();
    bool shownBack = false;
    restore.run([&](const RunRestore::File& file) {
        if (!RunRestore::isBack(file.outcome)) {
            left.append(files::failureLine(file.name, windowtexts::undoLeftReason(file)));
            return;
        }
        ++back;
        w.lvwFiles->markBack(file.name);
        shownBack = shownBack || file.name == shown;
        if (!file.ownersKept)
            left.append(files::failureLine(file.name, windowtexts::undoOwnersNotKept()));
    });
    w.lvwFiles->viewport()->update();
    // What the report shows is read again once it is back.
    if (shownBack)
        w.Reporter(shown);
    const QString keptIn = restore.keptIn();
    w.lblStatus->setText(windowtexts::undoFinished(back));
    MsgBox(&w, windowtexts::undoOutcome(last->name, back, left,
                                        keptIn.isEmpty() ? QString() : QFileInfo(fsys::nativePath(keptIn)).fileName()));
}
