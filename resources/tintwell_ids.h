// Resource numbers shared by the resource script and the program. Plain
// #defines only, so the resource compilers read this file as well.
#pragma once

// Strings
#define IDS_APP_TITLE 103
#define IDS_SAVE_FILTER 104
#define IDS_WINDOW_CLASS 109

// The menu bar and the accelerator table carry the same number.
#define IDR_MAIN_MENU 109
#define IDR_ACCELERATORS 109

// The About box
#define IDD_ABOUTBOX 103

// Icons
#define IDI_TINTWELL 107
#define IDI_AREA 141
#define IDI_PICK 142
#define IDI_COPY_IMAGE 114
#define IDI_ZOOM_IN 113
#define IDI_ZOOM_OUT 112

// Cursors
#define IDC_PIPETTE 140
#define IDC_AREA16 137
#define IDC_AREA24 138
#define IDC_AREA32 139

// Bitmaps
#define IDB_COPY_BUTTON 101

// Commands
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_HELP_INDEX 106
#define IDM_SAVE_AS 40004
#define IDC_COPY_RED 301
#define IDC_COPY_GREEN 302
#define IDC_COPY_BLUE 303
#define IDC_COPY_HEX 304

// Controls: the four value fields share one identifier.
#define IDC_VALUE_FIELD 210
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
