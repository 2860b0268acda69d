/*
 * Decides what a bulk run does with one row's file. tested reads the file through RowFile and
 * counts matches; on a match, actOn hands the file to change or remove. Both write or delete only
 * against the stamp and bytes they tested. When a newer save has landed, they forget the file,
 * test it again and retry, up to kLooks times, before calling it Busy. deleteNamed maps a
 * RunFolder's removal of a named file to a NameDeletion.
 */
#include "runs/rowfate.h"

#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/settling.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"

#include <optional>

namespace runs {

namespace {

using Mode = RunDescription::Mode;

// A file saved since its test is looked at this many times at most.
constexpr int kLooks = 3;

// True for failures that mean nothing deletable stands at the path, which callers treat as no
// match rather than as an error.
bool gone(platform::Failure why)
{
    return why == platform::Failure::Missing || why == platform::Failure::NotAFile || why == platform::Failure::Special;
}

RowFate failed(QString reason)
{
    return {Fate::Failed, std::move(reason)};
}

RowFate change(const RowAction& action, RowFile& file)
{
    // Without a RunFolder the keeping folder is an empty string, so nothing is kept. With one,
    // nullopt means its folder or run.txt could not be made, so the file is never touched.
    const std::optional<QString> keepIn = action.kept ? action.kept->keepingFolder() : QString();
    if (!keepIn)
        return failed(files::notKeptReason());
    for (int look = 0; look < kLooks; ++look) {
        const platform::FileStamp testedStamp = file.stamp();
        profile::WriteFailure why = profile::WriteFailure::None;
        QByteArray written;
        // The batch's size before the write: if the call grows it, this replace was queued to
        // settle later rather than finished now.
        const int waiting = action.settling ? action.settling->size() : 0;
        switch (profile::ReplaceTestedVar(file.path(), testedStamp, file.bytesRead(),
                                          action.run.writtenSection(), action.run.writtenKey(),
                                          action.run.newValue, *keepIn, &why, &written, action.settling)) {
        case profile::TestedWrite::Written:
            if (action.settling && action.settling->size() > waiting)
                return {Fate::Settling, {}, false, testedStamp, std::move(written)};
            if (action.kept && !action.kept->changed(file.name(), testedStamp, written))
                return failed(files::notNotedReason());
            return {Fate::Done, {}};
        case profile::TestedWrite::AlreadySet:
            return {Fate::Done, {}, true};
        case profile::TestedWrite::Gone:   // never made again: as a file missing at its row
            return {};
        case profile::TestedWrite::Busy:
            return {Fate::Busy, {}};
        case profile::TestedWrite::Failed:
            return failed(files::writeFailureReason(why));
        case profile::TestedWrite::Changed:
            break;
        }
        // A save landed since the test, so read the file afresh and test it again. A row that no
        // longer matches, is unreadable or is busy ends with that fate, and a match goes round for
        // another write.
        file.forget();
        if (const RowFate again = tested(action, file); again.fate != Fate::Done)
            return again;
    }
    // The file changed at each of kLooks looks, so it is taken as still being saved.
    return {Fate::Busy, {}};
}

RowFate remove(const RowAction& action, RowFile& file)
{
    for (int look = 0; look < kLooks; ++look) {
        const platform::FileStamp testedStamp = file.stamp();
        // A file saved moments ago may be only partly written, so the run comes back to it.
        if (platform::withinQuietPeriod(testedStamp))
            return {Fate::Busy, {}};
        // Without a RunFolder the file is deleted outright, and its result is mapped as a kept
        // deletion's would be.
        const RunFolder::Removal removal = action.kept
            ? action.kept->remove(action.folder, file.name(), &testedStamp)
            : RunFolder::removalOf(platform::removeFile(action.folder, file.name(), nullptr, &testedStamp).result);
        switch (removal) {
        case RunFolder::Removal::Removed:
            return {Fate::Done, {}};
        case RunFolder::Removal::Busy:
            return {Fate::Busy, {}};
        case RunFolder::Removal::NotKept:
            return failed(files::notKeptReason());
        case RunFolder::Removal::NotNoted:
            return failed(files::notNotedReason());
        case RunFolder::Removal::Refused: {
            const platform::Failure why = platform::lastFailure();
            if (gone(why))
                return {};   // gone meanwhile: as a file missing at its row
            return failed(files::failureReason(why, files::Action::Delete));
        }
        case RunFolder::Removal::Changed:
            break;
        }
        file.forget();
        if (const RowFate again = tested(action, file); again.fate != Fate::Done)
            return again;
    }
    return {Fate::Busy, {}};
}

}  // namespace

RowFate tested(const RowAction& action, RowFile& file)
{
    const QByteArray* content = file.content();
    // In a listing an unreadable file is simply no match. A change or deletion ends there, since
    // the file may hold one.
    if (!content && file.unreadable() && action.run.mode != Mode::List)
        return {Fate::Unreadable, file.whyUnreadable()};
    if (!content)
        return {};
    if (file.matches(action.test) == 0)
        return {};
    // Only a change run fails on a missing section; a listing or a deletion of the same match is
    // still Done.
    if (const QString why = unwritable(action.run, *content); !why.isEmpty() && action.run.mode == Mode::Change) {
        // A file the server is saving may not hold the whole of it yet: come back to it.
        if (platform::withinQuietPeriod(file.stamp()))
            return {Fate::Busy, {}};
        return failed(why);
    }
    return {Fate::Done, {}};
}

QString unwritable(const RunDescription& run, const QByteArray& content)
{
    if (run.mode == Mode::Delete || !run.writesAnotherKey())
        return {};
    // The section is searched for in the file's raw bytes, so its name is encoded to CP-1252
    // first.
    const QByteArray section = platform::cp1252::encode(run.writeSection);
    return profile::firstSection(content, section).isEmpty() ? files::noSectionReason(run.writeSection) : QString();
}

RowFate actOn(const RowAction& action, RowFile& file)
{
    const RowFate fate = tested(action, file);
    if (fate.fate != Fate::Done || action.run.mode == Mode::List)
        return fate;
    const RowFate done = action.run.mode == Mode::Change ? change(action, file) : remove(action, file);
    // Runs whatever change or remove returned, so the next content() reads the disk again.
    file.forget();   // the bytes read are no longer the file's
    return done;
}

NameDeletion deleteNamed(RunFolder& kept, const QString& path, const QString& name)
{
    switch (kept.remove(path, name)) {
    case RunFolder::Removal::Removed:
        return NameDeletion::Deleted;
    case RunFolder::Removal::Busy:
        return NameDeletion::Busy;
    case RunFolder::Removal::NotNoted:
        return NameDeletion::NotNoted;
    case RunFolder::Removal::Refused:
    case RunFolder::Removal::Changed:   // written or replaced meanwhile: left for the operator to look at
        // Both cases look at the last failure: a path now empty counts as Gone, and anything else
        // as Refused.
        return gone(platform::lastFailure()) ? NameDeletion::Gone : NameDeletion::Refused;
    case RunFolder::Removal::NotKept:
        break;
    }
    return NameDeletion::NotKept;
}

}  // namespace runs
