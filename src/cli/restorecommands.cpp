// The command that puts a run's files back: restaurar.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "runs/runrestore.h"

#include <QFileInfo>

namespace cli {
namespace {

// Ready and NoFolder, and any state the switch does not name, give NotARun::Folder. restoreRun
// calls this only when the state is not Ready.
clitexts::NotARun notARun(runs::RunRestore::Start start)
{
    using clitexts::NotARun;
    switch (start) {
    case runs::RunRestore::Start::NotARunName:
        return NotARun::Name;
    case runs::RunRestore::Start::RecordMissing:
        return NotARun::RecordMissing;
    case runs::RunRestore::Start::RecordNotOwn:
        return NotARun::RecordNotOwn;
    case runs::RunRestore::Start::RecordUnreadable:
        return NotARun::RecordUnreadable;
    case runs::RunRestore::Start::InUse:
        return NotARun::InUse;
    case runs::RunRestore::Start::Ready:
    case runs::RunRestore::Start::NoFolder:
        break;
    }
    return NotARun::Folder;
}

// A file left as it is: why, for the message.
std::optional<clitexts::LeftAs> leftAs(runs::RunRestore::File::Outcome outcome)
{
    using Outcome = runs::RunRestore::File::Outcome;
    using clitexts::LeftAs;
    // Only the outcomes of a file left untouched give a reason. Rewritten, Recreated, AlreadyBack
    // and Failed give nothing, and the caller treats those separately.
    switch (outcome) {
    case Outcome::ChangedSince:
        return LeftAs::ChangedSince;
    case Outcome::CannotTell:
        return LeftAs::CannotTell;
    case Outcome::RecreatedSince:
        return LeftAs::RecreatedSince;
    case Outcome::Partial:
        return LeftAs::Partial;
    case Outcome::NoCopy:
        return LeftAs::NoCopy;
    case Outcome::BadName:
        return LeftAs::BadName;
    case Outcome::NotKept:
        return LeftAs::NotKept;
    case Outcome::Rewritten:
    case Outcome::Recreated:
    case Outcome::AlreadyBack:
    case Outcome::Failed:
        break;
    }
    return std::nullopt;
}

clitexts::PutBack putBack(runs::RunRestore::File::Outcome outcome)
{
    using Outcome = runs::RunRestore::File::Outcome;
    // Every outcome other than Rewritten and Recreated counts as AlreadyBack, so this is to be
    // called only after leftAs and Failed have been ruled out.
    return outcome == Outcome::Rewritten   ? clitexts::PutBack::Rewritten
         : outcome == Outcome::Recreated ? clitexts::PutBack::Recreated
                                         : clitexts::PutBack::AlreadyBack;
}

}  // namespace

int restoreRun(const Context& c)
{
    const QString& name = c.argument(0);
    const Invocation& in = c.invocation;
    // The options --forzar and --prueba go to the restore as its force and trial settings.
    runs::RunRestore restore(c.settings.folder, c.settings.chrPath, name, {in.force, in.trial});
    // open has to report Ready before run is called; any other state ends the command with a
    // message naming the reason.
    if (const runs::RunRestore::Start start = restore.open(); start != runs::RunRestore::Start::Ready)
        return c.fail(clitexts::notARun(name, notARun(start)));
    clitexts::RestoreCount count;
    // Called once for each file of the run. Only files put back make a record on standard output;
    // files left as they were and files that failed go to standard error and both count as left.
    const bool allBack = restore.run([&](const runs::RunRestore::File& file) {
        if (const std::optional<clitexts::LeftAs> why = leftAs(file.outcome)) {
            ++count.left;
            c.out.message(clitexts::fileLeft(file.name, *why));
            return;
        }
        if (file.outcome == runs::RunRestore::File::Outcome::Failed) {
            ++count.left;
            c.out.message(clitexts::fileNotPutBack(
                files::failureLine(file.name, files::failureReason(file.failure, files::Action::Write))));
            return;
        }
        const clitexts::PutBack how = putBack(file.outcome);
        // The conditional picks which of the three counters is incremented.
        ++(how == clitexts::PutBack::Rewritten   ? count.rewritten
           : how == clitexts::PutBack::Recreated ? count.recreated
                                                 : count.alreadyBack);
        // forzado appears only in JSON; the text line holds the file and its action.
        c.out.record({{QStringLiteral("archivo"), file.name},
                      {QStringLiteral("accion"), clitexts::putBackAction(how, file.trial)},
                      Field::yesNo(QStringLiteral("forzado"), file.forced, false)});
        // Owners or times that could not be given back are warnings: the file still counts as put
        // back.
        if (!file.ownersKept)
            c.out.message(clitexts::ownersNotGiven(file.name));
        if (!file.timeKept)
            c.out.message(clitexts::timeNotGiven(file.name));
    });
    // The summary is a message, so it goes to standard error in both text and JSON.
    c.out.message(clitexts::restoreSummary(count, in.trial));
    // An empty keptIn means nothing that was replaced was kept; otherwise the folder is shown in
    // native form, along with its own name.
    if (const QString kept = restore.keptIn(); !kept.isEmpty())
        c.out.message(clitexts::replacedKeptIn(platform::nativePath(kept), QFileInfo(platform::nativePath(kept)).fileName()));
    // Failed when run reports that not every file came back.
    return allBack ? Done : Failed;
}

}  // namespace cli
