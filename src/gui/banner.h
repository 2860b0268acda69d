#pragma once
// The banner word of the main window, spelled out and then run as a ticker.
#include <QString>

// The frame after this caption. The caption is the animation's only state;
// a caption that is no frame of the banner stays as it is.
QString nextBannerCaption(const QString& caption);
