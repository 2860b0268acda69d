// The commands that read the character folder: listar, ver, leer.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "report/descriptions.h"
#include "report/filereport.h"
#include "profile/profilevalues.h"
#include "profile/markedtext.h"
#include "profile/profile.h"

namespace cli {

// Reports the message and hands back Failed, so a command can end with return c.fail(...).
int Context::fail(const QString& message) const
{
    out.message(message);
    return Failed;
}

QString readFailure(const QString& name)
{
    // lastFailure describes the most recent failure, so this call has to come straight after the
    // failed read.
    const platform::Failure why = platform::lastFailure();
    // A missing file has its own message; any other failure is described as it applies to a read.
    if (why == platform::Failure::Missing)
        return clitexts::fileMissing(name);
    return clitexts::fileUnreadable(name, files::failureReason(why, files::Action::Read));
}

int listFiles(const Context& c)
{
    // Each name the character pattern matches becomes one record with the single field archivo.
    for (const QString& name : platform::listMatching(c.settings.characterPattern()))
        c.out.record({{QStringLiteral("archivo"), name}});
    return Done;
}

int showReport(const Context& c)
{
    const QString& name = c.argument(0);
    // A name that is not a plain file name is refused before any path is built from it.
    if (!report::isPlainFileName(name))
        return c.fail(clitexts::notPlainName(name));
    // The cache of descriptions lasts for this one report.
    report::DescriptionCache descriptions;
    const settings::AppSettings& s = c.settings;
    const std::optional<report::FileReport> shown = report::fileReport(
        s.chrPath, name, report::descriptionFiles(s.settingsPath(), s.datPath, s.datExt), descriptions);
    if (!shown)
        return c.fail(readFailure(name));
    for (const report::Row& row : shown->rows)
        c.out.record({{QStringLiteral("variable"), row.text.toString()},
                      {QStringLiteral("valor"), row.value.toString()},
                      {QStringLiteral("descripcion"), row.description}});
    return Done;
}

int readValue(const Context& c)
{
    const QString& name = c.argument(0);
    const QString& section = c.argument(1);
    const QString& key = c.argument(2);
    if (!report::isPlainFileName(name))
        return c.fail(clitexts::notPlainName(name));
    QByteArray content;
    if (!profile::markedtext::readFile(platform::filePath(c.settings.chrPath, name), content))
        return c.fail(readFailure(name));
    // GetVar gives "" for a missing key as for an empty value: a script is told which.
    if (!profile::findValue(content, platform::cp1252::encode(section), platform::cp1252::encode(key))) {
        c.out.message(clitexts::keyMissing(name, section, key));
        return NothingMatched;
    }
    // File, section and key appear only in JSON (plain false), so the text line holds only the
    // value.
    c.out.record({{QStringLiteral("archivo"), name, false},
                  {QStringLiteral("seccion"), section, false},
                  {QStringLiteral("clave"), key, false},
                  {QStringLiteral("valor"), profile::GetVarIn(content, section, key)}});
    return Done;
}

}  // namespace cli
