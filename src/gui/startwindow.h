#pragma once
// The window program's start, once its display is open: the folder it works
// in (named, or as serverfolder.h finds it), the account it acts as when
// started as root, the instance claim, and the main window's own start-up.
#include <QString>
#include <QStringList>

#include <memory>

class frmMain;

// The started window; null when the program ends, with `exitCode`.
std::unique_ptr<frmMain> startWindow(const QStringList& arguments, const QString& programFolder, int& exitCode);
