// Win32 GDI declarations of the layer: device contexts, objects, bitmaps and
// DIBs, blits, pixels, regions and brushes, pens and lines, text and fonts,
// and the user32 painting helpers that sit on them (FillRect, DrawEdge,
// DrawTextA, DrawIconEx, the system colours).
#pragma once
#include "types.h"

// ---- Structures -----------------------------------------------------------

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

// The file header of a .bmp file: 14 bytes, packed on 2-byte boundaries.
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

// ---- Results and special values -------------------------------------------

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Region kinds (results of CombineRgn, GetRgnBox, SelectClipRgn ...).
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// CombineRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Raster operations ------------------------------------------------------

#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- Stock objects ----------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// GetObjectType results.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// ---- Device capabilities ----------------------------------------------------

#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_DI_BITMAP 0x0080
#define DESKTOPVERTRES 117  // the device's own size, at any awareness
#define DESKTOPHORZRES 118

// ---- Background, text alignment, text output --------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- Fonts ------------------------------------------------------------------

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// ---- Brushes and pens ---------------------------------------------------------

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// ---- Bitmaps and DIBs -------------------------------------------------------

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// ---- Edges (DrawEdge) ---------------------------------------------------------

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// ---- Icons (DrawIconEx) -------------------------------------------------------

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

// ---- DrawTextA ----------------------------------------------------------------

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_END_ELLIPSIS 0x00008000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- System colours -----------------------------------------------------------

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// ---- Device contexts and objects ----------------------------------------------

TW_API HDC WINAPI CreateCompatibleDC(HDC hdc);
TW_API BOOL WINAPI DeleteDC(HDC hdc);
TW_API int WINAPI SaveDC(HDC hdc);
TW_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
TW_API int WINAPI GetDeviceCaps(HDC hdc, int index);

TW_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
TW_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
TW_API BOOL WINAPI DeleteObject(HGDIOBJ ho);
TW_API HGDIOBJ WINAPI GetStockObject(int i);
TW_API DWORD WINAPI GetObjectType(HGDIOBJ h);
TW_API int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);

TW_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
TW_API COLORREF WINAPI GetBkColor(HDC hdc);
TW_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
TW_API COLORREF WINAPI GetTextColor(HDC hdc);
TW_API int WINAPI SetBkMode(HDC hdc, int mode);
TW_API int WINAPI GetBkMode(HDC hdc);
TW_API UINT WINAPI SetTextAlign(HDC hdc, UINT align);
TW_API UINT WINAPI GetTextAlign(HDC hdc);
TW_API int WINAPI SetStretchBltMode(HDC hdc, int mode);
TW_API int WINAPI GetStretchBltMode(HDC hdc);

TW_API BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
TW_API BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
TW_API BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt);

// ---- Clipping -----------------------------------------------------------------

TW_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
TW_API int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
TW_API int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
TW_API int WINAPI GetClipBox(HDC hdc, LPRECT lprect);

// ---- Bitmaps and DIBs -------------------------------------------------------

TW_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
TW_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                   const void* lpBits);
TW_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                       void** ppvBits, HANDLE hSection, DWORD offset);
TW_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                            LPBITMAPINFO lpbmi, UINT usage);
TW_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                            const BITMAPINFO* lpbmi, UINT ColorUse);
TW_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                    int ySrc, UINT StartScan, UINT cLines, const void* lpvBits,
                                    const BITMAPINFO* lpbmi, UINT ColorUse);
TW_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                                int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                                const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                DWORD rop);

// ---- Blits and pixels ---------------------------------------------------------

TW_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                          DWORD rop);
TW_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                              HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
TW_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
TW_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
TW_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

// ---- Brushes, pens, lines -----------------------------------------------------

TW_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
TW_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
TW_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
TW_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
TW_API BOOL WINAPI LineTo(HDC hdc, int x, int y);
TW_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);

// ---- Regions --------------------------------------------------------------------

TW_API HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
TW_API HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
TW_API BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
TW_API int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
TW_API int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
TW_API BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
TW_API BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
TW_API int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
TW_API BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
TW_API BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
TW_API BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);
TW_API BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn);

// ---- Fonts and text -------------------------------------------------------------

TW_API HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
TW_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
TW_API BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
TW_API BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                               LPCSTR lpString, UINT c, const INT* lpDx);
TW_API BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
TW_API BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
TW_API int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);

// ---- user32 painting helpers ------------------------------------------------------

// hbr may also be (HBRUSH)(COLOR_x + 1): the system colour x.
TW_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
TW_API int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
TW_API BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc);
TW_API BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);
TW_API BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
TW_API int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
TW_API BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth,
                              int cyWidth, UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw,
                              UINT diFlags);
TW_API BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

TW_API DWORD WINAPI GetSysColor(int nIndex);
TW_API HBRUSH WINAPI GetSysColorBrush(int nIndex);
TW_API BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements,
                                const COLORREF* lpaRgbValues);

// ---- ANSI names -------------------------------------------------------------------

#define GetObject GetObjectA
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA
#define DrawText DrawTextA
#define LOGFONT LOGFONTA
#define TEXTMETRIC TEXTMETRICA
