// The character files of a folder, by a pattern, in the order they are listed in.
#include "platform/listing.h"

#include "platform/osfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <filesystem>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace platform {

#ifdef _WIN32

void detail::forEachFileName(const QString& folder, const std::function<void(QString&& name)>& found)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(osPath(folder)), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            found(QString::fromStdWString(it->path().filename().wstring()));
    }
}

#else

void detail::forEachFileName(const QString& folder, const std::function<void(QString&& name)>& found)
{
    DIR* dir = ::opendir(osPath(folder).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // The entry's own type spares a look at the file; a link, or a file
        // system that does not tell, is looked at for what it leads to.
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            file = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (file)
            found(fromOsName(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)))));
    }
    ::closedir(dir);
}

#endif

// Greedy with one way back, to just after the last "*": a mask of many stars
// from a hand-edited extension costs mask times name steps, never an
// exponential search.
static bool wildcardMatch(QStringView mask, QStringView name)
{
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

bool maskMatches(const QString& mask, const QString& name)
{
    if (wildcardMatch(mask, name))
        return true;
    // Windows reads a final "." as "no extension".
    if (mask.endsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('.')))
        return wildcardMatch(QStringView(mask).chopped(1), name);
    return false;
}

// Bytes that sort as the name's case-folded text sorts, as UTF-8, whose
// byte order is the order of the characters.
static std::string sortKey(const QString& name)
{
    return name.toCaseFolded().toStdString();
}

// Case-blind name order, ties by the name itself. ASCII letters, nearly all
// there are, fold to their lower case; from the first other character on,
// the two names' folded texts are compared.
static bool sortsBefore(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80) {
            const int c = sortKey(a).compare(sortKey(b));
            return c != 0 ? c < 0 : a < b;
        }
        const char16_t lx = x >= u'A' && x <= u'Z' ? x + (u'a' - u'A') : x;
        const char16_t ly = y >= u'A' && y <= u'Z' ? y + (u'a' - u'A') : y;
        if (lx != ly)
            return lx < ly;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

namespace {

// A name's place in the sort: the first bytes of its key, held beside the
// others, and where the name is. A million names are compared some twenty
// million times: the heads settle nearly every comparison without a look at
// the names, and take 20 bytes a name where whole keys took 40.
struct SortHead {
    std::array<char, 16> head{};   // the key's first bytes; a shorter key ends in zeros, as no name holds one
    quint32 name;

    SortHead(const QString& text, quint32 at) : name(at)
    {
        const qsizetype n = std::min(text.size(), qsizetype(head.size()));
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                const std::string key = sortKey(text);
                std::fill(head.begin(), head.end(), '\0');
                std::copy_n(key.begin(), std::min(key.size(), head.size()), head.begin());
                return;
            }
            head[size_t(i)] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
        }
    }
};

}  // namespace

void forEachMatching(const QString& pattern, const std::function<void(QString&& name)>& found)
{
    QString p = pattern;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QStringLiteral(".") : p.left(cut + 1);
    const QString mask = cut < 0 ? p : p.mid(cut + 1);

    // "*.chr" and the like, the common masks, are a test of the name's end.
    const QStringView tail = QStringView(mask).mid(1);
    const bool endOnly = mask.startsWith(QLatin1Char('*')) && !tail.contains(QLatin1Char('*'))
        && !tail.contains(QLatin1Char('?')) && !mask.endsWith(QLatin1Char('.'));
    detail::forEachFileName(folder, [&](QString&& name) {
        if (endOnly ? name.endsWith(tail, Qt::CaseInsensitive) : maskMatches(mask, name))
            found(std::move(name));
    });
}

std::vector<qsizetype> nameOrder(const QStringList& names)
{
    std::vector<SortHead> heads;
    heads.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        heads.emplace_back(names[i], quint32(i));
    std::sort(heads.begin(), heads.end(), [&](const SortHead& a, const SortHead& b) {
        const int c = std::memcmp(a.head.data(), b.head.data(), a.head.size());
        return c != 0 ? c < 0 : sortsBefore(names[a.name], names[b.name]);
    });
    std::vector<qsizetype> order;
    order.reserve(heads.size());
    for (const SortHead& head : heads)
        order.push_back(head.name);
    return order;
}

QStringList listMatching(const QString& pattern)
{
    QStringList found;
    forEachMatching(pattern, [&](QString&& name) { found.append(std::move(name)); });
    // Taken in order into a new list: put in place within the old one, the
    // moves jump about memory twice a name, and cost more than the list.
    QStringList names;
    names.reserve(found.size());
    for (const qsizetype at : nameOrder(found))
        names.append(std::move(found[at]));
    return names;
}

}  // namespace platform
