#pragma once
// The search frame of the main window: the section and key lists, the
// search and replace texts, the rules that enable its buttons, and its
// commands, the content search ("Buscar") and the runs that change or
// delete what a search finds ("Buscar y"). It is the sink of the runs it
// starts; a right click on the key list asks for that key's distribution.
#include "runs/rundescription.h"

#include <QObject>
#include <QString>
#include <QStringList>

class EdgeLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WindowShared;

class SearchPane : public QObject {
    Q_OBJECT
public:
    // Builds the frame in the window; a child of the window.
    SearchPane(WindowShared& shared, EdgeLayout& layout);

    // Start-up: the sections velmora.ini lists, the first chosen with its
    // keys, and the first mode of "Buscar y".
    void start(const QStringList& sections);
    QStringList sections() const;

    void Section_Click();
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

signals:
    void distributionAsked(const QString& section, const QString& key);

private:
    void build();
    void keyListMenu(const QPoint& at);
    // What a search command does, as the controls stand at its click: the
    // section, the one key shown, the search text and, for a change, the new value.
    runs::RunDescription description(runs::RunDescription::Mode mode) const;

    WindowShared& m_shared;
    QGroupBox* Frame1;
    QComboBox* Section;
    QComboBox* Key;
    QLabel* lblABus;
    QLabel* lblARemp;
    QLineEdit* searchText;
    QLineEdit* replaceText;
    QPushButton* btnSearch;
    QPushButton* btnSerRep;
    QComboBox* cmbBusOpts;
};
