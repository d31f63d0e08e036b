// The panel: the main window's child controls, the icons, cursors and
// bitmap it shows, the three long-lived device contexts, and its painting.
// Every handle here is set while the window is created and stays valid
// until WM_DESTROY.
#pragma once

#include "winapi.h"

extern HWND redField;
extern HWND greenField;
extern HWND blueField;
extern HWND hexField;
extern HWND copyRedButton;
extern HWND copyGreenButton;
extern HWND copyBlueButton;
extern HWND copyHexButton;
extern HFONT panelFont;
extern HBITMAP copyButtonBitmap;

extern HICON pickIcon;
extern HICON areaIcon;
extern HICON zoomInIcon;
extern HICON zoomOutIcon;
extern HICON copyImageIcon;

extern HCURSOR arrowCursor;
extern HCURSOR pipetteCursor;
extern HCURSOR areaCursor16;
extern HCURSOR areaCursor24;
extern HCURSOR areaCursor32;

// The whole screen, the main window's client area, and a memory context
// compatible with the screen in which area bitmaps are filled.
extern HDC screenDC;
extern HDC windowDC;
extern HDC memoryDC;

void createPanelControls(HINSTANCE instance, HWND window);
LRESULT loadPanelResources(HWND window);
LRESULT releasePanelResources(HWND window);
void redrawControls(void);

void paintPanel(HWND window);
// Both make a region and a brush for this one step and delete them again.
void fillSolid(HDC dc, const RECT* rectangle, COLORREF colour);
// Colours the one-pixel ring just inside the rectangle.
void frameSolid(HDC dc, const RECT* rectangle, COLORREF colour);

// Asks for a repaint of the whole client area, without erasing and without
// painting at once: the repaint draws over the previous pixels.
void invalidatePanel(HWND window);
