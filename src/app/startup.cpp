// Start-up, the key list refill, and the two ways the program ends.
#include "app/frmMain.h"

#include "app/messagebox.h"
#include "app/namelists.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "settings/APIFunctions.h"
#include "settings/listblocks.h"
#include "settings/markedtext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kSettingsName = QStringLiteral("velmora.ini");
const QString kInitSection = QStringLiteral("VELMORA_INIT");
}

bool frmMain::Form_Load()
{
    show();
    lblStatus->setText(QStringLiteral("Inicializando ... "));
    repaint();

    const auto fail = [this] {
        MsgBox(this, QStringLiteral("!Error al procesa directiva! ... Exiting"));
        return false;
    };
    if (!QDir::setCurrent(fsys::nativePath(m_appFolder)))
        return fail();
    // One read serves the four paths and the list blocks. The file is named
    // relative to the current folder, now the program's folder, as the
    // settings name it; a file that cannot be read gives empty paths, and
    // start-up fails only after the character files are listed.
    QByteArray text;
    bool readable = markedtext::readFile(kSettingsName, text);
    sCHRPath = m_appFolder + GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    // Files the last run was writing into when it was cut off go back to
    // their old bytes before anything reads them: the settings file too.
    fsys::setJournalFolder(m_appFolder);
    if (recoverInterruptedWrites() && markedtext::readFile(kSettingsName, text)) {
        readable = true;
        sCHRPath = m_appFolder + GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    }
    fsys::removeLeftTemporaries(sCHRPath);
    fsys::removeLeftTemporaries(m_appFolder);
    sCHRExt = GetVarIn(text, kInitSection, QStringLiteral("CHRExt"));
    listCharacterFiles();
    sDATPath = m_appFolder + GetVarIn(text, kInitSection, QStringLiteral("DATPath"));
    sDATExt = GetVarIn(text, kInitSection, QStringLiteral("DATExt"));

    if (!readable)
        return fail();
    const ListBlock sections = readSectionList(text);
    if (!sections.ok)
        return fail();
    {
        const QSignalBlocker block(Section);
        for (const QByteArray& name : sections.items)
            Section->addItem(cp1252::decode(name));
        Section->setCurrentIndex(0);
    }
    Section_Click();

    cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();

    lblStatus->setText(QStringLiteral("Inicialización terminada ... Esperando laburo..."));
    return true;
}

// Only copies of character files and of the settings file are acted on;
// true when the settings file was put back.
bool frmMain::recoverInterruptedWrites()
{
    const fsys::Recovery recovery = fsys::recoverInterruptedWrites(m_appFolder, {sCHRPath}, {settingsPath()});
    if (!recovery.restored.isEmpty())
        MsgBox(this, QStringLiteral("Velmora se cerró mientras escribía estos archivos; quedaron como estaban antes:\n")
                         + recovery.restored.join(QLatin1Char('\n')));
    if (!recovery.leftAside.isEmpty())
        MsgBox(this, QStringLiteral("Velmora se cerró mientras escribía unos archivos que otro programa guardó después: "
                                    "quedaron como los guardó, y lo que tenían antes quedó en la carpeta del programa en:\n")
                         + recovery.leftAside.join(QLatin1Char('\n')));
    if (!recovery.ignored.isEmpty())
        MsgBox(this, QStringLiteral("Se dejaron sin tocar estos registros de escrituras interrumpidas: no son de esta "
                                    "cuenta, otros pueden cambiarlos o nombran un archivo fuera de las carpetas de "
                                    "Velmora:\n")
                         + recovery.ignored.join(QLatin1Char('\n')));
    const QString settings = QFileInfo(fsys::nativePath(settingsPath())).canonicalFilePath();
    return std::any_of(recovery.restored.cbegin(), recovery.restored.cend(),
                       [&](const QString& path) { return path == settings; });
}

void frmMain::listCharacterFiles()
{
    lvwFiles->setNames(fsys::listMatching(sCHRPath + QStringLiteral("*.") + sCHRExt));
}

void frmMain::Section_Click()
{
    Section_Change();
}

void frmMain::Section_Change()
{
    Key->clear();
    QByteArray text;
    ListBlock keys;
    if (markedtext::readFile(kSettingsName, text))
        keys = readKeyList(text, cp1252::encode(Section->currentText()));
    for (const QByteArray& name : keys.items)
        Key->addItem(cp1252::decode(name));
    if (!keys.ok) {
        MsgBox(this, QStringLiteral("Error al procesa directiva!"));
        return;
    }
    Key->setCurrentIndex(0);
}

std::function<void(int)>& frmMain::terminateHook()
{
    static std::function<void(int)> hook = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return hook;
}

// The program ends at once; a run's folder is told so first, for run.txt
// to say how its run ended.
void frmMain::btnQuit_Click()
{
    bQuit = true;
    if (runFolder)
        runFolder->end(RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    bQuit = true;
    event->accept();
    if (runFolder)
        runFolder->end(RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::Command1_Click()
{
    bStop = true;
}

frmMain::ListRun::ListRun(frmMain& window) : m_window(window), m_started(!window.m_running)
{
    if (m_started)
        m_window.m_running = true;
}

frmMain::ListRun::~ListRun()
{
    if (m_started)
        m_window.m_running = false;
}
