#pragma once
// The options window: the settings file as plain text, saved back whole or
// left untouched.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

class EdgeLayout;

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class frmOptions : public QDialog {
public:
    // settingsPath: the backslash-joined path of velmora.ini.
    explicit frmOptions(const QString& settingsPath, QWidget* parent = nullptr);
    ~frmOptions() override;

    // Reads the file into the box; false, after a message, when it cannot be
    // read: the window must then not open, so that no save can replace a file
    // that was never shown.
    bool Form_Load();
    // Writes the box's text and closes (a text left as it was loaded writes
    // the file's own bytes back); at any failure the file stays as it
    // was, a message says so and the window stays open with the text.
    void cmdExitSave_Click();
    void cmdExitNoSave_Click();

    // The box's text as it is written: CR LF after every line.
    QString settingsText() const;
    void setSettingsText(const QString& text);

    QGroupBox* Frame1;
    QPlainTextEdit* txtVelmora;
    QPushButton* cmdExitNoSave;
    QPushButton* cmdExitSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_settingsPath;
    std::unique_ptr<EdgeLayout> m_layout;   // the text box takes the room the window gains
    QByteArray m_loaded;   // the file as the box was filled from it
};
