#pragma once
// Whose rights the program acts with, decided at start before velmora.ini
// is read. Started by the administrator on a server folder that another
// account controls (velmora.ini, its folder, the character folder or the
// run folder respaldo owned by another account, or writable by its group or
// everyone), the program takes the rights of the account that owns it;
// velmora.ini's Cuenta names the account instead only where no account but
// the administrator may change that file, and --cuenta on the command line
// always does. Started by anyone else, nothing changes.
#include <QString>

namespace settings {

struct ActingAccount {
    enum class Outcome {
        Unchanged,   // not the administrator, or only the administrator controls the folder
        Switched,    // acts as `account` from now on
        Refused,     // must not go on: `refusal` tells why
    };
    // What named the account switched to or refused.
    enum class NamedBy {
        Owner,         // the owner of `path`
        Setting,       // Cuenta in velmora.ini
        CommandLine,   // --cuenta
    };
    enum class Refusal {
        None,
        UnknownAccount,   // `account` is no account of this system
        TwoAccounts,      // `path` and `otherPath` belong to `account` and `otherAccount`
        NoOwner,          // the administrator owns `path`, but others may write it
        SwitchFailed,     // the system refused to switch to `account`
    };
    Outcome outcome = Outcome::Unchanged;
    NamedBy namedBy = NamedBy::Owner;
    Refusal refusal = Refusal::None;
    QString account;
    QString path;
    QString otherAccount;
    QString otherPath;
    // Cuenta in a velmora.ini another account may change: not obeyed.
    QString ignoredSetting;
};

// Decides for the settings folder `folder` and switches when it must;
// `named` is the account given on the command line, empty for none.
ActingAccount takeAccount(const QString& folder, const QString& named);

}  // namespace settings
