#pragma once
// Every text the window program shows, in one place. Failure reasons, and the
// messages that name files a command passed over, are shared with the
// command line: they live in files/failuretext.h.
#include "runs/runrestore.h"
#include "settings/actingaccount.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>

namespace windowtexts {

// Shared by several parts of the main window.
QString processingError();
QString undefined();
QString programName();

// The main window's controls.
QString mainTitle();
// The same, naming the server folder the window works in.
QString mainTitleFor(const QString& folder);
QString nothingToShow();
QString fileListHeader();
QStringList reportColumns();
// Each is also the name of the section its button scrolls to.
QStringList bookmarkSections();
QString resultsCaption();
QString resultsTip();
QString findNamesCaption();
QString findNamesTip();
QString findAndDeleteNamesCaption();
QString findAndDeleteNamesTip();
// Also the name its run folder gives that command.
QString deleteSelectedCaption();
QString deleteSelectedTip();
QString saveCaption();
QString addToResultsCaption();
QString addToResultsTip();
QString optionsCaption();
QString aboutCaption();
QString quitCaption();
QString quitTip();
QString stopCaption();
QString logoTip();
QString serverCaption();

// The search frame.
QString searchFrameTitle();
QString searchLabel();
QString replaceLabel();
QString searchTextTip();
QString replaceTextTip();
QString searchCaption();
QString searchTip();
QString searchAndCaption();
QString searchAndTip();
QStringList searchAndModes();
// Listed first in every key list of the settings: it stands for all of the
// section's keys, and is compared as such.
QString allKeys();

// The status line.
QString waitingForWork();
QString initializing();
QString initialized();
// The same, with what start-up has to tell (actingAs, accountSettingIgnored).
QString initializedWith(const QString& notice);
QString searchFinished();
QString searchAndReplaceFinished();
QString savingValues();
QString valuesSaved();
QString valuesNotSaved();
// A save waiting until the server has finished saving the file: the status
// line names the file, its tooltip says why and for how long; Detener ended it.
QString waitingToSave(const QString& file);
QString waitingToSaveWhy(const QString& file, double quietSeconds);
QString saveStopped(const QString& key, const QString& file);
// A comment line loaded into the value editor, read-only.
QString commentLine();
QString filesDeletedCount(int deleted);
// The file list read again (F5): how many files it holds now.
QString filesListedCount(int files);
QString selectedFilesDeleted();
// Progress texts, built in one allocation: they are made at every row.
QString notYetCounted();   // the count before the first row
QString searchingNames(QStringView text, QStringView count);
QString searchingAndDeletingNames(QStringView text, QStringView count);
QString deletingSelected(QStringView count);
QString searchingFiles(int done, const QString& total);
QString searchingAndReplacing(int done, const QString& total);
QString waitingForServerSaves(std::size_t files);
// A change or deletion ended by Stop: how many files it changed or deleted.
QString stoppedAfterChanging(int changed);
QString stoppedAfterDeleting(int deleted);

// The counts line below the results once a command ends: files matched of
// those gone through, and those changed or deleted; the run folder that
// kept them, by its name, and whole in the tooltip.
QString countsMatched(int matched, int of);
QString countsChanged(int matched, int of, int changed);
QString countsDeleted(int matched, int of, int deleted);
QString countsSelectedDeleted(int deleted, int selected);
QString countsKeptIn(const QString& runName);
QString countsKeptInWhole(const QString& folder);

// Messages.
QString startUpError();
// Started as root: the account acted as, a Cuenta= not obeyed, and why the
// window does not start.
// The status line's short form, and the whole notice with its reason.
QString actingAs(const settings::ActingAccount& account);
QString actingAsBecause(const settings::ActingAccount& account);
QString accountSettingIgnored(const QString& account, const QString& settingsPath);
QString accountRefused(const settings::ActingAccount& account);
// The same, naming the settings file and what is wrong with it.
QString settingsProblem(const QString& file, const QString& why);
QString settingsMissing();
// The character folder is not there: the CHRPath setting as velmora.ini gives
// it, and the folder it names in full.
QString characterFolderMissing(const QString& setting, const QString& folder);
QString textNeededToDelete();
QString oneKeyNeeded();
QString searchTextNeeded();
// A comparison whose number does not read whole: the condition as typed,
// and what it would have been taken for.
QString conditionNotWhole(const QString& condition, const QString& takenFor);
// The character folder went away while the program ran (moved, deleted, unmounted).
QString characterFolderGone(const QString& folder);
QString valueTooLong();
QString savedOtherLine(qsizetype line, const QString& key, const QString& section);

// Undoing the last run: the action, the question that names the run, its
// start as run.txt tells it and what it did, and the outcome.
QString undoLastRunCaption();
QString noRunToUndo();
QString undoQuestion(const QString& command, const QString& started, const QString& run, int changed, int deleted);
QString undoYes();
QString undoNo();
// Why the run cannot be undone at all: the restore could not start.
QString runNotUndone(const QString& run, runs::RunRestore::Start why);
// Why a file was left as it is, or why it failed; empty for a file put back.
QString undoLeftReason(const runs::RunRestore::File& file);
QString undoOwnersNotKept();
// The status line while it goes and once it is done.
QString undoing(const QString& run);
QString undoFinished(int back);
// The files back, those left (one failure line each), and the run that kept
// what the undo replaced (empty for none).
QString undoOutcome(const QString& run, int back, const QStringList& left, const QString& keptIn);

// The names a run folder's run.txt gives the commands.
QString findNamesRun();
QString findAndDeleteNamesRun();
QString searchRun();
QString searchAndChangeRun();
QString searchAndDeleteRun();

// The folder named on the window's command line.
QString startFolderMissing(const QString& folder);
QString startFolderValueMissing(const QString& option);
QString startFolderSecondFolder(const QString& word);
QString startFolderUnknownOption(const QString& word);

// The server folder of a window started without one, and its change from the about box.
QString chooseServerFolderTitle();
QString notAServerFolder(const QString& folder);
QString serverFolderNotRemembered(const QString& file);
QString serverFolderCaption();
QString changeServerFolderCaption();
// The folder now remembered, and whether a velmora.ini beside the program
// goes before it.
QString serverFolderChanged(const QString& folder, bool programFolderFirst);

// The distribution of one key ("Distribución"): the menu entry on the key
// list and on a key row of the report, the window's title and head, its
// figures, lists and filter, its progress and end, and what a click on a
// bar lists in the results.
QString distributionAction(const QString& key);
QString distributionTitle();
QString distributionHead(const QString& section, const QString& key);
// The same with the filter that holds: its section, key and condition.
QString distributionHeadFiltered(const QString& section, const QString& key, const QString& filterSection,
                                 const QString& filterKey, const QString& condition);
enum class DistributionFigure { Read, Counted, Held, Numeric, Min, Max, Mean, Median, P90, P99, P999 };
QString distributionFigure(DistributionFigure figure);
// The histogram's title: the scale, and the width of a linear one's bins.
QString histogramTitle(bool logarithmic, const QString& width);
QString histogramAxis();
// A bin's ends; a bin of one value is that value alone.
QString binLabel(const QString& from, const QString& to);
// A bin's lower end under its bar (its tooltip tells both ends): thousands,
// millions and thousands of millions of a round number as "k", "M" and "G",
// so that the labels fit.
QString shortEdge(double value);
QString binTip(const QString& label, qint64 files);
QString highestCaption();
QString lowestCaption();
QStringList rankedColumns();
QString filterCaption();
QString filterKeyTip();
QString filterConditionTip();
QString filterApplyCaption();
QString filterClearCaption();
QString filterKeyNeeded();
QString filterConditionNeeded();
QString distributionStopTip();
QString distributionReading(int done, int total);
QString distributionBusy();   // another command runs: nothing read
QString distributionDone(int read);
QString distributionStopped(int done, int total);
QString distributionNoNumbers();
QString distributionUnreadable(int files);
// The results are a command's while it runs.
QString resultsBusy();
// The files of a bar listed in the results, in the main status line.
QString binFilesListed(qsizetype files, const QString& key, const QString& bin);

// The options window.
QString optionsTitle();
QString exitWithoutSavingCaption();
QString exitAndSaveCaption();
QString settingsNotRead();
QString settingsUnencodable();
QString settingsNotSaved();
// Saved settings that only the next start of the window applies, by name.
QString settingsAtNextStart(const QStringList& names);
QString sectionListSetting();

// The about box.
QString aboutTitle();
QString versionPlaceholder();
QString aboutDescription();
QString aboutWarning();
QString aboutInfoTitle();
QString aboutInfoPlaceholder();
QString aboutClose();
QString version(int major, int minor, int revision);
QString aboutInfo(const QString& exeName, qint32 instance, bool prevInstance, quint64 threadId);

}  // namespace windowtexts
