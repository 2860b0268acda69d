// Side names: `.<of>.velmora-n-<r>` for new bytes, `.<of>.velmora-x<inode>-<r>`
// for the replacement in an exchange, `.<of>.velmora-d-<r>` for a file claimed
// for deletion; before roles were named, `.<of>.velmora-<r>` or `.velmora-<r>`.
#include "platform/sidefiles.h"

#include <QRandomGenerator>

namespace platform::detail {

namespace {

constexpr char kMark[] = ".velmora-";
constexpr qsizetype kMarkSize = qsizetype(sizeof(kMark)) - 1;
// NAME_MAX where the system says it; every common file system holds 255.
constexpr qsizetype kLongestName = 255;

bool isHex(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

char roleLetter(SideRole role)
{
    switch (role) {
    case SideRole::New:
        return 'n';
    case SideRole::Exchange:
        return 'x';
    case SideRole::Claim:
        return 'd';
    case SideRole::Unknown:
        break;
    }
    return 0;
}

}  // namespace

QByteArray randomHex()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray temporaryName(const QByteArray& name)
{
    return sideName(name, SideRole::New);
}

bool isTemporaryName(const QByteArray& name)
{
    return readSideName(name).has_value();
}

QByteArray sideName(const QByteArray& of, SideRole role, quint64 inode)
{
    QByteArray suffix = kMark + QByteArray(1, roleLetter(role));
    if (role == SideRole::Exchange)
        suffix += QByteArray::number(inode, 16);
    suffix += '-' + randomHex();
    const QByteArray beside = '.' + of + suffix;
    if (beside.size() <= kLongestName)
        return beside;
    // Without the name, a start could not put a claimed file back, nor tell
    // whose old bytes it holds: only new bytes go without it.
    return role == SideRole::New ? suffix : QByteArray();
}

std::optional<SideName> readSideName(const QByteArray& name)
{
    const qsizetype mark = name.lastIndexOf(kMark);
    if (mark < 0 || !(mark == 0 || (name.startsWith('.') && mark > 1)))
        return std::nullopt;
    SideName side;
    side.of = mark == 0 ? QByteArray() : name.mid(1, mark - 1);
    const QByteArrayView rest = QByteArrayView(name).sliced(mark + kMarkSize);
    if (isHex(rest))
        return side;   // Unknown
    const qsizetype dash = rest.indexOf('-');
    if (rest.size() < 3 || dash < 1 || !isHex(rest.sliced(dash + 1)))
        return std::nullopt;
    const QByteArrayView head = rest.first(dash);
    if (head == "n")
        side.role = SideRole::New;
    else if (head == "d")
        side.role = SideRole::Claim;
    else if (head.size() > 1 && head[0] == 'x' && isHex(head.sliced(1)))
        side = {SideRole::Exchange, side.of, head.sliced(1).toByteArray().toULongLong(nullptr, 16)};
    else
        return std::nullopt;
    return side;
}

}  // namespace platform::detail
