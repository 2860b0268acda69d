#pragma once
// What the operator is told about character files that a command could not
// read, write or delete: a few words on why one failed, and the message that
// names the files a whole command had to pass over.
#include "platform/fsys.h"
#include "profile/profilevalues.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace files {

enum class Action { Read, Write, Delete };

// A few words on why `action` failed, from platform::lastFailure() taken right
// after the failing call.
QString failureReason(platform::Failure failure, Action action);

// The same for a WriteVar or ReplaceVar that wrote nothing; a failure of
// the file itself is taken from platform::lastFailure(), so ask right after.
// With the value written, a text the file cannot hold says what in it.
QString writeFailureReason(profile::WriteFailure failure, QStringView value = {});

// A name that is no file of the character folder (a path, "." or "..").
QString notInFolderReason();

// Why a bulk run stopped before a file: its copy for the run folder could
// not be made. From platform::lastFailure(), so ask right after.
QString notKeptReason();
// Why a bulk run stopped after a file: its line in the run folder's run.txt
// could not be written. From platform::lastFailure(), so ask right after.
QString notNotedReason();

// Why a change that writes another key than the one it tests stopped at a
// match: the file has no section of that name, and such a run adds none.
QString noSectionReason(const QString& section);

// The line that goes under a failed run's message: "b.chr: es de solo lectura."
QString failureLine(const QString& name, const QString& reason);

// How many files could not be deleted or read, then their names, one a
// line: at most 20 of them, then how many more.
QString notDeletedText(const QStringList& names);
QString notReadText(const QStringList& names);
// The files a change (Action::Write) or deletion run left as they were,
// as the server kept saving them each time the run came to them.
QString beingSavedText(const QStringList& names, Action action);

}  // namespace files
