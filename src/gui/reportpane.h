#pragma once
// The report part of the main window: the report table FileReport and the
// label above it, the value editor (txtApp, txtKey, txtVal, btnGuardar) and
// the bookmark buttons, with the handlers of their events. A click on the
// file list or the results opens a file here; a right click on a key row
// asks for that key's distribution.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class EdgeLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPoint;
class QPushButton;
class ReportView;
class WindowShared;

class ReportPane : public QObject {
    Q_OBJECT
public:
    // Builds the controls in the window; a child of the window.
    ReportPane(WindowShared& shared, EdgeLayout& layout);
    ~ReportPane() override;

    // Shows the file `sFileName` of the character folder in the table.
    void Reporter(const QString& sFileName);
    // The file the table shows, as it was named to Reporter; empty before any.
    const QString& shownFile() const { return m_shown; }
    // "singmod" empties the value editor, "bmbuttson" enables the bookmarks;
    // any other word does nothing.
    void undefine(const QString& sKeyName);
    void lvwFiles_ItemClick(const QModelIndex& row);
    void ResFiles_Click();
    // Opens a file of the character folder, its row in the file list alone selected.
    void open(const QString& name);
    // The files a restore put back: the one shown is read again.
    void showAgainIfAmong(const QStringList& names);
    void FileReport_ItemClick(const QModelIndex& row);
    void btnGuardar_Click();
    void cmdBookmark_Click(int index);

    // A value to save, as the editor held it at the click.
    struct Saving {
        QString name;   // the file, as the report names it
        QString path;
        QString folder;      // the character folder, as the settings give it
        QString appFolder;   // where the day's folder of single edits goes
        int keep = 0;        // Respaldos
        QString section;
        QString key;
        QString value;
        int row = -1;   // the table's row loaded into the editor
        struct Outcome {
            bool saved = false;
            bool stopped = false;   // Detener ended the wait
            qsizetype line = -1;    // the line written, from 0
            QString failure;        // the message, when not saved
        };
    };

signals:
    void distributionAsked(const QString& section, const QString& key);

private:
    struct PendingSave;
    void buildReport();
    void buildEditor();
    void reportMenu(const QPoint& at);
    void notSaved(const QString& message);
    void waitToSave(std::unique_ptr<PendingSave> waiting);
    void waitEnded(PendingSave& waited, const Saving::Outcome& outcome);
    void saved(const Saving& save, const Saving::Outcome& outcome);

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

    WindowShared& m_shared;
    QLabel* lblFileName;
    ReportView* FileReport;
    std::array<QPushButton*, 10> cmdBookmark;
    QLineEdit* txtApp;
    QLineEdit* txtKey;
    QLineEdit* txtVal;
    QPushButton* btnGuardar;
    QString m_shown;
    Editor m_editor = Editor::Empty;
    int m_editorRow = -1;   // the table's row the editor holds
};
