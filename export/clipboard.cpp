// Each copy replaces the whole clipboard with exactly one format. What the
// clipboard takes is its own from then on; what it refuses is freed here,
// so a clipboard held open by another program loses nothing and leaks
// nothing.
#include "export/clipboard.h"
#include "probe/probe.h"

// Seven characters and the NUL: enough for "#RRGGBB", and typed text is
// cut to its first seven.
#define FIELD_TEXT_BLOCK 8

static void placeOnClipboard(HWND window, UINT format, HANDLE data)
{
    if (OpenClipboard(window)) {
        EmptyClipboard();
        if (SetClipboardData(format, data) != NULL)
            data = NULL;
        CloseClipboard();
    }
    if (data == NULL)
        return;
    if (format == CF_BITMAP)
        DeleteObject((HGDIOBJ)data);
    else
        GlobalFree((HGLOBAL)data);
}

void copyFieldText(HWND window, HWND field)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FIELD_TEXT_BLOCK);
    char* text = (char*)GlobalLock(block);
    if (text != NULL) {
        GetWindowTextA(field, text, FIELD_TEXT_BLOCK);
        GlobalUnlock(block);
    }
    if (block != NULL)
        placeOnClipboard(window, CF_TEXT, block);

    // The click gave the copy button the focus; the arrow keys belong to
    // the main window.
    SetFocus(window);
}

// No focus change: the press on the drawn button already focused the window.
void copyAreaBitmap(HWND window)
{
    HBITMAP bitmap = grabArea();
    if (bitmap != NULL)
        placeOnClipboard(window, CF_BITMAP, bitmap);
}
