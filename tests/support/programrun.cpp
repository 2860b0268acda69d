/*
 * Runs the tests' programs as child processes. runProgram waits for one to end and keeps its exit
 * code and both output streams. windowStartsOn plants a leftover temporary file in the character
 * folder, starts the window with a TMPDIR of its own, and polls until the file is gone, the window
 * quits or a minute passes, then kills the window.
 */
#include "programrun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

QStringList ProgramRun::lines() const
{
    QStringList found = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // Splitting output that ends in a line end gives a final empty string; dropping it turns
    // "a\nb\n" into two lines, and empty output into none.
    if (!found.isEmpty() && found.last().isEmpty())
        found.removeLast();
    return found;
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    ProgramRun run;
    // A program that cannot start, or that runs past four minutes, is killed and waited for; the
    // run then keeps exit -1 and empty output.
    if (!process.waitForStarted(30000) || !process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash reports -1 so that it cannot pass for one of the program's own exit codes.
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool windowStartsOn(const QString& program, const QStringList& arguments, const QString& workingFolder,
                    const QString& characterFolder)
{
    const QString leftOver = characterFolder + QStringLiteral("/.Aldara.chr.velmora-0a1b2c3d");
    QFile planted(leftOver);
    // Eight is the length of "[INIT]\r\n"; a folder that cannot take the file fails the check
    // outright.
    if (!planted.open(QIODevice::WriteOnly) || planted.write("[INIT]\r\n") != 8)
        return false;
    planted.close();
    // The window's instance locks go in a temporary folder of the test's: a
    // killed window leaves them.
    const QTemporaryDir locks;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), locks.path());
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(workingFolder);
    window.start(program, arguments);
    bool gone = false;
    if (window.waitForStarted(30000)) {
        // The start-up's first steps; a window that stops at a message stays.
        const QDeadlineTimer deadline(60000);
        // gone is set inside the condition, so after the loop it tells whether the file had
        // vanished, whichever of the three reasons ended the polling.
        while (!(gone = !QFileInfo::exists(leftOver)) && window.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(20);
        window.kill();
        window.waitForFinished();
    }
    QFile::remove(leftOver);
    return gone;
}
