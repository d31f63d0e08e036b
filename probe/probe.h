// The colour probe: the one record of its state, the magnifier's geometry
// and the operations on both. None of the operations repaints the window.
#pragma once

#include "winapi.h"

struct ProbeState {
    short sampleX;            // screen point the magnifier centre shows;
    short sampleY;            // not limited to the screen, wraps at 16 bits
    unsigned short zoomLevel; // 0, 1, 2: x1, x2, x3
    int zoomRising;           // 1 while the next zoom step goes up
    int areaIndex;            // 0, 1, 2: capture area of 16, 24, 32
    short areaSize;           // always 16 + 8 * areaIndex
    COLORREF pickedColor;     // a snapshot: repaints never read it again
    int pickDrag;
    int areaDrag;
    // A pick made while the screen gave no pixels shows no colour; it is
    // taken at this window point when the magnifier next shows the screen.
    int pickPending;
    short pendingX, pendingY;
};

extern ProbeState probeState;

// The magnifier lives in the main window's client area, which is the only
// store of the magnified image.
#define MAGNIFIER_LEFT 105
#define MAGNIFIER_TOP 3
#define MAGNIFIER_SIDE 60
#define MAGNIFIER_CENTER_X 135
#define MAGNIFIER_CENTER_Y 33

// Copies the screen into the magnifier; FALSE when the screen gave no
// pixels, the magnifier then plainly empty. A pending pick completes here.
BOOL magnify(void);
void sampleCenter(void);
// Picks the magnifier's pixel at a window point, or leaves the pick
// pending while the magnifier is empty.
void pickFromMagnifier(short x, short y);
void stepZoom(void);
void stepArea(void);
// A new areaSize square bitmap, selected into no device context; the
// caller owns it. NULL when it cannot be made.
HBITMAP grabArea(void);
void aimAt(short x, short y);
void shiftSample(int dx, int dy);

// Between these two the thread works in device pixels where the system
// can switch it (the pointer's place, the screen's pixels); elsewhere both
// do nothing. The window is drawn into only outside them.
DPI_AWARENESS_CONTEXT enterDevicePixels(void);
void leaveDevicePixels(DPI_AWARENESS_CONTEXT previous);
