// The enabling rules of the search frame and the default button they choose.
#include "frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Enables btnSearch and makes it the default before the empty check, so btnSearch stays the
// default even when empty search text disables it again.
void frmMain::searchText_Change()
{
    btnSearch->setEnabled(true);
    defaultButton.setDefault(btnSearch);
    if (searchText->text().isEmpty())
        btnSearch->setEnabled(false);
}

// With search text present, forces option 0 and runs its rule, which re-enables the replace box.
void frmMain::replaceText_Change()
{
    if (searchText->text().isEmpty())
        return;
    btnSerRep->setEnabled(true);
    defaultButton.setDefault(btnSerRep);
    cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();
}

void frmMain::cmbBusOpts_Click()
{
    // Option 1 needs no replacement text.
    if (cmbBusOpts->currentIndex() == 1) {
        btnSerRep->setEnabled(true);
        replaceText->setEnabled(false);
        return;
    }
    if (replaceText->text().isEmpty())
        btnSerRep->setEnabled(false);
    replaceText->setEnabled(true);
}
