// The frame of the program: start-up, the main window and its message loop.
#pragma once

#include "winapi.h"

// Every buffer loaded from the string table holds this many characters.
#define STRING_BUFFER_SIZE 100

extern HINSTANCE appInstance;
extern char windowTitle[STRING_BUFFER_SIZE];
extern char windowClassName[STRING_BUFFER_SIZE];
// Loaded over zeros, so the double NUL the Save dialog needs after the last
// pattern is already there.
extern char saveFilter[STRING_BUFFER_SIZE];

extern "C" void WINAPI tintwellEntry(void);
int tintwellMain(HINSTANCE instance, int showState);
void registerMainClass(HINSTANCE instance);
int createMainWindow(HINSTANCE instance, int showState);
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
