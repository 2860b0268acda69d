#pragma once
// The windows' fonts: the faces the layout was drawn for (Tahoma, MS Sans
// Serif, Small Fonts) first. Where the font configuration does not list
// them, the metric-compatible faces of Wine's font package are loaded from
// its folder; without those either, a condensed sans takes their place.
#include <QFont>

QFont tahomaFont(qreal pointSize = 8.25);
QFont smallFont(qreal pointSize);
QFont msSansSerifFont();

