#pragma once
// A bulk run's way back. Before a change run writes a file, and before a
// deletion run, a find-and-delete or a delete-selected removes one, the
// file's bytes go into a folder of the run's own, respaldo\<yyyymmdd-hhmmss>
// beside velmora.ini (with -2, -3... for runs of the same second), under
// the file's own name, and run.txt there tells what ran, when, how it ended
// and what was done to each file with its original size and time.
// - The folder is made when the run first touches a file; the oldest run
//   folders then go so that `keep` remain. Only folders with a run's name
//   and a run.txt are ever removed.
// - With `keep` 0 nothing is kept: files are changed and deleted as they are.
// - run.txt is written line by line as the run goes: a killed program
//   leaves every line it wrote whole.
#include "platform/fsys.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RunFolder {
public:
    struct Run {
        QString command;
        QString section;     // empty where the command has none
        QString key;
        QString condition;
        QString newValue;
    };
    enum class End { Finished, Stopped, Failed };
    enum class Removal { Removed, Refused, NotKept };

    RunFolder(const QString& appFolder, Run run, int keep);
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder();   // a run not ended by then has failed

    // The folder a file is kept in as it is written (fsys::writeFileAtomic's
    // `keepIn`), made at the first call: empty when nothing is kept, nothing
    // when it could not be made (the run must stop before it touches the file).
    std::optional<QString> keepingFolder();
    // After the write that kept the file; `before` is the stamp of the
    // bytes kept.
    void changed(const QString& name, const fsys::FileStamp& before);
    // Deletes the file, keeping it. Refused: the file's own refusal, as
    // fsys::deleteFile gives it. NotKept: no copy could be made and the file
    // is still there; the run must stop.
    Removal remove(const QString& path, const QString& name);
    // Only the first end counts.
    void end(End how);

    // The folder, once made; empty before.
    QString folder() const { return m_folder; }

    // The number of runs to keep, from Respaldos in the settings' text.
    static int keepSetting(const QByteArray& settings);

private:
    bool open();
    void note(const QString& name, const QString& what, const fsys::FileStamp& before);

    QString m_root;
    Run m_run;
    int m_keep;
    QDateTime m_started;
    QString m_folder;
    bool m_ended = false;
    bool m_unusable = false;
};
