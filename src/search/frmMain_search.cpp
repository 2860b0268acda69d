// The content-search commands of the main window.
#include "app/frmMain.h"

#include <QComboBox>
#include <QLineEdit>

void frmMain::wireSearch()
{
    connect(searchText, &QLineEdit::textChanged, this, [this] { searchText_Change(); });
    connect(replaceText, &QLineEdit::textChanged, this, [this] { replaceText_Change(); });
    connect(cmbBusOpts, &QComboBox::activated, this, [this] { cmbBusOpts_Click(); });
}
