#pragma once

// The developer access code is a setting, never a literal in the sources:
// the build option ZORVATH_DEV_ACCESS_CODE, or the environment variable
// ZORVATH_DEV_CODE at run time (which wins). Anything but exactly ten
// characters disables developer mode altogether.
const char* DeveloperAccessCode();

// True only for exactly one argument whose first ten characters equal the
// ten-character code.
bool IsDeveloperCommandLine(int argc, char** argv, const char* code);
