// The file list read again on request: files the server made since start-up
// join it, deleted ones leave it.
#include "frmMain.h"

#include "namelists.h"
#include "windowtexts.h"
#include "platform/listing.h"
#include "taskrunner.h"

#include <QAction>
#include <QLabel>

#include <memory>

void frmMain::wireFileList()
{
    auto* reread = new QAction(lvwFiles);
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    reread->setShortcutContext(Qt::WidgetShortcut);
    lvwFiles->addAction(reread);
    connect(reread, &QAction::triggered, this, [this] { lvwFiles_Reread(); });
}

// A large folder takes a while to list: it is listed on a worker.
void frmMain::lvwFiles_Reread()
{
    auto command = std::make_shared<CommandRun>(*this);
    if (!command->started())
        return;
    auto names = std::make_shared<QStringList>();
    m_tasks->start([names, pattern = characterPattern()] { *names = platform::listMatching(pattern); },
                   [this, command, names] {
                       lvwFiles->replaceNames(std::move(*names));
                       lblStatus->setText(windowtexts::filesListedCount(lvwFiles->count()));
                   });
}
