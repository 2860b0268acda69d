#pragma once
// A second account, the game server's, made for a test and removed when it
// goes; only root can make one.
#include <QString>

class GameAccount {
public:
    GameAccount();
    ~GameAccount();
    GameAccount(const GameAccount&) = delete;
    GameAccount& operator=(const GameAccount&) = delete;

    // False when the test does not run as root or the system refused.
    bool made() const { return m_made; }
    QString name() const { return m_name; }
    uint uid() const { return m_uid; }
    // The path and everything under it become the account's.
    bool own(const QString& path) const;

private:
    QString m_name;
    uint m_uid = 0;
    bool m_made = false;
};
