// The blocking notice shown before the program ends on a fatal error.
#pragma once

// True when a person can be expected to answer a notice: a display is there
// and neither a test run nor CI asked for silence. The arguments are the
// values of CI, ZORVATH_NO_DIALOG and DISPLAY (null when unset).
bool FatalNoticeWanted(const char* ci, const char* noDialog, const char* display);

// Shows message in a window titled "Error" and waits until it is closed,
// when FatalNoticeWanted says so for the current environment and the X
// message tool is installed. Otherwise returns at once. Never runs a shell.
void ShowFatalNotice(const char* message);
