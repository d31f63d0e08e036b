// The process's entry point. It does the whole start-up itself: there is no
// language runtime underneath to parse a command line or pick a show state.
#include "app/app.h"

extern "C" void WINAPI tintwellEntry(void)
{
    // The command line is never looked at: the program takes no arguments.
    STARTUPINFOA startup;
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);

    int showState = SW_SHOWDEFAULT;
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        showState = startup.wShowWindow;

    ExitProcess((UINT)tintwellMain(GetModuleHandleA(NULL), showState));
}
