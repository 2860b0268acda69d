/*
 * Builds the test data and temporary folders shared by the tests. crlf, standardSettings and the
 * two marked encoders return byte buffers for test files. Fixture owns a QTemporaryDir and notes
 * the current folder when it is made; on destruction it makes that folder current again and
 * removes the whole tree. write makes missing parent folders and dates files an hour back unless
 * told JustNow, and standard lays out velmora.ini with the charfile and dat folders. FaultsCleared
 * clears the platform faults when it goes out of scope.
 */
#include "fixture.h"

#include "platform/faults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

QString serverSaverProgram()
{
    // VELMORA_TEST_SAVER must be a string literal given to the build, as QStringLiteral requires.
    return QStringLiteral(VELMORA_TEST_SAVER);
}

QByteArray crlf(std::initializer_list<QByteArray> lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

QByteArray standardSettings()
{
    // The empty entries become blank CR LF lines between the groups.
    QByteArray ini = crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr", "DATPath=\\dat\\", "DATExt=dat", "",
                           "[VELMORA_AT]", "AT1=Fuerza", "", "[VELMORA_SK]", "SK1=Magia", "SK2=Robar", ""});
    const char* sections[] = {"FLAGS", "ATRIBUTOS", "SKILLS", "CONTACTO", "INIT",
                              "STATS", "MUERTES", "INVENTORY", "REP", "HECHIZOS"};
    ini += "[CHRProto1]\r\n";
    for (const char* s : sections)
        ini += QByteArray(s) + "\r\n";
    ini += "[END]\r\n\r\n[CHRProto2]\r\n";
    for (const char* s : sections) {
        ini += "[" + QByteArray(s) + "]\r\n[TODO]\r\n";
        const QByteArray name(s);
        if (name == "STATS")
            ini += crlf({"ELV", "GLD", "EXP"});
        else if (name == "ATRIBUTOS")
            ini += crlf({"AT1", "AT2"});
        else if (name == "SKILLS")
            ini += crlf({"SK1", "SK2"});
        else
            ini += "Dummy\r\n";
        ini += "[END]\r\n";
    }
    return ini;
}

QByteArray utf8Marked(const QString& text)
{
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QByteArray utf16leMarked(const QString& text)
{
    QByteArray out = "\xFF\xFE";
    for (const QChar c : text) {
        // Each UTF-16 code unit goes low byte first: 'A' (0x0041) becomes 41 00.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

Fixture::Fixture() : m_currentBefore(QDir::currentPath()) {}

Fixture::~Fixture()
{
    // The folder is set back only when it changed, and a failure only warns.
    if (QDir::currentPath() != m_currentBefore && !QDir::setCurrent(m_currentBefore))
        qWarning("cannot make %s the current folder again", qPrintable(m_currentBefore));
    // Removed name by name in the system's own bytes: Qt's removal cannot
    // name a file whose name is not valid UTF-8 (a Windows-1252 name kept in
    // a run folder) and leaves it behind. Links are removed, never followed.
    std::error_code error;
    // The error_code overload reports through error instead of throwing from a destructor.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_dir.path()).toStdString()), error);
    if (error)
        qWarning("cannot remove the fixture folder %s: %s", qPrintable(m_dir.path()), error.message().c_str());
}

void Fixture::write(const QString& relative, const QByteArray& content, Saved saved) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    // Any open or short-write failure stops the whole test program.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write fixture file %s", qPrintable(target));
    // Written out first: bytes still buffered would date the file again.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    if (saved == Saved::HourAgo && (!f.flush() || !f.setFileTime(hourAgo, QFileDevice::FileModificationTime)))
        qFatal("cannot date fixture file %s", qPrintable(target));
}

QByteArray Fixture::read(const QString& relative) const
{
    QFile f(file(relative));
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Fixture::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

bool Fixture::makeReadOnly(const QString& relative) const
{
    // Only the three read bits are kept; every write bit is cleared.
    return QFile::setPermissions(file(relative), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

void Fixture::standard(std::initializer_list<std::pair<QString, QByteArray>> characters) const
{
    // The settings file is written first, then the folders, then each character file under
    // charfile, dated an hour back.
    write(QStringLiteral("velmora.ini"), standardSettings());
    QDir(path()).mkpath(QStringLiteral("charfile"));
    QDir(path()).mkpath(QStringLiteral("dat"));
    for (const auto& [name, content] : characters)
        write(QStringLiteral("charfile/") + name, content);
}

FaultsCleared::~FaultsCleared()
{
    platform::faults::clear();
}
