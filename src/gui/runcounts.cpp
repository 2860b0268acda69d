/*
 * Builds the counts line under the results from a RunCounts: one sentence chosen by what the
 * command counted, then, if a run folder was made, its name under the text and its whole path
 * under the tooltip.
 */
#include "runcounts.h"

#include "namelists.h"
#include "windowtexts.h"
#include "platform/fsys.h"

#include <QFileInfo>

namespace {

QString countsText(const RunCounts& c)
{
    switch (c.of) {
    case RunCounts::Of::Nothing:
        break;
    case RunCounts::Of::Matches:
        return windowtexts::countsMatched(c.matched, c.lookedAt);
    case RunCounts::Of::Changes:
        return windowtexts::countsChanged(c.matched, c.lookedAt, c.acted);
    case RunCounts::Of::Deletions:
        return windowtexts::countsDeleted(c.matched, c.lookedAt, c.acted);
    case RunCounts::Of::SelectedDeletions:
        // Selected deletions pass no matched count, only files acted on and files looked at.
        return windowtexts::countsSelectedDeleted(c.acted, c.lookedAt);
    }
    return {};
}

}  // namespace

void showCounts(ResultListView* results, const RunCounts& counts)
{
    QString text = countsText(counts);
    QString tip = text;
    if (!counts.runFolder.isEmpty()) {
        const QString folder = platform::nativePath(counts.runFolder);
        // The text gets only the folder's last name; the tooltip gets the whole native path.
        text += u'\n' + windowtexts::countsKeptIn(QFileInfo(folder).fileName());
        tip += u'\n' + windowtexts::countsKeptInWhole(folder);
    }
    results->setCounts(text, tip);
}
