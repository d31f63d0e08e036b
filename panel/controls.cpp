// The eight child controls beside the channel marks.
#include "panel/panel.h"
#include "app/app.h"
#include "tintwell_ids.h"

HWND redField;
HWND greenField;
HWND blueField;
HWND hexField;
HWND copyRedButton;
HWND copyGreenButton;
HWND copyBlueButton;
HWND copyHexButton;
HFONT panelFont;
HBITMAP copyButtonBitmap;

// Plain single-line fields: editable, not scrolling, no tab stop. All four
// share one identifier, since their notifications are never acted on.
static HWND createField(HINSTANCE instance, HWND window, LPCSTR text,
                        int x, int y, int width)
{
    return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE,
                           x, y, width, 17, window,
                           (HMENU)(UINT_PTR)IDC_VALUE_FIELD, instance, NULL);
}

// The button's identifier is its command; the "+" is hidden by the bitmap.
static HWND createCopyButton(HINSTANCE instance, HWND window, int y, int command)
{
    return CreateWindowExA(0, "BUTTON", "+", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_BITMAP,
                           70, y, 17, 17, window, (HMENU)(UINT_PTR)command, instance, NULL);
}

void createPanelControls(HINSTANCE instance, HWND window)
{
    // The red field is two pixels narrower than the other two.
    redField = createField(instance, window, "0", 36, 6, 30);
    greenField = createField(instance, window, "0", 36, 26, 32);
    blueField = createField(instance, window, "0", 36, 46, 32);
    hexField = createField(instance, window, "#000000", 6, 66, 62);

    copyRedButton = createCopyButton(instance, window, 6, IDC_COPY_RED);
    copyGreenButton = createCopyButton(instance, window, 26, IDC_COPY_GREEN);
    copyBlueButton = createCopyButton(instance, window, 46, IDC_COPY_BLUE);
    copyHexButton = createCopyButton(instance, window, 66, IDC_COPY_HEX);

    panelFont = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    copyButtonBitmap = LoadBitmapA(appInstance, MAKEINTRESOURCEA(IDB_COPY_BUTTON));

    SendMessageA(hexField, WM_SETFONT, (WPARAM)panelFont, TRUE);
    SendMessageA(redField, WM_SETFONT, (WPARAM)panelFont, TRUE);
    SendMessageA(greenField, WM_SETFONT, (WPARAM)panelFont, TRUE);
    SendMessageA(blueField, WM_SETFONT, (WPARAM)panelFont, TRUE);

    SendMessageA(copyRedButton, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)copyButtonBitmap);
    SendMessageA(copyGreenButton, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)copyButtonBitmap);
    SendMessageA(copyBlueButton, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)copyButtonBitmap);
    SendMessageA(copyHexButton, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)copyButtonBitmap);
}

void redrawControls(void)
{
    HWND controls[8] = {redField, greenField, blueField, hexField,
                        copyRedButton, copyGreenButton, copyBlueButton, copyHexButton};
    for (int i = 0; i < 8; i++)
        RedrawWindow(controls[i], NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}
