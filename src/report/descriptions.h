#pragma once
// The description sources (settings, spell and object files) read and
// indexed once and kept while they stay unchanged on disk.
#include "report/charfile.h"
#include "settings/profile.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class DescriptionCache : public QObject {
    struct Entry;

public:
    using QObject::QObject;

    // Starts a report: each file is looked at on disk again at its next use.
    void newReport() { ++m_report; }

    // One file of the cache, looked at on disk once in the current report;
    // valid while the cache lives. A report resolves its few files once
    // instead of finding them again for every row.
    class File {
    public:
        File() = default;

    private:
        friend class DescriptionCache;
        explicit File(Entry* entry) : m_entry(entry) {}
        Entry* m_entry = nullptr;
    };
    File file(const QString& path);

    // What GetVar(file, section, key) gives at this moment, for each query
    // (its source is not looked at), in their order.
    std::vector<QString> values(File file, const std::vector<report::DescriptionQuery>& queries);
    QString value(const QString& file, const QString& section, const QString& key)
    {
        return values(this->file(file), {{report::Source::None, section, key}}).front();
    }

private:
    struct Entry {
        quint64 checkedIn = 0;   // the report that last looked at the file
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 lookedAtNs = 0;   // when size and modifiedNs were taken
        std::optional<profile::SectionIndex> index;   // none: missing or unreadable
        // Values already looked up in this index: a report asks for the same
        // few dozen again and again.
        QHash<std::pair<QString, QString>, QString> values;
    };
    void refresh(const QString& path, Entry& entry) const;

    std::map<QString, Entry> m_files;   // entries stay where they are as others are added
    quint64 m_report = 1;
};
