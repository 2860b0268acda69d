// The commands that change or delete character files: cambiar, eliminar,
// eliminar-nombre. Each is the window's run, with its run folder.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "platform/interrupt.h"
#include "platform/listing.h"
#include "platform/quietperiod.h"
#include "platform/writejournal.h"
#include "runs/bulkrun.h"

#include <optional>

namespace cli {
namespace {

using Mode = runs::RunDescription::Mode;
using Over = runs::BulkRun::Over;

// Tells the run as it goes: a line for each file changed or deleted (on
// trial, for each that would be), a message for each file it could not
// handle, and the progress line on a terminal.
class LineSink : public runs::RunSink {
public:
    LineSink(const Context& c, const runs::RunDescription& run, Over over, int total)
        : m_c(c), m_run(run), m_over(over), m_progress(c.out, total, activity(c, run))
    {
    }

    bool anyFailed() const { return m_anyFailed; }
    // Files a change wrote: one that held the value already is not counted.
    int written() const { return m_written; }

    void matched(const QString& name, int) override
    {
        if (m_c.invocation.trial)
            tell(name, clitexts::wouldAction(m_run.mode == Mode::Change));
    }
    void changed(const QString& name, bool written) override
    {
        m_written += written ? 1 : 0;
        tell(name, written ? clitexts::changedAction() : clitexts::alreadySetAction());
    }
    void deleted(const QString& name) override { tell(name, clitexts::deletedAction()); }
    void failed(const QString& name, const QString& reason) override { complain(name, reason); }
    void unreadable(const QString& name, const QString& reason) override { complain(name, reason); }
    void waitingForSaves(int files) override { m_c.out.message(clitexts::waitingForSaves(files)); }
    void rowDone(const runs::RunProgress& progress) override { m_progress.update(progress.done, progress.matches); }

private:
    // A trial only looks.
    static clitexts::Activity activity(const Context& c, const runs::RunDescription& run)
    {
        if (c.invocation.trial)
            return clitexts::Activity::Searching;
        return run.mode == Mode::Change ? clitexts::Activity::Changing : clitexts::Activity::Deleting;
    }

    void tell(const QString& name, const QString& action)
    {
        const Field::Kind byValue = m_over == Over::Values ? Field::Text : Field::Absent;
        const Field::Kind newValue = m_run.mode == Mode::Change ? Field::Text : Field::Absent;
        // A change tells the key it writes.
        m_c.out.record({{QStringLiteral("archivo"), name},
                        {QStringLiteral("seccion"), m_run.writtenSection(), false, byValue},
                        {QStringLiteral("clave"), m_run.writtenKey(), false, byValue},
                        {QStringLiteral("valor"), m_run.newValue, false, newValue},
                        {QStringLiteral("accion"), action, false}});
    }

    void complain(const QString& name, const QString& reason)
    {
        m_anyFailed = true;
        m_c.out.message(files::failureLine(name, reason));
    }

    const Context& m_c;
    const runs::RunDescription& m_run;
    const Over m_over;
    Progress m_progress;
    bool m_anyFailed = false;
    int m_written = 0;
};

// How many of the files a deletion would remove, found as its trial finds
// them, touching nothing.
int deletionMatches(const Context& c, Over over, const runs::RunDescription& run, const QStringList& names)
{
    runs::RunDescription listing = run;
    listing.mode = Mode::List;
    runs::RunSink unseen;
    runs::BulkRun bulk(over, listing, {c.settings.chrPath, names}, unseen);
    return bulk.exec().progress.matches;
}

// Runs it over the character folder in list order: for real with its run
// folder, or on trial as a listing that touches nothing. Ctrl-C ends it
// after the file it is on. A deletion of every file listed is refused
// without --todos; a trial lists them and says so.
int runOver(const Context& c, Over over, runs::RunDescription run)
{
    const settings::AppSettings& s = c.settings;
    const bool trial = c.invocation.trial;
    const QStringList names = platform::listMatching(s.characterPattern());
    const bool everyFileGuarded = run.mode == Mode::Delete && !c.invocation.everyFile && !names.isEmpty();
    if (everyFileGuarded && !trial && deletionMatches(c, over, run, names) == names.size())
        return c.fail(clitexts::deletesEveryFile(run.command, int(names.size())));
    std::optional<runs::RunFolder> kept;
    if (!trial) {
        // As the window writes: undo records in the program's folder, and
        // files saved moments ago left for later in the run.
        platform::setJournalFolder(s.folder);
        platform::setQuietPeriod(s.quietMs);
        kept.emplace(s.folder, run.record(), s.keepRuns);
    }
    LineSink sink(c, run, over, int(names.size()));
    runs::RunDescription carried = run;
    if (trial)
        carried.mode = Mode::List;
    runs::BulkRun bulk(over, carried, {s.chrPath, names}, sink, kept ? &*kept : nullptr);
    runs::RunResult result;
    c.out.stopWhenReaderGoes(bulk.stopFlag());
    {
        const platform::interrupt::StopOnInterrupt ctrlC(bulk.stopFlag());
        result = bulk.exec();
    }
    const files::Action action = run.mode == Mode::Delete ? files::Action::Delete : files::Action::Write;
    if (!result.stillSaving.isEmpty())
        c.out.message(files::beingSavedText(result.stillSaving, action));
    const runs::RunProgress& progress = result.progress;
    const bool wrote = run.mode == Mode::Change && !trial;
    QString summary =
        clitexts::runSummary(run.mode == Mode::Change, trial, wrote ? sink.written() : progress.matches, progress.total);
    if (result.end == runs::RunFolder::End::Stopped)
        summary += u' ' + (c.out.readerGone() ? clitexts::stoppedOutputClosed(progress.done, progress.total)
                                              : clitexts::stoppedAfter(progress.done, progress.total));
    if (result.folderGone)
        summary += u' ' + clitexts::endedFolderGone(platform::nativePath(s.chrPath));
    else if (result.end == runs::RunFolder::End::Failed)
        summary += u' ' + clitexts::endedOn(result.failure);
    if (const QString folder = kept ? kept->folder() : QString(); !folder.isEmpty())
        summary += u' ' + clitexts::keptIn(platform::nativePath(folder));
    c.out.message(summary);
    if (everyFileGuarded && trial && progress.matches == progress.total)
        c.out.message(clitexts::deletesEveryFile(run.command, progress.total));
    if (result.end == runs::RunFolder::End::Stopped)
        return Stopped;
    if (result.end == runs::RunFolder::End::Failed || sink.anyFailed() || !result.stillSaving.isEmpty())
        return Failed;
    return progress.matches > 0 ? Done : NothingMatched;
}

// The run on one key of the line, after the checks the window's controls
// make, and those of a line typed without a look at what it matches.
int runOnValues(const Context& c, Mode mode)
{
    const QString& section = c.argument(0);
    const QString& key = c.argument(1);
    const QString& conditionText = c.argument(2);
    if (conditionText.isEmpty())
        return c.fail(clitexts::emptyCondition());
    if (!lineCondition(c, conditionText) || !testedKeys(c, section, key))
        return Failed;
    const std::optional<std::vector<runs::FurtherCondition>> also = furtherConditions(c, true);
    if (!also)
        return Failed;
    runs::RunDescription run;
    run.mode = mode;
    run.section = section;
    run.keys = QStringList{key};
    run.condition = conditionText;
    run.also = *also;
    if (mode == Mode::Change) {
        run.command = QStringLiteral("velmora-cli cambiar");
        if (const std::optional<QStringList>& other = c.invocation.writeTo) {
            // Written as the list spells it, where the key is added.
            const std::optional<QString> written = listedKey(c, other->at(0), other->at(1));
            if (!written)
                return Failed;
            run.writeSection = other->at(0);
            run.writeKey = *written;
            run.newValue = other->at(2);
        } else {
            run.newValue = c.argument(3);
        }
        if (run.newValue.contains(QLatin1Char('\n')) || run.newValue.contains(QLatin1Char('\r')))
            return c.fail(clitexts::valueWithLineBreak());
        bool fits = true;
        platform::cp1252::encode(run.newValue, &fits);
        if (!fits)
            return c.fail(clitexts::valueNotWindows1252());
    } else {
        run.command = QStringLiteral("velmora-cli eliminar");
    }
    return runOver(c, Over::Values, run);
}

}  // namespace

int changeValues(const Context& c)
{
    return runOnValues(c, Mode::Change);
}

int deleteByValue(const Context& c)
{
    return runOnValues(c, Mode::Delete);
}

int deleteByName(const Context& c)
{
    runs::RunDescription run;
    run.command = QStringLiteral("velmora-cli eliminar-nombre");
    run.mode = Mode::Delete;
    run.condition = c.argument(0);
    // The empty text is in every name: deleting them all is never meant.
    if (run.condition.isEmpty())
        return c.fail(clitexts::emptyNameText());
    return runOver(c, Over::Names, run);
}

}  // namespace cli
