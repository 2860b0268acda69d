// The file list read again on request: files the server made since start-up
// join it, deleted ones leave it.
#include "frmMain.h"

#include "namelists.h"
#include "windowtexts.h"
#include "platform/listing.h"

#include <QAction>
#include <QLabel>

void frmMain::wireFileList()
{
    auto* reread = new QAction(lvwFiles);
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    reread->setShortcutContext(Qt::WidgetShortcut);
    lvwFiles->addAction(reread);
    connect(reread, &QAction::triggered, this, [this] { lvwFiles_Reread(); });
}

void frmMain::lvwFiles_Reread()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    lvwFiles->replaceNames(platform::listMatching(characterPattern()));
    lblStatus->setText(windowtexts::filesListedCount(lvwFiles->count()));
}
