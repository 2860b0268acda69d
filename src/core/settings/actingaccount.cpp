#include "settings/actingaccount.h"

#include "platform/account.h"
#include "platform/fsys.h"
#include "settings/appsettings.h"

#include <vector>

namespace settings {

namespace {

using Outcome = ActingAccount::Outcome;
using NamedBy = ActingAccount::NamedBy;
using Refusal = ActingAccount::Refusal;

ActingAccount refused(ActingAccount choice, Refusal why)
{
    choice.outcome = Outcome::Refused;
    choice.refusal = why;
    return choice;
}

// Acts as `target` from now on, or says why not.
ActingAccount switchedTo(ActingAccount choice, const platform::account::Account& target)
{
    choice.account = target.name;
    if (platform::account::isAdministrator(target.uid))
        return choice;
    if (!platform::account::actAs(target))
        return refused(std::move(choice), Refusal::SwitchFailed);
    choice.outcome = Outcome::Switched;
    return choice;
}

ActingAccount switchedTo(const QString& name, NamedBy namedBy)
{
    ActingAccount choice;
    choice.namedBy = namedBy;
    choice.account = name;
    const std::optional<platform::account::Account> target = platform::account::accountNamed(name);
    return target ? switchedTo(std::move(choice), *target) : refused(std::move(choice), Refusal::UnknownAccount);
}

// The account's name, or its number where the system has no name for it.
QString nameOf(quint32 uid)
{
    const std::optional<platform::account::Account> found = platform::account::accountWithId(uid);
    return found ? found->name : QString::number(uid);
}

// Who besides the administrator controls the paths: one account is switched
// to, two are refused, and so is a path open to others but owned by none.
// Unchanged when the administrator alone controls them all.
ActingAccount byOwners(const std::vector<QString>& paths)
{
    ActingAccount choice;
    std::optional<quint32> owner;
    QString openPath;
    for (const QString& path : paths) {
        const platform::account::Control control = platform::account::controlOf(path);
        if (control.othersMayWrite && openPath.isEmpty())
            openPath = path;
        for (const quint32 uid : control.owners) {
            if (platform::account::isAdministrator(uid))
                continue;
            if (!owner) {
                owner = uid;
                choice.path = path;
            } else if (*owner != uid) {
                choice.account = nameOf(*owner);
                choice.otherAccount = nameOf(uid);
                choice.otherPath = path;
                return refused(std::move(choice), Refusal::TwoAccounts);
            }
        }
    }
    if (owner) {
        const std::optional<platform::account::Account> target = platform::account::accountWithId(*owner);
        if (!target) {
            choice.account = QString::number(*owner);
            return refused(std::move(choice), Refusal::UnknownAccount);
        }
        return switchedTo(std::move(choice), *target);
    }
    if (!openPath.isEmpty()) {
        choice.path = openPath;
        return refused(std::move(choice), Refusal::NoOwner);
    }
    return choice;
}

}  // namespace

ActingAccount takeAccount(const QString& folder, const QString& named)
{
    if (!platform::account::startedAsAdministrator())
        return {};
    if (!named.isEmpty())
        return switchedTo(named, NamedBy::CommandLine);
    // The character folder's place is in velmora.ini: the file and its
    // folder decide first, and only a file the administrator alone controls
    // is read with the administrator's rights.
    const QString settingsPath = platform::nativePath(platform::filePath(folder, QStringLiteral("velmora.ini")));
    ActingAccount choice = byOwners({platform::nativePath(folder), settingsPath});
    if (choice.outcome == Outcome::Switched) {
        // Read as the account now, and never obeyed.
        choice.ignoredSetting = loadAppSettings(folder).settings.account;
        return choice;
    }
    if (choice.outcome == Outcome::Refused)
        return choice;
    const AppSettings settings = loadAppSettings(folder).settings;
    if (!settings.account.isEmpty())
        return switchedTo(settings.account, NamedBy::Setting);
    return byOwners({platform::nativePath(settings.chrPath), platform::nativePath(settings.datPath),
                     platform::nativePath(runsFolder(folder))});
}

}  // namespace settings
