#pragma once
// The account the program acts as. Started by the administrator on a
// server folder another account controls, the program takes that account's
// rights for good before it reads anything there, so that a link or a
// setting planted by that account can do no more than the account itself.
// Windows has no such switch: there the program acts as it was started.
#include <QList>
#include <QString>

#include <optional>

namespace platform::account {

struct Account {
    QString name;
    quint32 uid = 0;
    quint32 gid = 0;
};

// Who may change what a path names: its owner and, for a link, the owner
// of what it leads to as well; nothing is opened.
struct Control {
    bool exists = false;
    QList<quint32> owners;
    bool othersMayWrite = false;   // its group or everyone may write it
};

// Started by the administrator (effective uid 0): the only case where the
// program may have to give up rights.
bool startedAsAdministrator();

bool isAdministrator(quint32 uid);

// Who may change the path or what it leads to: the owners of every entry a
// walk of it meets (each folder on the way, each link and what it leads to,
// the folders above a part not there yet), and whether others may write the
// last one or a folder on the way that is not sticky.
Control controlOf(const QString& path);

std::optional<Account> accountNamed(const QString& name);
std::optional<Account> accountWithId(quint32 uid);

// Supplementary groups, group, then user, real and effective; false when a
// step failed or the administrator's rights could still be taken back.
bool actAs(const Account& account);

}  // namespace platform::account
