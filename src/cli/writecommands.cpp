// The command that writes one value: escribir.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "report/charfile.h"
#include "runs/singleedit.h"

#include <QFileInfo>

#include <optional>

namespace cli {
namespace {

// What is wrong with a text to be written, said before anything is: the
// write itself would only tell that one of the three was.
std::optional<QString> unwritable(const QString& text, clitexts::Written what)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return clitexts::lineBreakIn(what);
    for (const char32_t character : text.toUcs4()) {
        bool ok = true;
        platform::cp1252::encode(QString::fromUcs4(&character, 1), &ok);
        if (!ok)
            return clitexts::noWindows1252Form(what, character);
    }
    return std::nullopt;
}

}  // namespace

int writeValue(const Context& c)
{
    const QString& name = c.argument(0);
    const QString& section = c.argument(1);
    const QString& key = c.argument(2);
    const QString& value = c.argument(3);
    if (!report::isPlainFileName(name))
        return c.fail(clitexts::notPlainName(name));
    using clitexts::Written;
    for (const auto& [text, what] : {std::pair{section, Written::Section}, {key, Written::Key}, {value, Written::Value}})
        if (const std::optional<QString> wrong = unwritable(text, what))
            return c.fail(*wrong);
    // The old bytes are kept for restaurar, in the day's folder of single edits.
    const runs::SingleEdit edit =
        runs::writeSingleValue(c.settings.folder, c.settings.keepRuns, {c.settings.chrPath, name, section, key, value});
    if (!edit.written) {
        if (edit.why == profile::WriteFailure::KeyMissing)
            return c.fail(clitexts::keyMissing(name, section, key));
        if (edit.why == profile::WriteFailure::File && edit.failure == platform::Failure::Missing)
            return c.fail(clitexts::fileMissing(name));
        return c.fail(clitexts::notWritten(files::failureLine(name, edit.reason)));
    }
    c.out.record({{QStringLiteral("archivo"), name},
                  {QStringLiteral("seccion"), section, false},
                  {QStringLiteral("clave"), key, false},
                  {QStringLiteral("valor"), value, false},
                  {QStringLiteral("linea"), QString::number(edit.line + 1), true, Field::Number}});
    if (!edit.noted)
        return c.fail(clitexts::writtenNotNoted(files::failureLine(name, edit.reason)));
    if (!edit.keptIn.isEmpty())
        c.out.message(clitexts::editKeptIn(platform::nativePath(edit.keptIn), QFileInfo(platform::nativePath(edit.keptIn)).fileName()));
    return Done;
}

}  // namespace cli
