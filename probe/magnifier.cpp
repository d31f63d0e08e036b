// The magnifier: the screen copied into the window, and read back from it.
#include "panel/panel.h"
#include "probe/probe.h"

static int magnifierEmpty;

// The screen square of `side` pixels at (left, top) is read 1:1 into a
// bitmap of the memory DC in device pixels, and drawn from there into the
// magnifier by the window's own, unaware thread. No stretch mode is set:
// the enlargement repeats pixels. Where the desktop gives no pixels (a
// Wayland desktop still asking the user, or refused), the magnifier is
// cleared rather than left showing an older screen, and what is picked
// waits for the screen.
static BOOL copyScreen(int left, int top, int side)
{
    DPI_AWARENESS_CONTEXT previous = enterDevicePixels();
    HDC screen = GetDC(NULL);
    HBITMAP square = CreateCompatibleBitmap(screen, side, side);
    HGDIOBJ kept = SelectObject(memoryDC, square);
    BOOL copied = square != NULL && BitBlt(memoryDC, 0, 0, side, side, screen, left, top, SRCCOPY);
    ReleaseDC(NULL, screen);
    leaveDevicePixels(previous);
    if (copied)
        StretchBlt(windowDC, MAGNIFIER_LEFT, MAGNIFIER_TOP, MAGNIFIER_SIDE, MAGNIFIER_SIDE,
                   memoryDC, 0, 0, side, side, SRCCOPY);
    else
        PatBlt(windowDC, MAGNIFIER_LEFT, MAGNIFIER_TOP, MAGNIFIER_SIDE, MAGNIFIER_SIDE, WHITENESS);
    SelectObject(memoryDC, kept);
    DeleteObject(square);
    magnifierEmpty = !copied;
    return copied;
}

// The centre pixel shows the sample point itself at every zoom.
BOOL magnify(void)
{
    int k = probeState.zoomLevel + 1;
    int h = MAGNIFIER_SIDE / 2 / k;
    if (!copyScreen(probeState.sampleX - h, probeState.sampleY - h, 2 * h))
        return FALSE;
    if (probeState.pickPending)
        pickFromMagnifier(probeState.pendingX, probeState.pendingY);
    return TRUE;
}

// The colour comes from the magnifier, not the screen: what the user sees
// is what is picked. A failed read stores CLR_INVALID as it is.
void pickFromMagnifier(short x, short y)
{
    if (magnifierEmpty) {
        probeState.pickPending = 1;
        probeState.pendingX = x;
        probeState.pendingY = y;
        return;
    }
    probeState.pickPending = 0;
    probeState.pickedColor = GetPixel(windowDC, x, y);
}

void sampleCenter(void)
{
    pickFromMagnifier(MAGNIFIER_CENTER_X, MAGNIFIER_CENTER_Y);
}

// The area is cut from the magnifier as shown, so at x2 and x3 it holds
// enlarged pixels.
HBITMAP grabArea(void)
{
    int side = probeState.areaSize;
    int h = side / 2;
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, side, side);
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    BitBlt(memoryDC, 0, 0, side, side, windowDC,
           MAGNIFIER_CENTER_X - h, MAGNIFIER_CENTER_Y - h, SRCCOPY);
    SelectObject(memoryDC, previous);
    return bitmap;
}

void aimAt(short x, short y)
{
    probeState.sampleX = x;
    probeState.sampleY = y;
    probeState.zoomLevel = 0;
    probeState.zoomRising = 1;
    copyScreen(probeState.sampleX - MAGNIFIER_SIDE / 2, probeState.sampleY - MAGNIFIER_SIDE / 2,
               MAGNIFIER_SIDE);
    sampleCenter();
}

// Coordinates wrap at 16 bits: 32767 + 1 is -32768.
void shiftSample(int dx, int dy)
{
    probeState.sampleX = (short)(unsigned short)(probeState.sampleX + dx);
    probeState.sampleY = (short)(unsigned short)(probeState.sampleY + dy);
    magnify();
    sampleCenter();
}
