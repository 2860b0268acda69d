#include "report/descriptions.h"

#include "platform/fsys.h"
#include "settings/APIFunctions.h"

#include <QDateTime>

#include <utility>

namespace {
// A file whose time stamp is this close to the moment it was looked at may
// change again within the same stamp (coarse file system clocks, two-second
// FAT times): its content is compared instead of trusted.
constexpr qint64 kSettledNs = 3000LL * 1000 * 1000;
// Keys come from the character files, so their number has no bound of its own.
constexpr qsizetype kMaxRemembered = 100000;
}

DescriptionCache::File DescriptionCache::file(const QString& path)
{
    auto [at, added] = m_files.try_emplace(path);
    Entry& entry = at->second;
    if (entry.checkedIn != m_report) {
        refresh(path, entry);
        entry.checkedIn = m_report;
    }
    return File(&entry);
}

QString DescriptionCache::value(File file, const QString& section, const QString& key)
{
    Entry* entry = file.m_entry;
    if (!entry || !entry->index)
        return {};
    auto query = std::make_pair(section, key);
    if (const auto known = entry->values.constFind(query); known != entry->values.cend())
        return *known;
    if (entry->values.size() >= kMaxRemembered)
        entry->values.clear();
    const QString found = GetVar(*entry->index, section, key);
    entry->values.insert(std::move(query), found);
    return found;
}

void DescriptionCache::refresh(const QString& path, Entry& entry) const
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000 * 1000;
    const fsys::FileStamp stamp = fsys::stamp(path);
    if (!stamp.exists || stamp.isDir) {
        entry.index.reset();
        entry.values.clear();
        return;
    }
    const bool sameStamp = entry.index && stamp.size == entry.size && stamp.modifiedNs == entry.modifiedNs;
    if (sameStamp && entry.lookedAtNs - stamp.modifiedNs > kSettledNs)
        return;

    QByteArray content;
    if (!fsys::readFile(path, content)) {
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
