/*
 * Makes a throwaway system account named vjuego plus the process id, only when running as root on
 * non-Windows, and records its uid. own hands a path tree to that account with chown -R; the
 * destructor deletes the account only if it was made.
 */
#include "gameaccount.h"

#include "programrun.h"

#include <QCoreApplication>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

GameAccount::GameAccount() : m_name(QStringLiteral("vjuego%1").arg(QCoreApplication::applicationPid()))
{
#ifndef _WIN32
    if (::geteuid() != 0)
        return;
    const ProgramRun made = runProgram(QStringLiteral("useradd"),
                                       {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                        QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name});
    // The account is looked up only after useradd exits with 0; m_uid stays 0 when nothing was
    // made.
    const struct passwd* entry = made.exit == 0 ? ::getpwnam(m_name.toLocal8Bit().constData()) : nullptr;
    m_made = entry != nullptr;
    m_uid = entry ? entry->pw_uid : 0;
#endif
}

GameAccount::~GameAccount()
{
    if (m_made)
        runProgram(QStringLiteral("userdel"), {m_name});
}

bool GameAccount::own(const QString& path) const
{
    return m_made && runProgram(QStringLiteral("chown"), {QStringLiteral("-R"), m_name, path}).exit == 0;
}
