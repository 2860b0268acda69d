/*
 * Finds the main window's controls and panes by object name or type, and stops the program with
 * qFatal when one is missing or of another type. A test that gets a WindowControls or a pane
 * reference can therefore use it without null checks. controls() fills each WindowControls field
 * through a macro that passes the field and its name as a string, and the field's type picks the
 * single-control or the array lookup.
 */
#include "windowcontrols.h"

#include "namelists.h"
#include "reportview.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

template <typename T>
void find(const QWidget& window, T*& control, const char* name)
{
    // findChild searches every descendant, not only direct children, so controls nested inside
    // panes are found.
    control = window.findChild<T*>(QLatin1String(name));
    if (!control)
        qFatal("The window has no control %s of its type", name);
}

// A control array: its members share the name, in the order they were made.
template <typename T, std::size_t N>
void find(const QWidget& window, std::array<T*, N>& controls, const char* name)
{
    const QList<T*> found = window.findChildren<T*>(QLatin1String(name));
    // The count must match exactly; this also keeps the copy below within the array's bounds.
    if (found.size() != qsizetype(N))
        qFatal("The window has %d controls %s, not %d", int(found.size()), name, int(N));
    std::copy(found.begin(), found.end(), controls.begin());
}

template <typename Pane>
Pane& pane(const QWidget& window)
{
    // An empty name matches any object name, and only direct children count, so a pane nested
    // deeper is not accepted.
    auto* found = window.findChild<Pane*>(QString(), Qt::FindDirectChildrenOnly);
    if (!found)
        qFatal("The window has no %s", Pane::staticMetaObject.className());
    return *found;
}

}  // namespace

SearchPane& searchPane(const QWidget& window)
{
    return pane<SearchPane>(window);
}

FilesPane& filesPane(const QWidget& window)
{
    return pane<FilesPane>(window);
}

ReportPane& reportPane(const QWidget& window)
{
    return pane<ReportPane>(window);
}

ProgramPane& programPane(const QWidget& window)
{
    return pane<ProgramPane>(window);
}

RunUndo& runUndo(const QWidget& window)
{
    return pane<RunUndo>(window);
}

WindowControls controls(const QWidget& window)
{
    WindowControls c;
// #name makes the object name searched for the same as the field name; std::array fields such as
// cmdBookmark (10) and Line (4) go to the array lookup.
#define VELMORA_FIND(name) find(window, c.name, #name)
    VELMORA_FIND(lblFileName);
    VELMORA_FIND(lvwFiles);
    VELMORA_FIND(FileReport);
    VELMORA_FIND(cmdBookmark);
    VELMORA_FIND(lblRes);
    VELMORA_FIND(ResFiles);
    VELMORA_FIND(cmdFileBus);
    VELMORA_FIND(cmdBusDel);
    VELMORA_FIND(cmdDelSel);
    VELMORA_FIND(txtFileBus);
    VELMORA_FIND(txtApp);
    VELMORA_FIND(txtKey);
    VELMORA_FIND(txtVal);
    VELMORA_FIND(btnGuardar);
    VELMORA_FIND(txtNewFile);
    VELMORA_FIND(cmdAddToRes);
    VELMORA_FIND(Frame1);
    VELMORA_FIND(Section);
    VELMORA_FIND(Key);
    VELMORA_FIND(lblABus);
    VELMORA_FIND(lblARemp);
    VELMORA_FIND(searchText);
    VELMORA_FIND(replaceText);
    VELMORA_FIND(btnSearch);
    VELMORA_FIND(btnSerRep);
    VELMORA_FIND(cmbBusOpts);
    VELMORA_FIND(cmdOpcion);
    VELMORA_FIND(btnAbout);
    VELMORA_FIND(btnQuit);
    VELMORA_FIND(lblStatus);
    VELMORA_FIND(Command1);
    VELMORA_FIND(lblBrellix);
    VELMORA_FIND(lblDO);
    VELMORA_FIND(picQavren);
    VELMORA_FIND(Shape1);
    VELMORA_FIND(Line);
    VELMORA_FIND(tmrBrellix);
#undef VELMORA_FIND
    return c;
}
