#pragma once
// The keys velmora.ini lists for a section, the all-keys entry first; `ok`
// false where the list could not be read whole. The file is read from the
// current folder, the program's once start-up has set it.
#include <QString>
#include <QStringList>

QStringList keyList(const QString& section, bool* ok = nullptr);
