#pragma once
// The description sources (settings, spell and object files) read and
// indexed once and kept while they stay unchanged on disk.
#include "report/charfile.h"
#include "profile/profile.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace report {

class DescriptionCache : public QObject {
public:
    using QObject::QObject;

    // Starts a report: each file is looked at on disk again at its next use.
    void newReport() { ++m_report; }

    // What GetVar(file, section, key) gives at this moment, for each query
    // (its source is not looked at), in their order.
    std::vector<QString> values(const QString& file, const std::vector<DescriptionQuery>& queries);
    QString value(const QString& file, const QString& section, const QString& key)
    {
        return values(file, {{Source::None, section, key}}).front();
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

    QHash<QString, Entry> m_files;
    quint64 m_report = 1;
};

}  // namespace report
