#pragma once
// Putting a run's files back: a changed file back to the bytes the run kept
// of it, a deleted file back in place. The run folder and everything in it
// may have been planted by another account: only a folder with a run's
// name, no link, whose run.txt this account wrote, is used; only the files
// run.txt lists, by plain names, are put back, from copies that are whole
// regular files (never a link), into the character folder alone.
// - A file saved since the run (its bytes are not those the run wrote), a
//   changed file whose line does not tell what the run wrote, and a deleted
//   file made again since are left as they are, unless forced.
// - A "guardado sin anotar" copy (its run stopped before it told what it
//   did) cannot tell: a file there, or none, is left unless forced.
// - A changed file goes back through the one atomic write, onto the very
//   file looked at; the bytes it replaces are kept in a run folder of their
//   own ("restaurar"), so a restore can be restored, whatever Respaldos says
//   (0 too). That run removes no other run: a restore never pushes out a
//   run it could be asked to undo next, and the next ordinary run brings
//   the number back to Respaldos. It ends as the restore did: "terminada"
//   when every file is back, "falló" otherwise. A deleted file is made
//   again with its copy's bytes, mode, time, owner and group, never over a
//   file that appeared meanwhile.
// - A file that holds its copy's bytes already gets its copy's time too (a
//   restore cut off after its write left it without).
// - Names are looked up by the bytes the disk holds.
#include "platform/fsys.h"
#include "platform/keptfolder.h"
#include "runs/runrecordtext.h"

#include <QString>

#include <functional>
#include <optional>

namespace runs {

class RunRestore {
public:
    // Why the named folder is not a run that can be put back.
    enum class Start {
        Ready,
        NotARunName,        // not yyyymmdd-hhmmss[-n]
        NoFolder,           // missing, a link or no folder (respaldo itself too)
        RecordMissing,      // no run.txt, or one that is no regular file
        RecordNotOwn,       // run.txt was written by another account
        RecordUnreadable,
        InUse,              // a run or another restore holds it
    };
    struct File {
        enum class Outcome {
            Rewritten,        // a changed file, back to the bytes kept
            Recreated,        // a deleted file, back in place
            AlreadyBack,      // the file holds the bytes kept already
            ChangedSince,     // saved (or deleted) since the run: left, unless forced
            CannotTell,       // its line does not tell what the run wrote: left, unless forced
            RecreatedSince,   // a deleted file made again since: left, unless forced
            Partial,          // the copy is not whole: never put back
            NoCopy,           // no copy, or one that is no regular file
            BadName,          // a name that would lead out of the character folder
            NotKept,          // the bytes it would replace could not be kept
            Failed,           // the write failed: `failure` tells why
        };
        QString name;                // as the window shows it
        Outcome outcome = Outcome::Failed;
        bool forced = false;         // it replaced or made a file that --forzar allowed
        bool trial = false;          // looked at only: this is what would be done
        bool ownersKept = true;      // a file made again got its copy's owner and group
        bool timeKept = true;        // the file got its copy's time
        platform::Failure failure = platform::Failure::None;
    };
    struct Options {
        bool force = false;
        bool trial = false;
    };
    using Sink = std::function<void(const File&)>;

    RunRestore(const QString& appFolder, const QString& chrPath, const QString& run, Options options);
    RunRestore(const RunRestore&) = delete;
    RunRestore& operator=(const RunRestore&) = delete;

    Start open();
    // Each file run.txt lists, once, in its order. False when one was not
    // put back (left, refused or failed).
    bool run(const Sink& sink);
    // The folder of the run that kept the bytes replaced; empty for none.
    QString keptIn() const { return m_keptIn; }

    // A file put back in any way.
    static bool isBack(File::Outcome outcome);

private:
    File putBack(const QByteArray& name, const FileLine& line, class RunFolder& keeping);

    QString m_appFolder;
    QString m_chrPath;
    QString m_run;
    Options m_options;
    platform::KeptFolder m_folder;
    RecordText m_record;
    QString m_keptIn;
};

}  // namespace runs
