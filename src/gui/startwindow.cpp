/*
 * Turns the command line into a running main window. The start folder is settled first, then the
 * account to act as, then the instance claim, then the window's own load. Each early return sets
 * exitCode and gives null: 2 for a bad command line, no folder chosen or a refused account, and 1
 * when Form_Load fails.
 */
#include "startwindow.h"

#include "frmMain.h"
#include "messagebox.h"
#include "serverfolder.h"
#include "startfolder.h"
#include "windowtexts.h"
#include "platform/fsys.h"
#include "platform/instance.h"
#include "settings/actingaccount.h"

std::unique_ptr<frmMain> startWindow(const QStringList& arguments, const QString& programFolder, int& exitCode)
{
    StartFolder start = chooseStartFolder(arguments, programFolder);
    if (!start.error.isEmpty()) {
        MsgBox(nullptr, start.error);
        exitCode = 2;
        return nullptr;
    }
    // Started without a folder, as from the desktop menu.
    if (!start.named) {
        // Only an unnamed start falls back to the program folder, the remembered folder or the
        // chooser. A named folder is used here without checking for velmora.ini.
        start.folder = serverFolderToOpen(programFolder);
        if (start.folder.isEmpty()) {   // the operator chose none
            exitCode = 2;
            return nullptr;
        }
    }
    // Before anything in the folder is read or made.
    const settings::ActingAccount acting = settings::takeAccount(start.folder, QString());
    if (acting.outcome == settings::ActingAccount::Outcome::Refused) {
        MsgBox(nullptr, windowtexts::accountRefused(acting));
        exitCode = 2;
        return nullptr;
    }
    // notices holds short texts joined by spaces into one line, and whole holds fuller ones joined
    // by line breaks. An ignored Cuenta= setting uses the same text in both.
    QStringList notices;
    QStringList whole;
    if (!acting.ignoredSetting.isEmpty()) {
        notices.append(windowtexts::accountSettingIgnored(
            acting.ignoredSetting, platform::nativePath(platform::filePath(start.folder, QStringLiteral("velmora.ini")))));
        whole.append(notices.back());
    }
    if (acting.outcome == settings::ActingAccount::Outcome::Switched) {
        notices.append(windowtexts::actingAs(acting));
        whole.append(windowtexts::actingAsBecause(acting));
    }
    // Claimed only after the account is settled and before the window is built.
    platform::claimInstance(start.folder);
    auto window = std::make_unique<frmMain>(start.folder);
    window->setStartNotice(notices.join(QLatin1Char(' ')), whole.join(QLatin1Char('\n')));
    if (!window->Form_Load()) {
        exitCode = 1;
        return nullptr;
    }
    return window;
}
