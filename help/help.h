// The help file and the About box.
#pragma once

#include "winapi.h"

void showHelp(HWND window);
void showAbout(HWND window);
INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Turns the program's path, of the given length, in a buffer of capacity
// characters, into the help file's path: whatever follows the last "." of
// the file's name becomes "chm", and a name without one gets ".chm"
// appended. The file's name is what follows the last "/"; a Windows module
// path has none, so there the last "." anywhere in the path is taken. A
// "." that begins a name after a "/" (a hidden file) starts no extension.
// Returns FALSE, leaving no usable path, when the result would not fit.
BOOL makeHelpPath(char* path, int length, int capacity);
