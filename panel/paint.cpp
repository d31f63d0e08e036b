// The panel's painting: everything on the client area that is no child
// control, redrawn whole from the probe state on every WM_PAINT.
#include "panel/format.h"
#include "panel/panel.h"
#include "probe/probe.h"

#define RED RGB(255, 0, 0)
#define GREEN RGB(0, 255, 0)
#define BLUE RGB(0, 0, 255)
#define SILVER RGB(192, 192, 192)

static const RECT coordinateStrip = {6, 86, 105, 106};
static const RECT colorSwatch = {106, 68, 164, 81};

struct ChannelMark {
    RECT outer;
    COLORREF colour;
};

static const ChannelMark channelMarks[3] = {
    {{6, 8, 14, 21}, RED},
    {{6, 28, 14, 41}, GREEN},
    {{6, 48, 14, 61}, BLUE},
};

static const char* const zoomLabels[3] = {"x 1", "x 2", "x 3"};
static const char* const sizeLabels[3] = {"16x16", "24x24", "32x32"};

void fillSolid(HDC dc, const RECT* rectangle, COLORREF colour)
{
    HRGN region = CreateRectRgn(rectangle->left, rectangle->top,
                                rectangle->right, rectangle->bottom);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRgn(dc, region, brush);
    DeleteObject(brush);
    DeleteObject(region);
}

void frameSolid(HDC dc, const RECT* rectangle, COLORREF colour)
{
    HRGN region = CreateRectRgn(rectangle->left, rectangle->top,
                                rectangle->right, rectangle->bottom);
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRgn(dc, region, brush, 1, 1);
    DeleteObject(brush);
    DeleteObject(region);
}

void invalidatePanel(HWND window)
{
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE);
}

// "X: " or "Y: " and the coordinate; the strip behind it was just cleared,
// so a shorter number leaves nothing of a longer one.
static void drawCoordinate(HDC dc, char* text, int x, char letter, short value)
{
    text[0] = letter;
    text[1] = ':';
    text[2] = ' ';
    int length = 3 + formatDecimal(text + 3, value);
    TextOutA(dc, x, 88, text, length);
}

// The capture area's ring lies one pixel outside the square grabArea cuts,
// so a copied or saved image never holds it.
static void drawAreaFrame(HDC dc)
{
    int h = probeState.areaSize / 2;
    RECT frame = {MAGNIFIER_CENTER_X - h - 1, MAGNIFIER_CENTER_Y - h - 1,
                  MAGNIFIER_CENTER_X + h + 1, MAGNIFIER_CENTER_Y + h + 1};
    frameSolid(dc, &frame, RED);
}

static void drawChannelMarks(HDC dc)
{
    for (int i = 0; i < 3; i++) {
        const RECT* outer = &channelMarks[i].outer;
        RECT ring = {outer->left + 1, outer->top + 1, outer->right - 1, outer->bottom - 1};
        fillSolid(dc, outer, channelMarks[i].colour);
        frameSolid(dc, &ring, SILVER);
    }
}

static void drawEdges(HDC dc)
{
    RECT swatchEdge = {105, 67, 165, 82};
    RECT panelEdge = {0, 0, 190, 106};
    RECT magnifierEdge = {MAGNIFIER_LEFT, MAGNIFIER_TOP,
                          MAGNIFIER_LEFT + MAGNIFIER_SIDE, MAGNIFIER_TOP + MAGNIFIER_SIDE};
    DrawEdge(dc, &swatchEdge, EDGE_BUMP, BF_RECT);
    DrawEdge(dc, &panelEdge, EDGE_BUMP, BF_RECT);
    DrawEdge(dc, &magnifierEdge, EDGE_SUNKEN, BF_RECT);
}

static void drawIconButtons(HDC dc)
{
    DrawIconEx(dc, 170, 6, pickIcon, 18, 18, 0, NULL, DI_NORMAL);
    DrawIconEx(dc, 170, 86, areaIcon, 18, 18, 0, NULL, DI_NORMAL);
    DrawIconEx(dc, 170, 30, copyImageIcon, 16, 16, 0, NULL, DI_NORMAL);
    DrawIconEx(dc, 170, 50, probeState.zoomRising ? zoomInIcon : zoomOutIcon,
               16, 16, 0, NULL, DI_NORMAL);
}

// The fields always show the picked colour; typed text goes at each paint.
// A pick still waiting for the screen shows none.
static void writeValueFields(char* text)
{
    COLORREF colour = probeState.pickedColor;
    HWND fields[3] = {redField, greenField, blueField};
    char hex[8];
    int i;

    // Each pair's NUL is overwritten by the next pair; the last one ends it.
    hex[0] = '#';
    for (i = 0; i < 3; i++) {
        BYTE channel = (BYTE)(colour >> (8 * i));
        formatDecimal(text, channel);
        formatHexByte(hex + 1 + 2 * i, channel);
        SetWindowTextA(fields[i], probeState.pickPending ? "" : text);
    }
    SetWindowTextA(hexField, probeState.pickPending ? "" : hex);
}

void paintPanel(HWND window)
{
    PAINTSTRUCT paint;
    // One buffer serves every text in turn; "X: -32768" is the longest.
    char text[12];
    HDC dc = BeginPaint(window, &paint);
    // The panel grey follows the system's colour scheme at every paint.
    COLORREF panelGrey = GetSysColor(COLOR_INACTIVEBORDER);

    fillSolid(dc, &coordinateStrip, panelGrey);

    // The paint context is fresh each time: black text, opaque background
    // and top-left alignment are its defaults.
    SelectObject(dc, panelFont);
    SetBkColor(dc, panelGrey);

    drawCoordinate(dc, text, 6, 'X', probeState.sampleX);
    drawCoordinate(dc, text, 50, 'Y', probeState.sampleY);

    TextOutA(dc, 20, 8, "R", 1);
    TextOutA(dc, 20, 28, "G", 1);
    TextOutA(dc, 20, 48, "B", 1);

    TextOutA(dc, 170, 66, zoomLabels[probeState.zoomLevel], 3);
    // Through windowDC, not the paint context, so the whole image is new
    // even when only part of the window needs painting. The frame and the
    // sunken edge go over it, so it comes first.
    magnify();

    TextOutA(dc, 120, 88, sizeLabels[probeState.areaIndex], 5);
    drawAreaFrame(dc);

    drawChannelMarks(dc);
    fillSolid(dc, &colorSwatch, probeState.pickPending ? panelGrey : probeState.pickedColor);
    drawEdges(dc);
    drawIconButtons(dc);
    writeValueFields(text);

    EndPaint(window, &paint);
}
