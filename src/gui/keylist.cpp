/*
 * Reads velmora.ini into memory and asks the settings reader for the key list under the section.
 * The section name is encoded to cp1252 and each key is decoded from it.
 */
#include "keylist.h"

#include "platform/cp1252.h"
#include "profile/markedtext.h"
#include "settings/listblocks.h"

QStringList keyList(const QString& section, bool* ok)
{
    QByteArray text;
    settings::ListBlock keys;
    if (profile::markedtext::readFile(QStringLiteral("velmora.ini"), text))
        keys = settings::readKeyList(text, platform::cp1252::encode(section));
    if (ok)
        *ok = keys.ok;
    QStringList names;
    for (const QByteArray& name : keys.items)
        names.append(platform::cp1252::decode(name));
    return names;
}
