#include "banner.h"

#include <iterator>

namespace {

struct Frame {
    const char* current;
    const char* next;
};

// Built up letter by letter once, then the run from " R E L L I X R E L L I "
// to " X R E L L I X" repeats through the whole word.
constexpr Frame kFrames[] = {
    {"B", "B "},
    {"B ", "B R"},
    {"B R", "B R "},
    {"B R ", "B R E"},
    {"B R E", "B R E "},
    {"B R E ", "B R E L"},
    {"B R E L", "B R E L "},
    {"B R E L ", "B R E L L"},
    {"B R E L L", "B R E L L "},
    {"B R E L L ", "B R E L L I"},
    {"B R E L L I", "B R E L L I X"},
    {"B R E L L I X", " R E L L I X R E L L I "},
    {" R E L L I X R E L L I ", "R E L L I X R E L L I"},
    {"R E L L I X R E L L I", " E L L I X R E L L "},
    {" E L L I X R E L L ", "E L L I X R E L L"},
    {"E L L I X R E L L", " L L I X R E L "},
    {" L L I X R E L ", "L L I X R E L L"},
    {"L L I X R E L L", " L I X R E L L "},
    {" L I X R E L L ", "L I X R E L L I"},
    {"L I X R E L L I", " I X R E L L I "},
    {" I X R E L L I ", "I X R E L L I X"},
    {"I X R E L L I X", " X R E L L I X"},
    {" X R E L L I X", "B R E L L I X"},
};
static_assert(std::size(kFrames) == 23);

}  // namespace

QString nextBannerCaption(const QString& caption)
{
    for (const Frame& frame : kFrames)
        if (caption == QLatin1String(frame.current))
            return QLatin1String(frame.next);
    return caption;
}
