/*
 * Builds deterministic character-file text and a matching settings file, and writes them under an
 * application folder for the benchmarks. characterFile assembles each section through line() with
 * values from mix(), so one index always yields the same bytes. generateCharacterFolder writes the
 * numbered files, skips any that already hold those bytes, and backdates the rest. kStatsKeys
 * feeds the files' STATS section, statsKeys and benchSettings alike, so the settings name exactly
 * the keys the files carry.
 */
#include "generate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Twenty keys in file order; characterFile, statsKeys and benchSettings all walk this one array,
// so adding or reordering a key changes all three together.
const char* const kStatsKeys[] = {"GLD", "BANCO", "MaxHP", "MinHP", "MaxSTA", "MinSTA", "MaxMAN",
                                  "MinMAN", "MaxHIT", "MinHIT", "MaxHAM", "MinHAM", "MaxAGU", "MinAGU",
                                  "SkillPtsLibres", "EXP", "ELV", "ELU", "Uptime", "Puntos"};

// Every line ends in CR LF, as the files do; key "AT1" with value 9 gives "AT1=9\r\n".
void line(QByteArray& out, const QByteArray& key, qint64 value)
{
    out += key + '=' + QByteArray::number(value) + "\r\n";
}

// A small deterministic mix so values differ between files.
qint64 mix(int index, int salt, int modulo)
{
    // Different salts give unrelated values for the same index, so each key of one file draws its
    // own number.
    quint32 x = quint32(index) * 2654435761u ^ quint32(salt) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The result lies in [0, modulo); modulo must be positive, since zero would divide by zero.
    return qint64(x % quint32(modulo));
}

}  // namespace

QByteArray characterFile(int index)
{
    QByteArray out;
    out.reserve(4200);
    out += "[FLAGS]\r\n";
    // All nine flags use salt 1, so within one file they are either all 1 or all 0.
    for (const char* k : {"Muerto", "Escondido", "Hambre", "Sed", "Desnudo", "Envenenado", "Navegando", "Paralizado", "Ban"})
        line(out, k, mix(index, 1, 20) == 0 ? 1 : 0);
    out += "\r\n[ATRIBUTOS]\r\n";
    for (int i = 1; i <= 5; ++i)
        line(out, "AT" + QByteArray::number(i), 6 + mix(index, 10 + i, 16));
    out += "\r\n[SKILLS]\r\n";
    // Skills range from 0 to 100.
    for (int i = 1; i <= 22; ++i)
        line(out, "SK" + QByteArray::number(i), mix(index, 20 + i, 101));
    out += "\r\n[CONTACTO]\r\nEmail=jugador" + QByteArray::number(index) + "@example.com\r\n";
    // The accented letters are single bytes, not UTF-8; the literal is split after \xF1 because a
    // hex escape would otherwise swallow the following "a" as another hex digit.
    out += "\r\n[INIT]\r\nGenero=Mujer\r\nRaza=Elfo Oscuro\r\nHogar=Ullathorpe\r\nClase=Palad\xEDn\r\n"
           "Desc=Se\xF1or de las monta\xF1" "as, guardi\xE1n del acantilado y de los r\xEDos del norte\r\n"
           "Heading=3\r\nHead=12\r\nBody=21\r\nArma=2\r\nEscudo=2\r\nCasco=2\r\nLastIP=127.0.0.1\r\nPosition=1-50-50\r\n";
    out += "\r\n[STATS]\r\n";
    // Salts 50 to 69, one for each of the 20 STATS keys in turn.
    int salt = 50;
    for (const char* k : kStatsKeys)
        line(out, k, mix(index, salt++, k == QByteArrayView("ELV") ? 50 : 100000));
    out += "\r\n[MUERTES]\r\n";
    line(out, "UserMuertes", mix(index, 80, 300));
    line(out, "CrimMuertes", mix(index, 81, 300));
    line(out, "NpcsMuertes", mix(index, 82, 5000));
    out += "\r\n[INVENTORY]\r\nCantidadItems=20\r\n";
    for (int i = 1; i <= 20; ++i)
        out += "Obj" + QByteArray::number(i) + '=' + QByteArray::number(1 + mix(index, 90 + i, 300)) + '-'
               + QByteArray::number(1 + mix(index, 120 + i, 999)) + "-0\r\n";
    out += "WeaponEqpObjIndex=57\r\nWeaponEqpSlot=1\r\nArmourEqpObjIndex=120\r\nArmourEqpSlot=2\r\n";
    out += "\r\n[REP]\r\n";
    for (const char* k : {"Asesino", "Bandido", "Burguesia", "Ladrones", "Nobles", "Plebe", "Promedio"})
        line(out, k, mix(index, 150 + int(out.size() % 7), 100000) - 20000);
    out += "\r\n[HECHIZOS]\r\n";
    for (int i = 1; i <= 35; ++i)
        line(out, "H" + QByteArray::number(i), mix(index, 200 + i, 41));
    // Pad to the size of a well-used character file with a few long note
    // lines, so that the file keeps about 150 lines.
    out += "\r\n[EXTRA]\r\n";
    // Each note line is more than 224 bytes, so the text can end up to one line past 3800; the
    // 4200 reserved above covers that.
    for (int i = 0; out.size() < 3800; ++i)
        out += "Nota" + QByteArray::number(i) + '=' + QByteArray::number(mix(index, 300 + i, 1000000))
               + QByteArray(" registro del GM sin novedad").repeated(8) + "\r\n";
    return out;
}

void generateCharacterFolder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // One day before now, so every written file lies well outside any recent-change window.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 1; i <= count; ++i) {
        // Numbers are zero-padded to six digits: index 42 gives Char000042.chr; beyond 999999 the
        // names simply grow wider.
        QFile f(folder + QStringLiteral("/Char%1.chr").arg(i, 6, 10, QLatin1Char('0')));
        const QByteArray content = characterFile(i);
        // A folder kept from an earlier run (--work) is only written where it differs.
        if (f.open(QIODevice::ReadOnly) && f.readAll() == content)
            continue;
        // The read handle must be closed before the same QFile is reopened for writing.
        f.close();
        // Saved long ago, as most of a server's files: none in the quiet period.
        if (f.open(QIODevice::WriteOnly) && f.write(content) > 0 && f.flush())
            f.setFileTime(longAgo, QFileDevice::FileModificationTime);
    }
}

QStringList statsKeys()
{
    QStringList keys;
    for (const char* k : kStatsKeys)
        keys.append(QString::fromLatin1(k));
    return keys;
}

QByteArray benchSettings()
{
    // CHRPath and DATPath are later appended to the application folder, which is why they start
    // and end with a backslash.
    QByteArray ini = "[VELMORA_INIT]\r\nCHRPath=\\charfile\\\r\nCHRExt=chr\r\nDATPath=\\dat\\\r\nDATExt=dat\r\n\r\n"
                     "[CHRProto1]\r\nSTATS\r\nFLAGS\r\n[END]\r\n\r\n[CHRProto2]\r\n[STATS]\r\n[TODO]\r\n";
    for (const char* k : kStatsKeys)
        ini += QByteArray(k) + "\r\n";
    // The FLAGS group lists only Muerto and Ban of the nine flags.
    ini += "[END]\r\n[FLAGS]\r\n[TODO]\r\nMuerto\r\nBan\r\n[END]\r\n";
    return ini;
}

void generateAppFolder(const QString& appFolder, int count)
{
    // The dat folder is created empty; mkpath also creates appFolder itself.
    QDir().mkpath(appFolder + QStringLiteral("/dat"));
    QFile ini(appFolder + QStringLiteral("/velmora.ini"));
    // Unlike the character files, the settings file is rewritten on every call; if it cannot be
    // opened, the call silently skips it.
    if (ini.open(QIODevice::WriteOnly))
        ini.write(benchSettings());
    generateCharacterFolder(appFolder + QStringLiteral("/charfile"), count);
}
