// The Windows build's view of the API: the system's own headers, plus the
// HTML Help entry point, which the program loads at run time rather than
// linking the HTML Help import library.
#pragma once

#include <windows.h>
#include <commdlg.h>

#ifndef HH_DISPLAY_TOPIC
#define HH_DISPLAY_TOPIC 0x0000
#endif

// HtmlHelpA as GetProcAddress hands it out.
typedef HWND(WINAPI* HTMLHELPPROCA)(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);

// SetThreadDpiAwarenessContext (Windows 10 1607 and later) as GetProcAddress
// hands it out: the program looks it up rather than import it.
typedef DPI_AWARENESS_CONTEXT(WINAPI* SETTHREADDPIAWARENESSCONTEXTPROC)(DPI_AWARENESS_CONTEXT dpiContext);
