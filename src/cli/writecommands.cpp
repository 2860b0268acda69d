// The command that writes one value: escribir.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "profile/APIFunctions.h"
#include "report/charfile.h"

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
        cp1252::encode(QString::fromUcs4(&character, 1), &ok);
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
    qsizetype line = -1;
    WriteFailure why = WriteFailure::None;
    if (!ReplaceVar(fsys::filePath(c.settings.chrPath, name), section, key, value, &line, &why)) {
        if (why == WriteFailure::KeyMissing)
            return c.fail(clitexts::keyMissing(name, section, key));
        if (why == WriteFailure::File && fsys::lastFailure() == fsys::Failure::Missing)
            return c.fail(clitexts::fileMissing(name));
        return c.fail(clitexts::notWritten(files::failureLine(name, files::writeFailureReason(why))));
    }
    c.out.record({{QStringLiteral("archivo"), name},
                  {QStringLiteral("seccion"), section, false},
                  {QStringLiteral("clave"), key, false},
                  {QStringLiteral("valor"), value, false},
                  {QStringLiteral("linea"), QString::number(line + 1), true, Field::Number}});
    return Done;
}

}  // namespace cli
