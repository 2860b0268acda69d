#pragma once
// The report part of the main window: the report table FileReport and the
// label above it, the value editor (txtApp, txtKey, txtVal, btnGuardar) and
// the bookmark buttons, with the handlers of their events. The controls are
// the window's; this works on them.
#include <QObject>
#include <QString>

class frmMain;
class QModelIndex;

class ReportPane : public QObject {
public:
    // Connects the controls' events to the handlers below.
    explicit ReportPane(frmMain& window);

    // Shows the file `sFileName` of the character folder in the table.
    void Reporter(const QString& sFileName);
    // "singmod" empties the value editor, "bmbuttson" enables the bookmarks;
    // any other word does nothing.
    void undefine(const QString& sKeyName);
    void lvwFiles_ItemClick(const QModelIndex& row);
    void ResFiles_Click();
    void FileReport_ItemClick(const QModelIndex& row);
    void btnGuardar_Click();
    void cmdBookmark_Click(int index);

private:
    // Reads the file into the table; false, with the message shown, when it
    // cannot be read.
    bool show(const QString& name);
    void openFromList(const QString& name);

    // What the value editor holds.
    enum class Editor {
        Empty,
        Editable,
        TooLong,   // the start of a text too long for its box, read-only
        Comment,   // a line the server does not read, read-only
    };

    frmMain& m_window;
    Editor m_editor = Editor::Empty;
    int m_editorRow = -1;   // the table's row the editor holds
};
