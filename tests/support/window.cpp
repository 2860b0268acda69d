#include "window.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeWidget>

QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.append(list->topLevelItem(i)->text(0));
    return out;
}

QStringList rows(const FileListView* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->name(i));
    return out;
}

QStringList entries(const ResultListView* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->name(i));
    return out;
}

void selectRow(FileListView* list, int row)
{
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

AtYields::AtYields(std::function<QString()> read, std::function<void(const QString&)> onNew)
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, read = std::move(read), onNew = std::move(onNew)] {
        const QString text = read();
        if (!seen.isEmpty() && seen.last() == text)
            return;
        seen.append(text);
        if (onNew)
            onNew(text);
    });
    m_timer.start(0);
}

MessageCatcher::MessageCatcher() : m_saved(msgBoxHook())
{
    msgBoxHook() = [this](const QString& text) {
        messages.append(text);
        if (onMessage)
            onMessage(text);
    };
}

MessageCatcher::~MessageCatcher()
{
    msgBoxHook() = m_saved;
}

TerminateCatcher::TerminateCatcher() : m_saved(frmMain::terminateHook())
{
    frmMain::terminateHook() = [this](int code) { codes.append(code); };
}

TerminateCatcher::~TerminateCatcher()
{
    frmMain::terminateHook() = m_saved;
}

bool whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    bool appeared = false;
    QTimer timer;   // dies with this call when no modal loop ran it
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            appeared = true;
            inside(modal);
            if (QApplication::activeModalWidget() == modal)
                modal->close();
        }
    });
    timer.start(0);
    open();
    return appeared;
}
