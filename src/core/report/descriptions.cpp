#include "report/descriptions.h"

#include "platform/cp1252.h"
#include "platform/filestamp.h"
#include "profile/profilevalues.h"
#include "profile/markedtext.h"

#include <QDateTime>

#include <utility>

namespace report {

namespace {
// A file whose time stamp is this close to the moment it was looked at may
// change again within the same stamp (coarse file system clocks, two-second
// FAT times): its content is compared instead of trusted.
constexpr qint64 kSettledNs = 3000LL * 1000 * 1000;
// Keys come from the character files, so their number has no bound of its own.
constexpr qsizetype kMaxRemembered = 100000;
}

std::vector<QString> DescriptionCache::values(const QString& file, const std::vector<DescriptionQuery>& queries)
{
    std::vector<QString> found(queries.size());
    Entry& entry = m_files[file];
    if (entry.checkedIn != m_report) {
        refresh(file, entry);
        entry.checkedIn = m_report;
    }
    if (!entry.index)
        return found;
    std::vector<size_t> missing;
    for (size_t i = 0; i < queries.size(); ++i) {
        const auto known = entry.values.constFind(std::make_pair(queries[i].section, queries[i].key));
        if (known != entry.values.cend())
            found[i] = *known;
        else
            missing.push_back(i);
    }
    if (missing.empty())
        return found;

    // The sections of all the values not yet known, found in one walk.
    std::vector<QByteArray> names;
    names.reserve(missing.size());
    for (size_t i : missing)
        names.push_back(platform::cp1252::encode(queries[i].section));
    const std::vector<QByteArray> sections = entry.index->sections(names);
    if (entry.values.size() + qsizetype(missing.size()) > kMaxRemembered)
        entry.values.clear();
    for (size_t m = 0; m < missing.size(); ++m) {
        const DescriptionQuery& q = queries[missing[m]];
        found[missing[m]] = profile::GetVarInSection(sections[m], names[m], platform::cp1252::encode(q.key));
        entry.values.insert(std::make_pair(q.section, q.key), found[missing[m]]);
    }
    return found;
}

void DescriptionCache::refresh(const QString& path, Entry& entry) const
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000 * 1000;
    const platform::FileStamp stamp = platform::stamp(path);
    if (!stamp.exists || stamp.isDir) {
        entry.index.reset();
        entry.values.clear();
        return;
    }
    const bool sameStamp = entry.index && stamp.size == entry.size && stamp.modifiedNs == entry.modifiedNs;
    if (sameStamp && entry.lookedAtNs - stamp.modifiedNs > kSettledNs)
        return;

    QByteArray content;
    if (!profile::markedtext::readFile(path, content)) {
        entry.index.reset();
        entry.values.clear();
        return;
    }
    entry.size = stamp.size;
    entry.modifiedNs = stamp.modifiedNs;
    entry.lookedAtNs = nowNs;
    if (entry.index && entry.index->content() == content)
        return;
    entry.index.emplace(std::move(content));
    entry.values.clear();
}

}  // namespace report
