#pragma once
// Failures that tests make happen on real files, where the real cause (a
// file the server holds open, a disk that fills halfway through a write)
// cannot be set up on demand. The program never sets them.
#include "platform/filestamp.h"

#include <QString>

#include <functional>

namespace platform::faults {

// A read of a path for which this says true fails as an unreadable file's does.
void setReadFailure(std::function<bool(const QString& path)> failsFor);

// Every write stores at most this many more bytes, then fails as on a full
// disk, or with `thenDie` ends the process there as a kill would; negative
// for no limit.
void setWriteLimit(qint64 bytes, bool thenDie = false);

// The account may not give a file to another owner, as a plain account may not.
void setOwnerChangeRefused(bool refused);

// Called with the target's path right before a replace is checked and made
// (for a deletion that keeps the file: right before it is moved, or before
// the path is checked and the file deleted once copied), where another
// program's save would land in the worst moment.
void setBeforeReplace(std::function<void(const QString& path)> hook);
// Called right after the first exchange of the new file with the one at the
// path (or after a deletion moved the file out), before what came out is
// looked at: a save landing there falls into the middle of the replace.
void setAfterExchange(std::function<void(const QString& path)> hook);

// Called when an old run folder is about to be emptied, once it is held
// and before its files go: where a restore of that run would come in.
void setBeforeEmptying(std::function<void(const QString& folder)> hook);

// Called with its name when a new file of Velmora's is made beside another,
// before it is locked: where another copy's start finds it unheld.
void setBeforeLockingNew(std::function<void(const QString& name)> hook);

// Called with the folder right before it is flushed: what a power cut
// could still undo is what was done in it since its last flush.
void setBeforeFolderFlush(std::function<void(const FileStamp& folder)> hook);

// No exchange of two files in one step, as on a file system without it.
void setExchangeMissing(bool missing);

// The next `count` flushes of a file's bytes fail with EIO, as a network
// file system reports a full disk or a quota only when the bytes are flushed.
void setFlushFailures(int count);

// The next catch-up of a folder's change notices finds some were lost, as
// when the system's queue of them overflows.
void loseNotices();

// Restores every fault to none, for the tests that set them.
void clear();

}  // namespace platform::faults
