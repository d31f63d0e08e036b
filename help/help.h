// The help file and the About box.
#pragma once

#include "winapi.h"

void showHelp(HWND window);
void showAbout(HWND window);
INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Turns the program's path, of the given length, in a buffer of capacity
// characters, into the help file's path: the extension after the last "."
// anywhere in the path becomes "chm"; a path without any "." gets ".chm"
// appended. Returns FALSE, leaving no usable path, when the result would
// not fit.
BOOL makeHelpPath(char* path, int length, int capacity);
