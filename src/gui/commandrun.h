#pragma once
// One command that writes, deletes or walks the file list at a time. While
// one lives, a second is refused, and the controls that define a run and
// every other such command are disabled; Stop and Quit stay usable. When it
// ends they are enabled as their own rules now say, and the focus goes back
// where the operator left it.
class WindowShared;

class CommandRun {
public:
    explicit CommandRun(WindowShared& shared);
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;
    bool started() const { return m_started; }

private:
    WindowShared& m_shared;
    const bool m_started;
};
