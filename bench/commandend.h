#pragma once
// The window's long commands go on a worker: a bench that clicks one waits
// here, handling the window's events, until it is over.
class frmMain;

void waitForCommand(const frmMain& w);
