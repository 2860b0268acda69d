#pragma once
// Every text the window program shows, in one place. Failure reasons, and the
// messages that name files a command passed over, are shared with the
// command line: they live in files/failuretext.h.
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

// Messages.
QString startUpError();
// Started as root: the account acted as, a Cuenta= not obeyed, and why the
// window does not start.
// The status line's short form, and the whole notice with its reason.
QString actingAs(const ActingAccount& account);
QString actingAsBecause(const ActingAccount& account);
QString accountSettingIgnored(const QString& account, const QString& settingsPath);
QString accountRefused(const ActingAccount& account);
// The same, naming the settings file and what is wrong with it.
QString settingsProblem(const QString& file, const QString& why);
QString settingsMissing();
QString settingsWithoutInit();
QString characterFolderUnset();
// The character folder is not there: the CHRPath setting as velmora.ini gives
// it, and the folder it names in full.
QString characterFolderMissing(const QString& setting, const QString& folder);
// What start-up found left by runs or writes that were cut off, then the
// run folders, files or records concerned, one a line.
enum class StartUpNotice { RunsInterrupted, WritesRestored, WritesLeftAside, WriteRecordsIgnored };
QString startUpNotice(StartUpNotice notice, const QStringList& names);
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

// The options window.
QString optionsTitle();
QString exitWithoutSavingCaption();
QString exitAndSaveCaption();
QString settingsNotRead();
QString settingsUnencodable();
QString settingsNotSaved();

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
