#include "report/descriptions.h"

#include "platform/fsys.h"
#include "settings/APIFunctions.h"

#include <QFileInfo>

#include <utility>

namespace {
// A file whose time stamp is this close to the moment it was looked at may
// change again within the same stamp (coarse file system clocks, two-second
// FAT times): its content is compared instead of trusted.
constexpr qint64 kSettledMs = 3000;
}

QString DescriptionCache::value(const QString& file, const QString& section, const QString& key)
{
    Entry& entry = m_files[file];
    if (entry.checkedIn != m_report) {
        refresh(file, entry);
        entry.checkedIn = m_report;
    }
    return entry.index ? GetVar(*entry.index, section, key) : QString();
}

void DescriptionCache::refresh(const QString& file, Entry& entry) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfo info(fsys::nativePath(file));
    if (!info.exists() || info.isDir()) {
        entry.index.reset();
        return;
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const bool sameStamp = entry.index && size == entry.size && modified == entry.modified;
    if (sameStamp && modified.msecsTo(entry.statAt) > kSettledMs)
        return;

    QByteArray content;
    if (!fsys::readFile(file, content)) {
        entry.index.reset();
        return;
    }
    entry.size = size;
    entry.modified = modified;
    entry.statAt = now;
    if (entry.index && entry.index->content() == content)
        return;
    entry.index.emplace(std::move(content));
}
