// Icons, cursors and device contexts: acquired once at WM_CREATE, so that
// updating the magnifier is one blit and a sample one pixel read.
#include "app/app.h"
#include "panel/panel.h"
#include "tintwell_ids.h"

HICON pickIcon;
HICON areaIcon;
HICON zoomInIcon;
HICON zoomOutIcon;
HICON copyImageIcon;

HCURSOR arrowCursor;
HCURSOR pipetteCursor;
HCURSOR areaCursor16;
HCURSOR areaCursor24;
HCURSOR areaCursor32;

HDC screenDC;
HDC windowDC;
HDC memoryDC;

LRESULT loadPanelResources(HWND window)
{
    // LoadIconA gives the standard icon size; painting draws them at 16 or 18.
    pickIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_PICK));
    areaIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_AREA));
    zoomInIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_ZOOM_IN));
    zoomOutIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_ZOOM_OUT));
    copyImageIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_COPY_IMAGE));

    arrowCursor = LoadCursorA(NULL, IDC_ARROW);
    pipetteCursor = LoadCursorA(appInstance, MAKEINTRESOURCEA(IDC_PIPETTE));
    areaCursor16 = LoadCursorA(appInstance, MAKEINTRESOURCEA(IDC_AREA16));
    areaCursor24 = LoadCursorA(appInstance, MAKEINTRESOURCEA(IDC_AREA24));
    areaCursor32 = LoadCursorA(appInstance, MAKEINTRESOURCEA(IDC_AREA32));

    screenDC = GetDC(NULL);
    windowDC = GetDC(window);
    memoryDC = CreateCompatibleDC(screenDC);
    return 0;
}

// Icons and cursors are shared resources of the module and the font is a
// stock object: none of them is freed. The controls go with their parent.
LRESULT releasePanelResources(HWND window)
{
    ReleaseDC(NULL, screenDC);
    ReleaseDC(window, windowDC);
    DeleteDC(memoryDC);
    DeleteObject(copyButtonBitmap);
    PostQuitMessage(0);
    return 0;
}
