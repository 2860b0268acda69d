#pragma once
// The search frame of the main window: the rules that enable its buttons,
// and its commands, the content search ("Buscar") and the runs that change
// or delete what a search finds ("Buscar y"). It works on the window's
// controls, and is the sink of the runs it starts.
#include <QObject>
#include <QString>

class frmMain;

class SearchPane : public QObject {
    Q_OBJECT
public:
    // Wires the frame's controls; a child of the window.
    explicit SearchPane(frmMain& window);

    void searchText_Change();
    void replaceText_Change();
    void cmbBusOpts_Click();
    // Tests the file of row X (1-based) against the condition, with the
    // section, key and new value the controls hold now, and acts on a
    // match: mode 1 writes replaceText as the key's value, mode 2 deletes
    // the file. False when the condition is "!" alone, there is no such row,
    // or the file could not be read, written or deleted, or may be in the
    // middle of a save. Runs hold every file to what they took at their
    // click instead.
    [[nodiscard]] bool Searcher(const QString& sPutStr, int X, quint8 iMod);
    void btnSearch_Click();
    void btnSerRep_Click();

private:
    frmMain& m_window;
};
