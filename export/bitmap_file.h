// Saving the capture area as a BMP file through the system's Save dialog.
#pragma once

#include "winapi.h"

// The path confirmed last; the next dialog proposes it again.
extern char saveFileName[MAX_PATH];

void saveArea(HWND window);
// Runs the Save dialog on fileName (MAX_PATH characters). Returns non-zero
// when the user confirmed a name; typePosition receives the 1-based entry
// of saveFilter chosen.
BOOL chooseSaveFile(HWND owner, char* fileName, int* typePosition);
// Writes a side x side bitmap at 24, 16 or 8 bits per pixel, converting it
// through dc, and reports its own failures in message boxes.
void writeBitmapFile(LPCSTR path, WORD bits, HDC dc, HBITMAP bitmap, int side);
