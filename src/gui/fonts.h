#pragma once
// The windows' fonts. Where the classic Windows fonts are missing, a
// condensed sans takes their place so captions fit the given layout.
#include <QFont>

QFont tahomaFont(qreal pointSize = 8.25);
QFont smallFont(qreal pointSize);
QFont msSansSerifFont();
