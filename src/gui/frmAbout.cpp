/*
 * A fixed-size modal dialog that lays out the program's logo, name, version, description, a boxed
 * warning, run-time facts, a close button and the server folder, each at a fixed place. The
 * constructor builds every control, and Form_Load fills in the version line and the run-time
 * facts. setServerFolder records the folder in use and the program's own folder, and
 * cmdFolder_Click uses both when the user picks a new folder. The folder label is sized in the
 * constructor, so setServerFolder can shorten the path to fit before the dialog is shown.
 */
#include "frmAbout.h"

#include "platform/instance.h"
#include "logo.h"
#include "controls.h"
#include "fonts.h"
#include "twips.h"
#include "windowtexts.h"
#include "platform/process.h"
#include "messagebox.h"
#include "serverfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(windowtexts::aboutTitle());
    setWindowIcon(QIcon(velmoraLogo()));
    setModal(true);
    setFont(tahomaFont());
    // The folder's frame below the rest, which keeps its places.
    setFixedSize(twips(4800), twips(5025));

    picQavren = label(this, {}, twipsRect(60, 60, 735, 735));
    picQavren->setPixmap(velmoraLogo());
    picQavren->setAlignment(Qt::AlignCenter);

    lvlName = label(this, windowtexts::programName(), twipsRect(840, 60, 2595, 735));
    // The program name gets its own large bold italic Tahoma instead of the dialog's font.
    QFont name = tahomaFont(27.75);
    name.setBold(true);
    name.setItalic(true);
    lvlName->setFont(name);

    lblVer = label(this, windowtexts::versionPlaceholder(), twipsRect(3480, 360, 1095, 195));

    lblDesc = label(this, windowtexts::aboutDescription(), twipsRect(120, 840, 4575, 675));
    lblDesc->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblDesc->setWordWrap(true);

    // The box frame is created before the warning label, so the label is drawn over it, inset on
    // every side.
    shpLabCont = new QFrame(this);
    shpLabCont->setGeometry(twipsRect(660, 1620, 3495, 855));
    shpLabCont->setFrameShape(QFrame::Box);

    lblAdv = label(this, windowtexts::aboutWarning(), twipsRect(840, 1740, 3135, 615));
    lblAdv->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAdv->setWordWrap(true);
    // Without an auto-filled background, the dark Window colour set below would not be painted
    // behind the yellow text.
    lblAdv->setAutoFillBackground(true);
    QPalette adv = lblAdv->palette();
    adv.setColor(QPalette::Window, QColor(64, 64, 64));
    adv.setColor(QPalette::WindowText, QColor(255, 255, 0));
    lblAdv->setPalette(adv);

    frmInfo = new QGroupBox(windowtexts::aboutInfoTitle(), this);
    frmInfo->setGeometry(twipsRect(60, 2580, 4635, 1335));
    // The label's rectangle is relative to the group box, because the box is its parent.
    lblInfo = label(frmInfo, windowtexts::aboutInfoPlaceholder(), twipsRect(120, 300, 4395, 915));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Command1 = new QPushButton(windowtexts::aboutClose(), this);
    Command1->setGeometry(twipsRect(60, 4020, 4635, 255));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    frmFolder = new QGroupBox(windowtexts::serverFolderCaption(), this);
    frmFolder->setGeometry(twipsRect(60, 4335, 4635, 630));
    // This starts empty and is filled by setServerFolder.
    lblFolder = label(frmFolder, {}, twipsRect(120, 255, 3255, 285));
    cmdFolder = button(frmFolder, windowtexts::changeServerFolderCaption(), {}, twipsRect(3420, 240, 1095, 315));
    connect(cmdFolder, &QPushButton::clicked, this, [this] { cmdFolder_Click(); });
}

void frmAbout::setServerFolder(const QString& folder, const QString& programFolder)
{
    m_folder = folder;
    m_programFolder = programFolder;
    const QString shown = QDir::toNativeSeparators(folder);
    // Eliding in the middle keeps both the start and the end of a long path visible, and the full
    // path stays in the tooltip. The width is already fixed by the geometry set in the
    // constructor.
    lblFolder->setText(lblFolder->fontMetrics().elidedText(shown, Qt::ElideMiddle, lblFolder->width()));
    lblFolder->setToolTip(shown);
}

void frmAbout::cmdFolder_Click()
{
    // If chooseServerFolder returns an empty string, no message is shown. The message is also told
    // whether the program's own folder is a server folder.
    const QString chosen = chooseServerFolder(this, m_folder);
    if (!chosen.isEmpty())
        MsgBox(this, windowtexts::serverFolderChanged(QDir::toNativeSeparators(chosen), isServerFolder(m_programFolder)));
}

void frmAbout::Form_Load()
{
    lblVer->setText(windowtexts::version(VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_REVISION));
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // A handle of 32 bits, as the number has always been shown.
    const qint32 instance = qint32(quint32(platform::process::imageBase()));
    lblInfo->setText(windowtexts::aboutInfo(exeName, instance, platform::PrevInstance(), platform::process::currentThreadId()));
}

void frmAbout::Command1_Click()
{
    accept();
}
