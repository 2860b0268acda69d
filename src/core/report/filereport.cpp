#include "report/filereport.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "report/descriptions.h"
#include "profile/markedtext.h"

namespace report {

DescriptionFiles descriptionFiles(const QString& settingsPath, const QString& datPath, const QString& datExt)
{
    return {settingsPath, datPath + QStringLiteral("Hechizos.") + datExt, datPath + QStringLiteral("OBJ.") + datExt};
}

std::optional<FileReport> fileReport(const QString& chrPath, const QString& name, const DescriptionFiles& files,
                                     DescriptionCache& descriptions)
{
    QByteArray content;
    if (!isPlainFileName(name) || !profile::markedtext::readFile(platform::filePath(chrPath, name), content))
        return std::nullopt;
    descriptions.newReport();
    FileReport report{platform::cp1252::decode(content), {}};
    report.rows = reportRows(report.text, [&](Source source, const std::vector<DescriptionQuery>& queries) {
        return descriptions.values(files.of(source), queries);
    });
    return report;
}

}  // namespace report
