// Help opens the compiled help file beside the executable.
#include "app/app.h"
#include "help/help.h"

// Loaded on the first request and kept; a failed load is not tried again,
// and every later request shows nothing, as the first did.
static HTMLHELPPROCA htmlHelp;
static BOOL htmlHelpTried;

// Only from the system folder, by its full path: a library of the same
// name planted beside the program or in the current folder is never used.
static void loadHtmlHelp(void)
{
    static const char libraryName[] = "\\hhctrl.ocx";
    char libraryPath[MAX_PATH];

    htmlHelpTried = TRUE;
    UINT length = GetSystemDirectoryA(libraryPath, MAX_PATH);
    if (length == 0 || length + sizeof(libraryName) > MAX_PATH)
        return;
    for (UINT i = 0; i < sizeof(libraryName); i++)
        libraryPath[length + i] = libraryName[i];

    HMODULE library = LoadLibraryA(libraryPath);
    if (library != NULL)
        htmlHelp = (HTMLHELPPROCA)(void*)GetProcAddress(library, "HtmlHelpA");
}

void showHelp(HWND window)
{
    char helpPath[MAX_PATH];
    DWORD length = GetModuleFileNameA(appInstance, helpPath, MAX_PATH);
    if (length == 0 || !makeHelpPath(helpPath, (int)length, MAX_PATH))
        return;

    if (!htmlHelpTried)
        loadHtmlHelp();
    // HTML Help alone decides what shows when the file is missing.
    if (htmlHelp != NULL)
        htmlHelp(window, helpPath, HH_DISPLAY_TOPIC, 0);
}
