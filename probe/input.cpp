// Presses on the drawn buttons, the size label and the magnifier; the two
// drags that point anywhere on the screen; the arrow keys. Nothing happens
// while the pointer moves: every change comes at a press or a release.
#include "export/clipboard.h"
#include "panel/panel.h"
#include "probe/input.h"
#include "probe/probe.h"

// Hit regions in client pixels, both bounds included. The drawn buttons are
// no windows, so they are found by these. Each reaches one pixel beyond the
// right and bottom edge of what is drawn there.
struct HitRegion {
    WORD left, top, right, bottom;
};

static const HitRegion pickButton = {170, 6, 188, 24};
static const HitRegion areaButton = {170, 86, 188, 104};
static const HitRegion copyImageButton = {170, 30, 186, 46};
static const HitRegion zoomButton = {170, 50, 186, 66};
static const HitRegion sizeLabel = {120, 88, 150, 100};
static const HitRegion magnifierRegion = {105, 3, 165, 63};

// The colour the area drag lays over the magnifier while the square is out.
#define AREA_DRAG_FILL RGB(200, 126, 200)

// The coordinates are compared unsigned, so a negative one, which arrives
// while the mouse is captured, lies in no region.
static BOOL hits(const HitRegion* region, WORD x, WORD y)
{
    return x >= region->left && x <= region->right && y >= region->top && y <= region->bottom;
}

static HCURSOR areaCursor(void)
{
    switch (probeState.areaIndex) {
    case 1:
        return areaCursor24;
    case 2:
        return areaCursor32;
    }
    return areaCursor16;
}

static void startAreaDrag(void)
{
    // The magnifier inside its sunken edge shows the fill until the next
    // copy into it; the window is not invalidated.
    static const RECT inside = {106, 4, 164, 62};
    fillSolid(windowDC, &inside, AREA_DRAG_FILL);
    SetCursor(areaCursor());
    probeState.areaDrag = 1;
}

// The pressed pixel becomes the sample point, within the truncation toward
// zero of the division by the zoom, and the pointer follows it to the centre.
static void recentre(HWND window, int x, int y)
{
    int k = probeState.zoomLevel + 1;
    int dx = (x - MAGNIFIER_CENTER_X) / k;
    int dy = (y - MAGNIFIER_CENTER_Y) / k;

    POINT centre = {MAGNIFIER_CENTER_X, MAGNIFIER_CENTER_Y};
    ClientToScreen(window, &centre);
    SetCursorPos(centre.x, centre.y);

    shiftSample(dx, dy);
    invalidatePanel(window);
}

void leftPressed(HWND window, LPARAM position)
{
    WORD x = LOWORD(position);
    WORD y = HIWORD(position);

    // Later arrow keys come here even when a value field had the focus.
    SetFocus(window);

    if (hits(&pickButton, x, y)) {
        SetCursor(pipetteCursor);
        probeState.pickDrag = 1;
    } else if (hits(&areaButton, x, y)) {
        startAreaDrag();
    } else if (hits(&copyImageButton, x, y)) {
        copyAreaBitmap(window);
    } else if (hits(&zoomButton, x, y)) {
        stepZoom();
        magnify();
        invalidatePanel(window);
    } else if (hits(&sizeLabel, x, y)) {
        stepArea();
        magnify();
        invalidatePanel(window);
    } else if (hits(&magnifierRegion, x, y)) {
        recentre(window, x, y);
    }

    // Every press captures, hit or not, so the release comes back here
    // wherever on the screen it happens.
    SetCapture(window);
}

// The screen point of a release. The release's own place is in logical
// pixels when the display is scaled; the pointer's, taken in device pixels,
// is the pixel under the tip on any monitor.
static POINT releasePoint(HWND window, WORD x, WORD y)
{
    POINT point = {(short)x, (short)y};
    DPI_AWARENESS_CONTEXT previous = enterDevicePixels();
    if (previous != NULL)
        GetCursorPos(&point);
    else
        ClientToScreen(window, &point);
    leaveDevicePixels(previous);
    return point;
}

void leftReleased(HWND window, LPARAM position)
{
    WORD x = LOWORD(position);
    WORD y = HIWORD(position);

    POINT point = releasePoint(window, x, y);
    short screenX = (short)point.x;
    short screenY = (short)point.y;

    if (probeState.areaDrag) {
        // The cursor's hotspot is the square's top-left corner; the capture
        // area then covers the square it showed, one pixel right and down.
        int h = probeState.areaSize / 2;
        aimAt((short)(screenX + h + 1), (short)(screenY + h + 1));
        probeState.areaDrag = 0;
    }

    if (probeState.pickDrag) {
        probeState.pickDrag = 0;
        if (hits(&magnifierRegion, x, y)) {
            // Inside the magnifier the pipette takes the pixel under its tip
            // and leaves the sample point and the zoom alone.
            pickFromMagnifier((short)x, (short)y);
        } else {
            aimAt(screenX, screenY);
        }
        invalidatePanel(window);
    }

    ReleaseCapture();
    SetCursor(arrowCursor);
    invalidatePanel(window);
}

void rightPressed(HWND window, LPARAM position)
{
    WORD x = LOWORD(position);
    WORD y = HIWORD(position);

    SetFocus(window);

    if (hits(&areaButton, x, y)) {
        stepArea();
        magnify();
        invalidatePanel(window);
    } else if (hits(&magnifierRegion, x, y)) {
        stepZoom();
        magnify();
        invalidatePanel(window);
    }
}

// One pixel per message: the repeat count of a held key is not used.
void keyPressed(HWND window, UINT virtualKey)
{
    switch (virtualKey) {
    case VK_LEFT:
        shiftSample(-1, 0);
        break;
    case VK_UP:
        shiftSample(0, -1);
        break;
    case VK_RIGHT:
        shiftSample(1, 0);
        break;
    case VK_DOWN:
        shiftSample(0, 1);
        break;
    default:
        return;
    }
    // An arrow during an area drag cancels the area pick; the capture and
    // the square cursor stay until the release.
    probeState.areaDrag = 0;
    invalidatePanel(window);
}
