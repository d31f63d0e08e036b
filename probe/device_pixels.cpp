// The program is not aware of the display scale: at 125%, 150% or 200% the
// system shows its window enlarged and tells it logical coordinates (device
// pixels divided by the monitor's scale), while the screen's pixels are read
// at device coordinates. Only around its reads of the screen does the
// thread become aware of the scale, so that the pointer's place and the
// pixels read are the same pixels, on every monitor; its window, menus and
// dialogs stay as they are.
#include "probe/probe.h"

static SETTHREADDPIAWARENESSCONTEXTPROC setThreadDpiAwareness;

// Looked up rather than imported: only Windows 10 1607 and later have it,
// and before them the coordinates and the screen already agree or no
// switch would help. The lookup is a table search beside the screen read
// it goes with, and costs less code than keeping its answer.
DPI_AWARENESS_CONTEXT enterDevicePixels(void)
{
    setThreadDpiAwareness = (SETTHREADDPIAWARENESSCONTEXTPROC)(void*)GetProcAddress(
        GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext");
    if (setThreadDpiAwareness == NULL)
        return NULL;
    return setThreadDpiAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

void leaveDevicePixels(DPI_AWARENESS_CONTEXT previous)
{
    if (previous != NULL)
        setThreadDpiAwareness(previous);
}
