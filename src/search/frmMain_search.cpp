// The content-search commands of the main window.
#include "app/frmMain.h"

#include "app/messagebox.h"
#include "app/namelists.h"
#include "app/paintpacer.h"
#include "app/yieldpacer.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "search/condition.h"
#include "search/pipeline.h"
#include "settings/APIFunctions.h"
#include "settings/markedtext.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeWidget>

#include <chrono>
#include <optional>
#include <utility>

namespace {

const QString kAllKeys = QStringLiteral("[TODO]");
const QString kKeyNeeded = QStringLiteral("Elegí una sola clave para cambiar o eliminar.");

// One row's file as Searcher reads it.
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

    // After a write or a deletion the bytes read are no longer the file's.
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

// Counts the changes of the Key list: a listing of every key tests the
// keys the list holds, and makes its test again when they change.
class KeyListChanges {
public:
    explicit KeyListChanges(QComboBox* key)
    {
        const QAbstractItemModel* model = key->model();
        const auto changed = [this] { ++m_count; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context, changed);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context, changed);
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, changed);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context, changed);
    }

    quint64 count() const { return m_count; }

private:
    QObject m_context;   // ends the connections with the counter
    quint64 m_count = 0;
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

}  // namespace

// What a command keeps while it walks the rows: the file of the row under
// test, read once for all the keys tested on it; the matches not yet shown;
// the pacer of the controls that change at every file; and what the run
// tells at its end: the files it could not read, or the file that ended it.
// Every insertion into the results list lays the whole list out again, so
// matches go in by batches, one at each paint, as the finds by name do.
class frmMain::SearchRun {
public:
    explicit SearchRun(frmMain& w)
        : m_window(w), m_pacer({w.lblStatus, w.Key, w.ResFiles}), m_keyList(w.Key)
    {
        m_window.searchRun = this;
        m_pacer.paint();   // the emptied results at once; clearing a long list takes a while
    }

    ~SearchRun()
    {
        flush();
        m_window.searchRun = nullptr;
    }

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
    quint64 keyListGeneration() const { return m_keyList.count(); }

    // A listing goes on past a file it cannot read and names it at the end.
    void passOver(const RowFile& file)
    {
        if (file.unreadable())
            m_unreadable.append(file.name());
    }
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
    quint64 yields() const { return m_yields.count(); }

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
    KeyListChanges m_keyList;
    QStringList m_matches;
    QStringList m_unreadable;
    QString m_failure;
};

void frmMain::wireSearch()
{
    connect(searchText, &QLineEdit::textChanged, this, [this] { searchText_Change(); });
    connect(replaceText, &QLineEdit::textChanged, this, [this] { replaceText_Change(); });
    connect(cmbBusOpts, &QComboBox::activated, this, [this] { cmbBusOpts_Click(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnSerRep, &QPushButton::clicked, this, [this] { btnSerRep_Click(); });
}

namespace {

// Writes the new value into a matching file, keeping the file first in the
// run's folder when there is one. Nothing when it went, else the failure line.
std::optional<QString> change(frmMain& w, const RowFile& file, const fsys::FileStamp& tested, const QString& key)
{
    RunFolder* kept = w.runFolder;
    const std::optional<QString> keepIn = kept ? kept->keepingFolder() : QString();
    if (!keepIn)
        return files::failureLine(file.name(), files::notKeptReason());
    WriteFailure why = WriteFailure::None;
    switch (ReplaceTestedVar(file.path(), tested, w.Section->currentText(), key, w.replaceText->text(), *keepIn, &why)) {
    case TestedWrite::Written:
        if (kept && !kept->changed(file.name(), tested))
            return files::failureLine(file.name(), files::notNotedReason());
        return std::nullopt;
    case TestedWrite::AlreadySet:
    case TestedWrite::Gone:
        return std::nullopt;
    case TestedWrite::Changed:
    case TestedWrite::Busy:
    case TestedWrite::Failed:
        break;
    }
    return files::failureLine(file.name(), files::writeFailureReason(why));
}

std::optional<QString> remove(frmMain& w, const RowFile& file, const fsys::FileStamp& tested)
{
    const RunFolder::Removal removal = w.runFolder ? w.runFolder->remove(file.path(), file.name(), &tested)
                                     : fsys::deleteFile(file.path()) ? RunFolder::Removal::Removed
                                                                     : RunFolder::Removal::Refused;
    switch (removal) {
    case RunFolder::Removal::Removed:
        return std::nullopt;
    case RunFolder::Removal::Refused:
    case RunFolder::Removal::Changed:
        return files::failureLine(file.name(), files::failureReason(fsys::lastFailure(), files::Action::Delete));
    case RunFolder::Removal::NotKept:
        break;
    }
    return files::failureLine(file.name(), files::notKeptReason());
}

// Tests one key of the row's file and acts on a match. Nothing when the run
// goes on; otherwise the file that ends it and why, in one line. A change or
// a deletion ends at a file it cannot read: that file may hold a match.
std::optional<QString> testKey(frmMain& w, const search::Condition& condition, RowFile& file, const QString& key,
                               quint8 iMod)
{
    const bool acting = iMod == 1 || iMod == 2;
    const QByteArray* content = file.content();
    if (!content && file.unreadable() && acting)
        return files::failureLine(file.name(), file.whyUnreadable());
    if (!content) {
        if (w.searchRun)
            w.searchRun->passOver(file);
        return std::nullopt;
    }
    if (!search::matches(condition, GetVarIn(*content, w.Section->currentText(), key)))
        return std::nullopt;
    if (w.searchRun)
        w.searchRun->list(file.name());
    else
        w.ResFiles->addItem(file.name());
    if (!acting)
        return std::nullopt;
    const fsys::FileStamp tested = file.stamp();
    file.forget();
    return iMod == 1 ? change(w, file, tested, key) : remove(w, file, tested);
}

}  // namespace

bool frmMain::Searcher(const QString& sPutStr, int X, quint8 iMod)
{
    const std::optional<search::Condition> condition = search::parseCondition(sPutStr);
    if (!condition || X < 1 || X > lvwFiles->count())
        return false;
    // Within a run the row's file is read once for all the keys tested on it.
    RowFile own = searchRun ? RowFile() : rowFile(*this, X);
    RowFile& file = searchRun ? searchRun->file(X) : own;
    if (std::optional<QString> failure = testKey(*this, *condition, file, Key->currentText(), iMod)) {
        if (searchRun)
            searchRun->endOn(std::move(*failure));
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

namespace {

enum class RunEnd { Done, Failed, KeyNeeded, Quit };

// How a run ended and what it has to tell of single files, kept past the
// run: its controls are painted again only once it is over.
struct RunOutcome {
    RunEnd end = RunEnd::Done;
    QStringList unreadable;   // the files a listing passed over
    QString failure;          // the file that ended the run, and why
};

RunOutcome ended(const frmMain::SearchRun& run, RunEnd end)
{
    return {end, run.unreadable(), run.failure()};
}

// "!" alone, with "[TODO]" in Key: a key list without keys has nothing to
// test on a row; otherwise the run fails at the first key of the list.
bool allKeysWithoutCondition(frmMain& w)
{
    if (w.Key->count() < 2) {
        QCoreApplication::processEvents();
        return true;
    }
    w.Key->setCurrentIndex(1);   // the key being tested when the run failed
    return false;
}

// The test the controls ask for now: the section, and the key or, with
// "[TODO]", every key of the list. Made again only when they change during
// the run; `changed()` tells whether it is still the test the run began with.
class LiveTest {
public:
    LiveTest(frmMain& w, frmMain::SearchRun& run, search::Condition condition)
        : m_window(w), m_run(run), m_condition(std::move(condition))
    {
        refresh();
        m_first = m_made;
    }

    // The controls change only while the window has its events.
    const search::FileTest& test()
    {
        if (m_run.yields() == m_lookedAt)
            return m_test;
        m_lookedAt = m_run.yields();
        if (m_window.Section->currentText() != m_section || m_window.Key->currentText() != m_key
            || m_run.keyListGeneration() != m_keyList)
            refresh();
        return m_test;
    }
    bool changed() const { return m_made != m_first; }

private:
    void refresh()
    {
        m_section = m_window.Section->currentText();
        m_key = m_window.Key->currentText();
        m_keyList = m_run.keyListGeneration();
        QStringList keys{m_key};
        if (m_key == kAllKeys) {
            keys.clear();
            for (int j = 1; j < m_window.Key->count(); ++j)
                keys.append(m_window.Key->itemText(j));
        }
        m_test = search::fileTest(m_section, keys, m_condition);
        ++m_made;
    }

    frmMain& m_window;
    frmMain::SearchRun& m_run;
    search::Condition m_condition;
    QString m_section;
    QString m_key;
    quint64 m_keyList = 0;
    search::FileTest m_test;
    quint64 m_lookedAt = 0;
    int m_made = 0;
    int m_first = 0;
};

// The listing with its files read and tested ahead on worker threads. Each
// row is taken in order and finished here as the one-thread walk finishes
// it: a file changed since it was read ahead is read again, and a row whose
// section or key the operator changed meanwhile is tested again on the text
// read.
RunEnd listAhead(frmMain& w, frmMain::SearchRun& run, const search::Condition& condition)
{
    const int n = w.lvwFiles->count();
    LiveTest live(w, run, condition);
    search::Pipeline ahead(rowFiles(w), live.test());
    for (int i = 1; i <= n && !w.shouldStop();) {
        std::optional<search::FileResult> result = ahead.next(std::chrono::milliseconds(20));
        if (!result) {   // a slow disk: the window stays alive and painted meanwhile
            run.yield();
            run.tick();
            continue;
        }
        ahead.freshen(*result);
        const search::FileTest& test = live.test();
        const QString& name = w.lvwFiles->name(i - 1);
        if (result->exists && !result->readable) {
            run.passOver(name);
        } else if (result->exists) {
            const int matches = live.changed() ? search::matchCount(result->text, test) : result->matches;
            for (int m = 0; m < matches; ++m)
                run.list(name);
        }
        const int keys = w.Key->count();
        if (run.due() && w.Key->currentIndex() == 0 && keys > 1 && w.Key->currentText() == kAllKeys) {
            w.Key->setCurrentIndex(1 + i % (keys - 1));
            run.tick();
            w.Key->setCurrentIndex(0);
        }
        if (run.yieldDue()) {
            run.yield();
            if (w.bQuit)
                return RunEnd::Quit;
        }
        run.progress(i);
        run.tick();
        ++i;
    }
    return w.bQuit ? RunEnd::Quit : RunEnd::Done;
}

RunOutcome searchRows(frmMain& w, const QString& s)
{
    const int n = w.lvwFiles->count();
    const QString total = QString::number(n);
    // The search text is taken once, at the click: the condition holds for the whole run.
    const std::optional<search::Condition> condition = search::parseCondition(s);
    frmMain::SearchRun run(w);
    if (condition) {
        const RunEnd end = listAhead(w, run, *condition);
        return ended(run, end);
    }
    for (int i = 1; i <= n && !w.shouldStop(); ++i) {
        const bool tested = w.Key->currentText() == kAllKeys ? allKeysWithoutCondition(w) : w.Searcher(s, i, 0);
        if (!tested)
            return ended(run, RunEnd::Failed);
        if (w.bQuit)
            return ended(run, RunEnd::Quit);
        w.lblStatus->setText(counted(u"Buscando ", i, total, u" ..."));
        run.tick();
    }
    return ended(run, w.bQuit ? RunEnd::Quit : RunEnd::Done);
}

// A change or deletion acts on one named key: not on "[TODO]", which no
// file holds, nor on nothing when the key list could not be read.
bool singleKey(const frmMain& w)
{
    const QString key = w.Key->currentText();
    return !key.isEmpty() && key != kAllKeys;
}

// The mode follows cmbBusOpts as it stands at each row. Key is looked at
// before every row too: choosing another section during the run selects
// "[TODO]", and a deletion on that name would match every file lacking it.
RunOutcome replaceRows(frmMain& w, const QString& s)
{
    const int n = w.lvwFiles->count();
    const QString total = QString::number(n);
    frmMain::SearchRun run(w);
    if (const std::optional<search::Condition> condition = search::parseCondition(s))
        run.readAhead(search::fileTest(w.Section->currentText(), {w.Key->currentText()}, *condition));
    const bool changing = w.cmbBusOpts->currentIndex() == 0;
    frmMain::KeepingRun keeping(w, {changing ? QStringLiteral("Buscar y Cambiar") : QStringLiteral("Buscar y Eliminar"),
                                    w.Section->currentText(), w.Key->currentText(), s,
                                    changing ? w.replaceText->text() : QString()});
    const auto end = [&](RunEnd how, RunFolder::End kept) {
        keeping.folder().end(kept);
        return ended(run, how);
    };
    for (int i = 1; i <= n; ++i) {
        if (!singleKey(w))
            return end(RunEnd::KeyNeeded, RunFolder::End::Failed);
        if (!w.Searcher(s, i, quint8(w.cmbBusOpts->currentIndex() + 1)))
            return end(RunEnd::Failed, RunFolder::End::Failed);
        if (w.bQuit)
            return end(RunEnd::Quit, RunFolder::End::Stopped);
        if (w.bStop)
            return end(RunEnd::Done, RunFolder::End::Stopped);
        w.lblStatus->setText(counted(u"Buscando y Reemplazando ", i, total));
        run.tick();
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
        if (!run.unreadable.isEmpty())
            MsgBox(&w, files::notReadText(run.unreadable));
        break;
    case RunEnd::Failed:
        MsgBox(&w, run.failure.isEmpty() ? error : QString(error % u'\n' % run.failure));
        break;
    case RunEnd::KeyNeeded:
        MsgBox(&w, kKeyNeeded);
        break;
    case RunEnd::Quit:   // the program is ending
        break;
    }
}

}  // namespace

void frmMain::btnSearch_Click()
{
    const ListRun run(*this);
    if (!run.started())
        return;
    ResFiles->clear();
    const QString s = searchText->text();
    bStop = false;
    endRun(*this, searchRows(*this, s), QStringLiteral("Busqueda terminada ... Esperando laburo..."));
}

void frmMain::btnSerRep_Click()
{
    const ListRun run(*this);
    if (!run.started())
        return;
    // Nothing asks for confirmation before a change or deletion, so a run
    // that would act on the wrong key or on nearly every file never starts.
    if (!singleKey(*this)) {
        MsgBox(this, kKeyNeeded);
        return;
    }
    if (searchText->text().isEmpty()) {
        MsgBox(this, QStringLiteral("Escribí el texto a buscar antes de cambiar o eliminar."));
        return;
    }
    ResFiles->clear();
    const QString s = searchText->text();
    bStop = false;
    const RunOutcome outcome = replaceRows(*this, s);
    if (outcome.end == RunEnd::Done && cmbBusOpts->currentIndex() == 1)
        lvwFiles->viewport()->update();   // the deleted files' rows stay listed
    endRun(*this, outcome, QStringLiteral("Busqueda y Reemplazo terminado ... Esperando laburo..."));
}
