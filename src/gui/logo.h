#pragma once
#include <QPixmap>

// The small logo of the main window and the about box, and the window icon.
QPixmap velmoraLogo();
