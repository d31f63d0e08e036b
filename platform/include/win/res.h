// Win32 resource declarations of the layer: the resource directory, strings,
// icons, cursors, bitmaps and accelerator tables.
#pragma once
#include "types.h"

// Resource types, as numbers.
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// The system's own cursors and icons, for a null instance.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// LoadImageA
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000

// Accelerator flags (the fVirt byte of ACCEL).
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

TW_API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
TW_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
TW_API LPVOID WINAPI LockResource(HGLOBAL hResData);
TW_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
TW_API BOOL WINAPI FreeResource(HGLOBAL hResData);

TW_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
TW_API HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
TW_API HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
TW_API HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
TW_API HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
TW_API BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
TW_API HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy,
                                UINT fuLoad);

TW_API HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
TW_API BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
TW_API BOOL WINAPI DestroyIcon(HICON hIcon);
TW_API BOOL WINAPI DestroyCursor(HCURSOR hCursor);

#define FindResource FindResourceA
#define LoadString LoadStringA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadBitmap LoadBitmapA
#define LoadAccelerators LoadAcceleratorsA
#define LoadImage LoadImageA
