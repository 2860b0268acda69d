#pragma once
// The files Velmora makes beside a file that is not its own, named so that
// the name alone tells what the file holds, and what a start after a kill
// does with each (docs/write-protocol.md). Nothing else of a folder has such
// a name, and start-up acts on nothing else.
#include <QByteArray>

#include <optional>

namespace platform::detail {

enum class SideRole {
    New,        // new bytes never given a path: a replacement being made, a copy, a record
    Exchange,   // the replacement whose inode the name holds; any other file there came out of the path
    Claim,      // a file claimed for deletion
    Unknown,    // named before names told roles: what it holds cannot be told
};

struct SideName {
    SideRole role = SideRole::Unknown;
    QByteArray of;       // the name of the file it stands beside; empty where that did not fit
    quint64 inode = 0;   // of the replacement, for Exchange
};

// `.<of>.velmora-<role>...`. Where the whole would not fit in a folder, new
// bytes go without `of`; the other roles need it, and are empty then.
QByteArray sideName(const QByteArray& of, SideRole role, quint64 inode = 0);
std::optional<SideName> readSideName(const QByteArray& name);

// The side name of new bytes beside `name`, and whether a name is any side
// name.
QByteArray temporaryName(const QByteArray& name);
bool isTemporaryName(const QByteArray& name);

// 64 random bits in hex.
QByteArray randomHex();

}  // namespace platform::detail
