/*
 * Shows velmora.ini as editable text in a modal dialog and writes it back whole. Form_Load reads
 * the raw file bytes into m_loaded and fills the box through settings::toEditor. Saving turns the
 * box back through settings::fromEditor and hands m_loaded to settings::saveText alongside the new
 * text. An EdgeLayout built from the starting size resizes the frame and text box with the window
 * and moves the two buttons.
 */
#include "frmOptions.h"

#include "controls.h"
#include "edgelayout.h"
#include "fonts.h"
#include "messagebox.h"
#include "twips.h"
#include "windowtexts.h"
#include "platform/readfile.h"
#include "settings/settingstext.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>

frmOptions::frmOptions(const QString& settingsPath, QWidget* parent)
    : QDialog(parent), m_settingsPath(settingsPath)
{
    setWindowTitle(windowtexts::optionsTitle());
    setModal(true);
    setFont(msSansSerifFont());
    // Today's size is the smallest; the window may grow and be maximised.
    const QSize base(twips(4725), twips(3270));
    setMinimumSize(base);
    resize(base);
    setSizeGripEnabled(true);

    // The caption is fixed text, whatever m_settingsPath names.
    Frame1 = new QGroupBox(QStringLiteral("velmora.ini"), this);
    Frame1->setGeometry(twipsRect(60, 60, 4575, 2715));
    txtVelmora = new QPlainTextEdit(Frame1);
    txtVelmora->setGeometry(twipsRect(120, 300, 4335, 2295));
    txtVelmora->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtVelmora->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtVelmora->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-pitch system font gives every character the same width, so the file's columns line
    // up.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(8.25);
    txtVelmora->setFont(fixed);
    // Routes the box's key presses through eventFilter before the box handles them.
    txtVelmora->installEventFilter(this);

    cmdExitNoSave = button(this, windowtexts::exitWithoutSavingCaption(), {}, twipsRect(1620, 2880, 1395, 315));
    cmdExitSave = button(this, windowtexts::exitAndSaveCaption(), {}, twipsRect(3120, 2880, 1455, 315));
    m_layout = std::make_unique<EdgeLayout>(base);
    // The frame and box get the all share on both axes and the buttons the edge share.
    const EdgeLayout::Share all{0, 1};
    const EdgeLayout::Share edge{1, 0};
    m_layout->add(Frame1, all, all);
    m_layout->add(txtVelmora, all, all);
    m_layout->add(cmdExitNoSave, edge, edge);
    m_layout->add(cmdExitSave, edge, edge);
    connect(cmdExitNoSave, &QPushButton::clicked, this, [this] { cmdExitNoSave_Click(); });
    connect(cmdExitSave, &QPushButton::clicked, this, [this] { cmdExitSave_Click(); });
}

frmOptions::~frmOptions() = default;

void frmOptions::resizeEvent(QResizeEvent* event)
{
    // The constructor calls resize(base) before m_layout is created, so the layout may not exist
    // yet.
    QDialog::resizeEvent(event);
    if (m_layout)
        m_layout->apply(event->size());
}

bool frmOptions::Form_Load()
{
    // The message goes to the parent because this dialog is not shown yet.
    if (!platform::readFile(m_settingsPath, m_loaded)) {
        MsgBox(parentWidget(), windowtexts::settingsNotRead());
        return false;
    }
    setSettingsText(settings::loadText(m_loaded));
    return true;
}

void frmOptions::cmdExitSave_Click()
{
    // accept and reject let the caller tell a save apart from leaving without saving.
    switch (settings::saveText(m_settingsPath, settingsText(), m_loaded)) {
    case settings::SaveResult::Saved:
        accept();
        return;
    case settings::SaveResult::Unencodable:
        MsgBox(this, windowtexts::settingsUnencodable());
        return;
    case settings::SaveResult::WriteFailed:
        MsgBox(this, windowtexts::settingsNotSaved());
        return;
    }
}

void frmOptions::cmdExitNoSave_Click()
{
    reject();
}

QString frmOptions::settingsText() const
{
    // toRawText keeps Qt's paragraph separators rather than newlines, leaving the conversion to
    // line ends to settings::fromEditor.
    return settings::fromEditor(txtVelmora->document()->toRawText());
}

void frmOptions::setSettingsText(const QString& text)
{
    txtVelmora->setPlainText(settings::toEditor(text));
}

// Shift+Enter would put a line break inside the line, which is written as a
// lone LF; every line end typed in the box is to be written as CR LF.
bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtVelmora && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            // The copy keeps the key and its text and drops only Shift, so the box handles it as a
            // plain Enter and starts a new paragraph. Returning true discards the original event.
            QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier, key->text());
            QCoreApplication::sendEvent(txtVelmora, &plain);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
