// The content-search commands of the main window.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "paintpacer.h"
#include "yieldpacer.h"
#include "files/failuretext.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"
#include "search/condition.h"
#include "search/pipeline.h"
#include "profile/APIFunctions.h"
#include "profile/markedtext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kAllKeys = QStringLiteral("[TODO]");
const QString kKeyNeeded = QStringLiteral("Elegí una sola clave para cambiar o eliminar.");

// One row's file as a run reads and tests it.
class RowFile {
public:
    RowFile() = default;
    RowFile(int row, QString name, QString path) : m_row(row), m_name(std::move(name)), m_path(std::move(path)) {}
    // The file as a worker read it ahead (and read again if it changed since).
    RowFile(int row, QString path, search::FileResult read)
        : m_row(row), m_name(std::move(read.name)), m_path(std::move(path)), m_loaded(true),
          m_unreadable(read.exists && !read.readable), m_readFailure(read.failure), m_stamp(read.stamp)
    {
        if (read.readable)
            m_content.emplace(std::move(read.text));
    }
    int row() const { return m_row; }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

    // Null when the file cannot be tested: no file is there any more
    // (deleted earlier), or it is there but cannot be read (unreadable()).
    // Such a row is never a match: its values are unknown, not empty.
    const QByteArray* content()
    {
        if (!m_loaded) {
            m_loaded = true;
            QByteArray bytes;
            if (fsys::readFile(m_path, bytes, &m_stamp)) {
                m_content.emplace(markedtext::forReading(std::move(bytes)));
            } else {
                m_readFailure = fsys::lastFailure();
                m_unreadable = fsys::fileExists(m_path);
            }
        }
        return m_content ? &*m_content : nullptr;
    }
    bool unreadable() const { return m_unreadable; }
    // The file whose content() was tested.
    const fsys::FileStamp& stamp() const { return m_stamp; }
    // A few words on why, for an unreadable file.
    QString whyUnreadable() const { return files::failureReason(m_readFailure, files::Action::Read); }

    // The bytes read are no longer the file's: after a write or a deletion,
    // or a save seen since. The next content() reads it again.
    void forget()
    {
        m_loaded = false;
        m_unreadable = false;
        m_content.reset();
    }

private:
    int m_row = 0;
    QString m_name;
    QString m_path;
    bool m_loaded = false;
    bool m_unreadable = false;
    fsys::Failure m_readFailure = fsys::Failure::None;
    fsys::FileStamp m_stamp;
    std::optional<QByteArray> m_content;
};

RowFile rowFile(const frmMain& w, int row)
{
    QString name = w.lvwFiles->name(row - 1);
    QString path = fsys::filePath(w.sCHRPath, name);
    return RowFile(row, std::move(name), std::move(path));
}

// Built in one piece: it is written after every file.
QString counted(QStringView opening, int i, const QString& total, QStringView closing = {})
{
    return opening % QString::number(i) % u'/' % total % closing;
}

// Every row's file, for reading ahead.
search::FileList rowFiles(const frmMain& w)
{
    return {w.sCHRPath, w.lvwFiles->names()};
}


// What a command keeps while it walks the rows: the file of the row under
// test; the matches not yet shown; the pacer of the controls that change at
// every file; and what the run tells at its end: the files it could not
// read, or the file that ended it. Every insertion into the results list
// lays the whole list out again, so matches go in by batches, one at each
// paint, as the finds by name do.
class SearchRun {
public:
    explicit SearchRun(frmMain& w) : m_window(w), m_pacer({w.lblStatus, w.Key, w.ResFiles})
    {
        m_pacer.paint();   // the emptied results at once; clearing a long list takes a while
    }

    ~SearchRun() { flush(); }

    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Files from here on are read ahead on worker threads, for rows taken
    // one after the other from the first.
    void readAhead(const search::FileTest& test)
    {
        m_ahead.emplace(rowFiles(m_window), test);
    }

    RowFile& file(int row)
    {
        if (m_file.row() != row)
            m_file = m_ahead && row > m_aheadTaken ? takeAhead(row) : rowFile(m_window, row);
        return m_file;
    }

    void list(const QString& name) { m_matches.append(name); }

    // A listing goes on past a file it cannot read and names it at the end.
    void passOver(const QString& unreadable) { m_unreadable.append(unreadable); }
    const QStringList& unreadable() const { return m_unreadable; }

    // The file that ended the run and why, in one line.
    void endOn(QString failure) { m_failure = std::move(failure); }
    const QString& failure() const { return m_failure; }

    bool due() const { return m_pacer.due(); }

    // After every file: now and then the window catches up.
    void tick()
    {
        if (!m_pacer.due())
            return;
        flush();
        showProgress();
        m_pacer.paint();
    }

    // A listing's rows done, put in the status line only where it can be
    // seen: at a yield or a paint, as it would be after every row.
    void progress(int done) { m_done = done; }
    bool yieldDue() const { return m_yields.due(); }
    void yield()
    {
        showProgress();
        m_yields.yield();
    }

private:
    void flush()
    {
        m_window.ResFiles->addItems(std::exchange(m_matches, {}));
    }

    void showProgress()
    {
        if (m_done == m_shown)
            return;
        m_window.lblStatus->setText(counted(u"Buscando ", m_done, m_total, u" ..."));
        m_shown = m_done;
    }

    // The window stays alive while a slow disk has not given the row yet.
    RowFile takeAhead(int row)
    {
        for (;;) {
            std::optional<search::FileResult> read = m_ahead->next(std::chrono::milliseconds(20));
            if (read) {
                m_aheadTaken = read->row + 1;
                if (m_aheadTaken < row)   // a row passed over
                    continue;
                // A change or a deletion follows from this test.
                m_ahead->freshenLooking(*read);
                QString path = fsys::filePath(m_window.sCHRPath, read->name);
                return RowFile(row, std::move(path), std::move(*read));
            }
            if (m_ahead->atEnd())
                return rowFile(m_window, row);
            QCoreApplication::processEvents();
            tick();
        }
    }

    frmMain& m_window;
    PaintPacer m_pacer;
    YieldPacer m_yields;
    const QString m_total = QString::number(m_window.lvwFiles->count());
    int m_done = 0;
    int m_shown = 0;
    RowFile m_file;
    std::optional<search::Pipeline> m_ahead;
    int m_aheadTaken = 0;   // the last row it gave, from 1
    QStringList m_matches;
    QStringList m_unreadable;
    QString m_failure;
};

}  // namespace

void frmMain::wireSearch()
{
    connect(searchText, &QLineEdit::textChanged, this, [this] { searchText_Change(); });
    connect(replaceText, &QLineEdit::textChanged, this, [this] { replaceText_Change(); });
    connect(cmbBusOpts, &QComboBox::activated, this, [this] { cmbBusOpts_Click(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnSerRep, &QPushButton::clicked, this, [this] { btnSerRep_Click(); });
}

namespace {

using Mode = RunDescription::Mode;

// What a search command does, as the controls stand at its click: the
// section, the one key shown, the search text and, for a change, the new value.
RunDescription searchDescription(const frmMain& w, Mode mode)
{
    RunDescription run;
    run.command = mode == Mode::Change   ? QStringLiteral("Buscar y Cambiar")
                : mode == Mode::Delete ? QStringLiteral("Buscar y Eliminar")
                                       : QStringLiteral("Buscar");
    run.mode = mode;
    run.section = w.Section->currentText();
    run.keys = QStringList{w.Key->currentText()};
    run.condition = w.searchText->text();
    if (mode == Mode::Change)
        run.newValue = w.replaceText->text();
    return run;
}

// What became of a row's file.
enum class Fate {
    NoMatch,      // no match; no file, or none once tested again: not listed
    Listed,       // a match, and done with: listed, changed or deleted
    Busy,         // a match the server may be saving right now: the run comes back to it
    Failed,       // a match that could not be changed or deleted: listed, and the run ends
    Unreadable,   // it may hold a match: the run ends there, the file unlisted
};

struct RowFate {
    Fate fate = Fate::NoMatch;
    QString failure;   // the failure line, for Failed and Unreadable
};

RowFate failedOn(const RowFile& file, const QString& reason, Fate fate = Fate::Failed)
{
    return {fate, files::failureLine(file.name(), reason)};
}

// What a row's test and action hold to: the run as described at its click,
// its test, and the folder that keeps what it touches (none outside a run).
struct RowAction {
    const RunDescription& run;
    const search::FileTest& test;
    RunFolder* kept;
};

// The file as it is now, tested: Listed for a match. A change or a deletion
// ends at a file it cannot read, which may hold a match; a missing file, or
// a folder in its place, is no match.
RowFate tested(const RowAction& action, RowFile& file)
{
    const QByteArray* content = file.content();
    if (!content && file.unreadable() && action.run.mode != Mode::List)
        return failedOn(file, file.whyUnreadable(), Fate::Unreadable);
    if (!content)
        return {};
    return {search::matchCount(*content, action.test) > 0 ? Fate::Listed : Fate::NoMatch, {}};
}

// A write goes only onto the content tested: a file saved since is read and
// tested again, and written if it still matches. A few looks at most; a
// file that changes at each is treated as one being saved.
constexpr int kLooks = 3;

RowFate change(const RowAction& action, RowFile& file)
{
    const std::optional<QString> keepIn = action.kept ? action.kept->keepingFolder() : QString();
    if (!keepIn)
        return failedOn(file, files::notKeptReason());
    for (int look = 0; look < kLooks; ++look) {
        const fsys::FileStamp testedStamp = file.stamp();
        WriteFailure why = WriteFailure::None;
        QByteArray written;
        switch (ReplaceTestedVar(file.path(), testedStamp, action.run.section, action.run.keys.value(0),
                                 action.run.newValue, *keepIn, &why, &written)) {
        case TestedWrite::Written:
            if (action.kept && !action.kept->changed(file.name(), testedStamp, written))
                return failedOn(file, files::notNotedReason());
            return {Fate::Listed, {}};
        case TestedWrite::AlreadySet:
            return {Fate::Listed, {}};
        case TestedWrite::Gone:   // never made again: as a file missing at its row
            return {};
        case TestedWrite::Busy:
            return {Fate::Busy, {}};
        case TestedWrite::Failed:
            return failedOn(file, files::writeFailureReason(why));
        case TestedWrite::Changed:
            break;
        }
        file.forget();
        if (const RowFate again = tested(action, file); again.fate != Fate::Listed)
            return again;
    }
    return {Fate::Busy, {}};
}

// Only the file tested is deleted: one saved since is tested again, a few
// looks at most, as a change is.
RowFate remove(const RowAction& action, RowFile& file)
{
    for (int look = 0; look < kLooks; ++look) {
        const fsys::FileStamp testedStamp = file.stamp();
        if (fsys::withinQuietPeriod(testedStamp))
            return {Fate::Busy, {}};
        RunFolder::Removal removal = RunFolder::Removal::Refused;
        if (action.kept)
            removal = action.kept->remove(file.path(), file.name(), &testedStamp);
        else if (fsys::deleteFile(file.path(), &testedStamp))
            removal = RunFolder::Removal::Removed;
        else if (fsys::lastFailure() == fsys::Failure::Changed)
            removal = RunFolder::Removal::Changed;
        switch (removal) {
        case RunFolder::Removal::Removed:
            return {Fate::Listed, {}};
        case RunFolder::Removal::NotKept:
            return failedOn(file, files::notKeptReason());
        case RunFolder::Removal::Refused: {
            const fsys::Failure why = fsys::lastFailure();
            if (why == fsys::Failure::Missing || why == fsys::Failure::NotAFile)
                return {};   // gone meanwhile: as a file missing at its row
            return failedOn(file, files::failureReason(why, files::Action::Delete));
        }
        case RunFolder::Removal::Changed:
            break;
        }
        file.forget();
        if (const RowFate again = tested(action, file); again.fate != Fate::Listed)
            return again;
    }
    return {Fate::Busy, {}};
}

// Tests the row's file and acts on a match as the run says.
RowFate actOn(const RowAction& action, RowFile& file)
{
    const RowFate fate = tested(action, file);
    if (fate.fate != Fate::Listed || action.run.mode == Mode::List)
        return fate;
    const RowFate done = action.run.mode == Mode::Change ? change(action, file) : remove(action, file);
    file.forget();   // the bytes read are no longer the file's
    return done;
}

}  // namespace

bool frmMain::Searcher(const QString& sPutStr, int X, quint8 iMod)
{
    const std::optional<search::Condition> condition = search::parseCondition(sPutStr);
    if (!condition || X < 1 || X > lvwFiles->count())
        return false;
    RunDescription run = searchDescription(*this, iMod == 1 ? Mode::Change : iMod == 2 ? Mode::Delete : Mode::List);
    run.condition = sPutStr;
    const search::FileTest test = search::fileTest(run.section, run.keys, *condition);
    RowFile file = rowFile(*this, X);
    const RowFate fate = actOn({run, test, nullptr}, file);
    if (fate.fate == Fate::Listed || fate.fate == Fate::Failed)
        ResFiles->addItem(file.name());
    if (fate.fate != Fate::Listed && fate.fate != Fate::NoMatch)
        return false;
    QCoreApplication::processEvents();
    return true;
}

namespace {

enum class RunEnd { Done, Failed, Quit };

// How a run ended and what it has to tell, kept past the run: its controls
// are painted again only once it is over.
struct RunOutcome {
    RunEnd end = RunEnd::Done;
    QString failure;    // the file that ended the run, and why
    QString lateNote;   // the files a run passed over, told after its closing text
};

// The listing with its files read and tested ahead on worker threads, all
// held to the test the run took at its click. Each row is taken in order and
// finished here as the one-thread walk finishes it: a file changed since it
// was read ahead is read and tested again.
RunEnd listAhead(frmMain& w, SearchRun& shown, const RunDescription& run, const search::FileTest& test)
{
    const int n = w.lvwFiles->count();
    search::Pipeline ahead(rowFiles(w), test);
    for (int i = 1; i <= n && !w.shouldStop();) {
        std::optional<search::FileResult> result = ahead.next(std::chrono::milliseconds(20));
        if (!result) {   // a slow disk: the window stays alive and painted meanwhile
            shown.yield();
            shown.tick();
            continue;
        }
        ahead.freshen(*result);
        const QString& name = w.lvwFiles->name(i - 1);
        if (result->exists && !result->readable) {
            shown.passOver(name);
        } else if (result->exists) {
            for (int m = 0; m < result->matches; ++m)
                shown.list(name);
        }
        // The key list steps through the keys tested, where it can be seen.
        if (shown.due() && run.allKeys && !run.keys.isEmpty()) {
            w.Key->setCurrentIndex(1 + i % int(run.keys.size()));
            shown.tick();
            w.Key->setCurrentIndex(0);
        }
        if (shown.yieldDue()) {
            shown.yield();
            if (w.bQuit)
                return RunEnd::Quit;
        }
        shown.progress(i);
        shown.tick();
        ++i;
    }
    return w.bQuit ? RunEnd::Quit : RunEnd::Done;
}

RunOutcome searchRows(frmMain& w, const RunDescription& run)
{
    SearchRun shown(w);
    if (const std::optional<search::Condition> condition = search::parseCondition(run.condition)) {
        const RunEnd end = listAhead(w, shown, run, search::fileTest(run.section, run.keys, *condition));
        const QStringList& unread = shown.unreadable();
        return {end, {}, unread.isEmpty() ? QString() : files::notReadText(unread)};
    }
    // "!" alone fails at the first key tested; every key of a list without
    // keys is none, and each row is counted.
    const int n = w.lvwFiles->count();
    const QString total = QString::number(n);
    for (int i = 1; i <= n && !w.shouldStop(); ++i) {
        if (!run.allKeys || !run.keys.isEmpty()) {
            if (run.allKeys)
                w.Key->setCurrentIndex(1);   // the key being tested when the run failed
            return {RunEnd::Failed, {}, {}};
        }
        QCoreApplication::processEvents();
        if (w.bQuit)
            return {RunEnd::Quit, {}, {}};
        w.lblStatus->setText(counted(u"Buscando ", i, total, u" ..."));
        shown.tick();
    }
    return {w.bQuit ? RunEnd::Quit : RunEnd::Done, {}, {}};
}

// A matching file the server may be saving: its row, and the time of the
// save seen.
struct Deferred {
    int row;
    qint64 savedNs;
};

// Lists a row's file, keeps it for later, or ends the run with it.
bool follow(SearchRun& shown, const RowFate& fate, const RowFile& file, std::vector<Deferred>& deferred)
{
    switch (fate.fate) {
    case Fate::NoMatch:
        return true;
    case Fate::Listed:
        shown.list(file.name());
        return true;
    case Fate::Busy:
        deferred.push_back({file.row(), file.stamp().modifiedNs});
        return true;
    case Fate::Failed:
        shown.list(file.name());
        break;
    case Fate::Unreadable:
        break;
    }
    shown.endOn(fate.failure);
    return false;
}

// Until the quiet period has passed since the latest of those saves, the
// window keeping its events. False when the run is to end.
bool waitOutQuiet(frmMain& w, SearchRun& shown, const std::vector<Deferred>& deferred)
{
    // Said in the status line: the rows are all done, and the run is not.
    w.lblStatus->setText(QStringLiteral("Esperando que el servidor termine de guardar %1 archivo(s) ...")
                             .arg(deferred.size()));
    qint64 latestNs = 0;
    for (const Deferred& file : deferred)
        latestNs = std::max(latestNs, file.savedNs);
    // A millisecond more: the save's time is finer than the clock read here.
    const qint64 untilMs = latestNs / 1000000 + fsys::quietPeriod() + 1;
    for (qint64 left = untilMs - QDateTime::currentMSecsSinceEpoch(); left > 0 && !w.shouldStop();
         left = untilMs - QDateTime::currentMSecsSinceEpoch()) {
        QCoreApplication::processEvents();
        shown.tick();
        QThread::msleep(quint64(std::min<qint64>(left, 10)));
    }
    return !w.shouldStop();
}

// A file the server was saving at its row is come back to after the other
// rows, once its save has had the quiet period to end, a few times at most.
constexpr int kComebacks = 3;

// Changes or deletes every matching file, held to what the run took at its
// click whatever the controls show meanwhile.
RunOutcome replaceRows(frmMain& w, const RunDescription& run)
{
    const int n = w.lvwFiles->count();
    const QString total = QString::number(n);
    SearchRun shown(w);
    frmMain::KeepingRun keeping(w, run.record());
    std::vector<Deferred> deferred;
    const auto end = [&](RunEnd how, RunFolder::End kept) {
        keeping.folder().end(kept);
        QStringList left;
        for (const Deferred& file : deferred)
            left.append(w.lvwFiles->name(file.row - 1));
        const bool told = how == RunEnd::Done && !left.isEmpty();
        const files::Action action = run.mode == Mode::Delete ? files::Action::Delete : files::Action::Write;
        return RunOutcome{how, shown.failure(), told ? files::beingSavedText(left, action) : QString()};
    };
    const std::optional<search::Condition> condition = search::parseCondition(run.condition);
    if (!condition)   // "!" alone fails at the first file
        return n == 0 ? end(RunEnd::Done, RunFolder::End::Finished) : end(RunEnd::Failed, RunFolder::End::Failed);
    const search::FileTest test = search::fileTest(run.section, run.keys, *condition);
    shown.readAhead(test);
    const RowAction action{run, test, &keeping.folder()};
    for (int i = 1; i <= n; ++i) {
        RowFile& file = shown.file(i);
        if (!follow(shown, actOn(action, file), file, deferred))
            return end(RunEnd::Failed, RunFolder::End::Failed);
        QCoreApplication::processEvents();
        if (w.bQuit)
            return end(RunEnd::Quit, RunFolder::End::Stopped);
        if (w.bStop)
            return end(RunEnd::Done, RunFolder::End::Stopped);
        w.lblStatus->setText(counted(u"Buscando y Reemplazando ", i, total));
        shown.tick();
    }
    for (int round = 0; round < kComebacks && !deferred.empty(); ++round) {
        if (!waitOutQuiet(w, shown, deferred))
            return w.bQuit ? end(RunEnd::Quit, RunFolder::End::Stopped) : end(RunEnd::Done, RunFolder::End::Stopped);
        std::vector<Deferred> again;
        for (const Deferred& later : deferred) {
            RowFile file = rowFile(w, later.row);
            if (!follow(shown, actOn(action, file), file, again))
                return end(RunEnd::Failed, RunFolder::End::Failed);
        }
        deferred = std::move(again);
    }
    return end(RunEnd::Done, RunFolder::End::Finished);
}

// The status line keeps its texts; what went wrong with single files is
// told in a message after them.
void endRun(frmMain& w, const RunOutcome& run, const QString& closing)
{
    const QString error = QStringLiteral("Error al procesa directiva!");
    switch (run.end) {
    case RunEnd::Done:
        w.lblStatus->setText(closing);
        if (!run.lateNote.isEmpty())
            MsgBox(&w, run.lateNote);
        break;
    case RunEnd::Failed:
        MsgBox(&w, run.failure.isEmpty() ? error : QString(error % u'\n' % run.failure));
        break;
    case RunEnd::Quit:   // the program is ending
        break;
    }
}

}  // namespace

void frmMain::btnSearch_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    RunDescription run = searchDescription(*this, Mode::List);
    if (run.keys.front() == kAllKeys) {
        run.allKeys = true;
        run.keys.clear();
        for (int j = 1; j < Key->count(); ++j)
            run.keys.append(Key->itemText(j));
    }
    ResFiles->clear();
    bStop = false;
    endRun(*this, searchRows(*this, run), QStringLiteral("Busqueda terminada ... Esperando laburo..."));
}

void frmMain::btnSerRep_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    const int chosen = cmbBusOpts->currentIndex();
    const Mode mode = chosen == 0 ? Mode::Change : chosen == 1 ? Mode::Delete : Mode::List;
    const RunDescription run = searchDescription(*this, mode);
    // Nothing asks for confirmation before a change or deletion, so a run
    // that would act on the wrong key or on nearly every file never starts:
    // not on "[TODO]", which no file holds, nor on nothing when the key list
    // could not be read.
    if (const QString& key = run.keys.front(); key.isEmpty() || key == kAllKeys) {
        MsgBox(this, kKeyNeeded);
        return;
    }
    if (run.condition.isEmpty()) {
        MsgBox(this, QStringLiteral("Escribí el texto a buscar antes de cambiar o eliminar."));
        return;
    }
    ResFiles->clear();
    bStop = false;
    const RunOutcome outcome = replaceRows(*this, run);
    if (outcome.end == RunEnd::Done && run.mode == Mode::Delete)
        lvwFiles->viewport()->update();   // the deleted files' rows stay listed
    endRun(*this, outcome, QStringLiteral("Busqueda y Reemplazo terminado ... Esperando laburo..."));
}
