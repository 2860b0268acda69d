#include "platform/account.h"

// The program acts as it was started: there is no account to give rights to.
namespace platform::account {

bool startedAsAdministrator()
{
    return false;
}

bool isAdministrator(quint32)
{
    return false;
}

Control controlOf(const QString&)
{
    return {};
}

std::optional<Account> accountNamed(const QString&)
{
    return std::nullopt;
}

std::optional<Account> accountWithId(quint32)
{
    return std::nullopt;
}

bool actAs(const Account&)
{
    return false;
}

}  // namespace platform::account
