#pragma once
// Every text velmora-cli shows, in one place. The reasons a file could not
// be read or written are the window's (files/failuretext.h).
#include <QString>
#include <QStringList>

namespace clitexts {

// --help, on the program and on each command; empty for a name that is no command.
QString programHelp();
QString commandHelp(const QString& command);
// The line that names the command's arguments.
QString usageLine(const QString& command);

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
QString folderMissing(const QString& folder);
QString noSettings(const QString& folder);
QString noSettingsAnywhere(const QString& current, const QString& program);
QString settingsUnreadable(const QString& path, const QString& reason);
QString badSectionList(const QString& path);
QString characterFolderMissing(const QString& folder);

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

// The commands that change or delete files.
QString oneKeyToChange(const QString& command);
QString emptyCondition();
QString emptyNameText();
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
QString endedOn(const QString& failureLine);
QString keptIn(const QString& folder);

// The run folders.
QString runsFolderLink(const QString& folder);
QString runsFolderUnreadable(const QString& folder);
QString runRecordLink(const QString& run);
QString runRecordUnreadable(const QString& run);
QString runNotEnded();

// Standard output could not take every result.
QString outputFailed();

// The line a long search draws on a terminal.
QString progressLine(int done, int total, int matches, double filesPerSecond, double secondsLeft);

}  // namespace clitexts
