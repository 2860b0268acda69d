#pragma once
// How the main window's parts take the room it gains (edgelayout.h): the
// report half of the width, the file list and the results a quarter each,
// and all of the height. What sits beside a list moves with it; what sits
// below the lists keeps its distance from the bottom edge.
#include "edgelayout.h"

namespace windowcolumns {

constexpr double kFiles = 0.25;
constexpr double kReport = 0.5;
constexpr double kResults = 0.25;

constexpr EdgeLayout::Share top{};
constexpr EdgeLayout::Share tall{0, 1};
constexpr EdgeLayout::Share bottom{1, 0};
constexpr EdgeLayout::Share fileColumn{0, kFiles};
constexpr EdgeLayout::Share besideFiles{kFiles, 0};
constexpr EdgeLayout::Share reportColumn{kFiles, kReport};
constexpr EdgeLayout::Share besideReport{kFiles + kReport, 0};
constexpr EdgeLayout::Share resultsColumn{kFiles + kReport, kResults};
constexpr EdgeLayout::Share rightEdge{1, 0};

}  // namespace windowcolumns
