/*
 * Writes one value through profile::ReplaceVar with a KeptReplace hook that asks the day's
 * single-edit run folder where to keep the old bytes, then notes the change there and ends that
 * folder as finished or failed.
 */
#include "runs/singleedit.h"

#include "files/failuretext.h"
#include "platform/fsys.h"
#include "runs/runfolder.h"

namespace runs {

SingleEdit writeSingleValue(const QString& appFolder, int keep, const SingleValue& edit)
{
    SingleEdit done;
    RunFolder day(appFolder, RunFolder::SingleEdits{}, keep);
    profile::KeptReplace keeping;
    // Each folder asked for comes from the day's folder, for this file's name and the bytes handed
    // in.
    keeping.folderFor = [&](const QByteArray& bytes) { return day.keepingFolderFor(edit.name, bytes); };
    done.written = profile::ReplaceVar(platform::filePath(edit.chrPath, edit.name), edit.section, edit.key, edit.value,
                                       &done.line, &done.why, &keeping);
    if (!done.written) {
        // Told before the folder's end lines make other calls.
        done.failure = platform::lastFailure();
        done.reason = files::writeFailureReason(done.why, edit.value);
    } else if (keeping.wrote && !day.changed(edit.name, keeping.replaced, keeping.written)) {
        done.noted = false;
        done.failure = platform::lastFailure();
        done.reason = files::notNotedReason();
    }
    if (keeping.wrote)
        done.keptIn = day.folder();
    // A value not written leaves noted true, so the folder still ends as finished.
    day.end(done.noted ? RunFolder::End::Finished : RunFolder::End::Failed);
    return done;
}

}  // namespace runs
