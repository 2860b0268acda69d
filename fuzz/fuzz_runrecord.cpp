// run.txt's reader on arbitrary bytes, and its writer's round trip.
// Input: one byte (length of the name), the name, then the rest as a head
// value (the condition) and, read on its own, as a whole record.
#include "runs/runrecordtext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t nameLength = std::min<size_t>(data[0], size - 1);
    const QByteArray name(reinterpret_cast<const char*>(data + 1), qsizetype(nameLength));
    const QByteArray rest(reinterpret_cast<const char*>(data + 1 + nameLength), qsizetype(size - 1 - nameLength));

    // Any bytes read: no more file lines than CR LF pairs.
    const runs::RecordText any = runs::readRecord(rest);
    check(qsizetype(any.files.size()) <= rest.count("\r\n"));

    // Escaping: no TAB, CR or LF left, and read back byte for byte.
    const QByteArray text = runs::escaped(name);
    check(!text.contains('\t') && !text.contains('\r') && !text.contains('\n'));
    check(runs::unescaped(text) == std::optional<QByteArray>(name));

    // A record of one file with that name and the rest as its condition
    // reads back as one file of that very name, the condition whole.
    if (name.isEmpty())
        return 0;
    runs::FileLine line;
    line.name = name;
    line.action = runs::FileAction::Deleted;
    line.size = 1;
    line.time = QStringLiteral("2026-01-01 00:00:00 UTC");
    const QString condition = QString::fromUtf8(rest);
    const QByteArray record = runs::headLines({QStringLiteral("Eliminar"), {}, {}, condition, {}, {}})
        + runs::fileLine(line) + runs::endLines({}, runs::RecordResult::Finished);
    const runs::RecordText read = runs::readRecord(record);
    check(read.escaped);
    check(read.files.size() == 1);
    check(read.files.front().name == name);
    check(read.files.front().action == runs::FileAction::Deleted);
    check(read.condition == condition);
    check(read.hasResult && read.result == QStringLiteral("terminada"));
    return 0;
}
