#pragma once
// Every text velmora-cli shows, in one place. The reasons a file could not
// be read or written are the window's (files/failuretext.h).
#include "settings/actingaccount.h"

#include <QString>
#include <QStringList>

namespace clitexts {

// --help, on the program and on each command; empty for a name that is no command.
QString programHelp();
QString commandHelp(const QString& command);
// A command's help without the options of every command, which the
// program's help tells: its usage line and what it does.
QString commandHelpText(const QString& command);
// The line that names the command's arguments.
QString usageLine(const QString& command);
// What the program is, in a few words; the commands, in the help's order.
QString programSummary();
QStringList commandNames();
// --version.
QString versionLine(const QString& version);

// Bad command lines.
QString noCommand();
QString unknownCommand(const QString& command, const QStringList& commands);
QString unknownOption(const QString& option);
QString optionNotOfCommand(const QString& option, const QString& command);
QString optionNeedsValue(const QString& option);
QString optionTwice(const QString& option);
QString missingArgument(const QString& argument, const QString& command);
QString extraArgument(const QString& argument, const QString& command);

// The settings folder and velmora.ini.
enum class FolderSource { Given, Current, Program };
QString usedSettings(const QString& path, FolderSource source);
// No velmora.ini in the current folder: the program's own is used.
QString settingsBesideProgram(const QString& current, const QString& path);
QString folderMissing(const QString& folder);
QString noSettings(const QString& folder);
QString noSettingsAnywhere(const QString& current, const QString& program);
QString settingsUnreadable(const QString& path, const QString& reason);
QString badSectionList(const QString& path);
// What settings::settingsproblems says is wrong with it.
QString unusableSettings(const QString& path, const QString& reason);
QString characterFolderMissing(const QString& folder);

// Started as root: the account acted as, and why not.
QString actingAs(const settings::ActingAccount& account);
QString accountSettingIgnored(const QString& account, const QString& settingsPath);
QString accountRefused(const settings::ActingAccount& account);

// Files, sections, keys and conditions named on the line.
QString notPlainName(const QString& name);
QString fileMissing(const QString& name);
QString fileUnreadable(const QString& name, const QString& reason);
QString keyMissing(const QString& name, const QString& section, const QString& key);
QString unknownSection(const QString& section, const QStringList& sections);
QString badKeyList(const QString& section);
QString unknownKey(const QString& key, const QString& section, const QStringList& keys);
QString allKeysAsKey();
QString noAllKeys(const QString& section);
QString bareNotEqual();
QString comparisonWithoutNumber(const QString& condition, const QString& comparison);
// The condition as typed, and what it would have been taken for.
QString conditionNotWhole(const QString& condition, const QString& takenFor);

// The commands that change or delete files.
QString oneKeyToChange(const QString& command);
QString emptyCondition();
QString emptyNameText();
// A deletion that would remove every one of the `files` listed, without --todos.
QString deletesEveryFile(const QString& command, int files);
QString valueWithLineBreak();
QString valueNotWindows1252();
// What was done to a file, for --json: changed, already holding the value, deleted, or on trial what would be.
QString changedAction();
QString alreadySetAction();
QString deletedAction();
QString wouldAction(bool change);
QString waitingForSaves(int files);
// The line that closes a run: how many files it changed or deleted (on
// trial, would), then whether it was stopped or ended on a file, and where
// its run folder is.
QString runSummary(bool change, bool trial, int acted, int total);
QString stoppedAfter(int done, int total);
// Stopped as the reader of standard output went away (`| head -1`).
QString stoppedOutputClosed(int done, int total);
QString endedOn(const QString& failureLine);
// The run ended as the character folder was gone (moved, deleted, unmounted).
QString endedFolderGone(const QString& folder);
QString keptIn(const QString& folder);

// The run folders: respaldos's column names, and why a folder is not listed.
QStringList backupColumns();
QString runsFolderLink(const QString& folder);
QString runsFolderUnreadable(const QString& folder);
QString runRecordLink(const QString& run);
QString runRecordUnreadable(const QString& run);
QString runNotEnded();

// escribir: a text the file cannot hold, and a value that was not written
// (`failureLine` as files::failureLine gives it).
enum class Written { Section, Key, Value };
QString lineBreakIn(Written what);
QString noWindows1252Form(Written what, char32_t character);
QString notWritten(const QString& failureLine);
// The value was written and its old bytes kept, but run.txt does not say so.
QString writtenNotNoted(const QString& failureLine);
// Where the value's old bytes are kept, and the restore that puts them back.
QString editKeptIn(const QString& folder, const QString& run);

// restaurar.
enum class NotARun { Name, Folder, RecordMissing, RecordNotOwn, RecordUnreadable, InUse };
QString notARun(const QString& run, NotARun why);
// What was done to a file, for its result line; `trial` for what would be.
enum class PutBack { Rewritten, Recreated, AlreadyBack };
QString putBackAction(PutBack how, bool trial);
// Why a file was left as it is.
enum class LeftAs { ChangedSince, CannotTell, RecreatedSince, Partial, NoCopy, BadName, NotKept };
QString fileLeft(const QString& name, LeftAs why);
QString fileNotPutBack(const QString& failureLine);
QString ownersNotGiven(const QString& name);
QString timeNotGiven(const QString& name);
QString replacedKeptIn(const QString& folder, const QString& run);
// What a restore did (on trial, would do), after its files' lines.
struct RestoreCount {
    int rewritten = 0;
    int recreated = 0;
    int alreadyBack = 0;
    int left = 0;   // left as they were, or failed
};
QString restoreSummary(const RestoreCount& count, bool trial);
// A yes or no in a result line.
QString yesNo(bool yes);

// Standard output could not take every result.
QString outputFailed();

// The line a long search, change, deletion or summary run draws on a terminal.
enum class Activity { Searching, Changing, Deleting, Summarizing };
QString progressLine(Activity activity, int done, int total, int matches, double filesPerSecond, double secondsLeft);

// --y, --escribir and resumen.
// The words that follow each option, as its usage names them.
QStringList furtherConditionWords();   // --y
QStringList writtenKeyWords();         // --escribir
QString optionNeedsWords(const QString& option, const QStringList& words);
QString emptyFurtherCondition(const QString& section, const QString& key);
QString badTop(const QString& given);
// What the help of buscar, cambiar and eliminar tells of --y; of cambiar, of --escribir.
QString furtherConditionHelp();
QString writtenKeyHelp();
// The report of resumen: its head, the names of its figures (in the order
// of summaryFigures), the histogram's title, the lists at either end, and
// what is said where no value is a number, or a stop came first.
QString summaryHead(const QString& section, const QString& key, int read, int counted, bool further);
enum class SummaryFigure { Held, Numeric, Min, Max, Mean, Median, P90, P99, P999 };
QString summaryFigure(SummaryFigure figure);
QString histogramTitle(bool logarithmic, int bins, const QString& width);
QString highestTitle(int files);
QString lowestTitle(int files);
QString noNumbers(const QString& section, const QString& key);
QString summaryStopped(int done, int total);

}  // namespace clitexts
