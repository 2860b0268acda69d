#pragma once
// The description sources (settings, spell and object files) read and
// indexed once and kept while they stay unchanged on disk.
#include "settings/profile.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class DescriptionCache : public QObject {
public:
    using QObject::QObject;

    // Starts a report: each file is looked at on disk again at its next use.
    void newReport() { ++m_report; }

    // What GetVar(file, section, key) gives at this moment.
    QString value(const QString& file, const QString& section, const QString& key);

private:
    struct Entry {
        quint64 checkedIn = 0;   // the report that last looked at the file
        qint64 size = -1;
        QDateTime modified;
        QDateTime statAt;        // when size and modified were taken
        std::optional<profile::SectionIndex> index;   // none: missing or unreadable
    };
    void refresh(const QString& file, Entry& entry) const;

    QHash<QString, Entry> m_files;
    quint64 m_report = 1;
};
