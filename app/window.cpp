// The window class, the main window and its window procedure.
#include "app/app.h"
#include "export/bitmap_file.h"
#include "export/clipboard.h"
#include "help/help.h"
#include "panel/panel.h"
#include "probe/input.h"
#include "tintwell_ids.h"

// The outer size includes frame, caption and menu bar, and never changes:
// the panel is laid out for the client area this leaves on a classic desktop.
#define MAIN_WINDOW_X 300
#define MAIN_WINDOW_Y 300
#define MAIN_WINDOW_WIDTH 196
#define MAIN_WINDOW_HEIGHT 150

void registerMainClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // No CS_DBLCLKS: a double click arrives as two presses, so a double click
    // on the zoom button steps twice.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TINTWELL));
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_ACTIVEBORDER + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN_MENU);
    windowClass.lpszClassName = windowClassName;
    // The same picture again; the system shrinks it for the caption.
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TINTWELL));
    RegisterClassExA(&windowClass);
}

int createMainWindow(HINSTANCE instance, int showState)
{
    // Set before the window exists: WM_CREATE already loads resources with it.
    appInstance = instance;

    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClassName, windowTitle,
                                  WS_SYSMENU | WS_MINIMIZEBOX,
                                  MAIN_WINDOW_X, MAIN_WINDOW_Y,
                                  MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT,
                                  NULL, NULL, instance, NULL);
    if (window == NULL)
        return 0;

    createPanelControls(instance, window);
    ShowWindow(window, showState);
    UpdateWindow(window);
    return 1;
}

// The command table. Answers TRUE when the command has an action here;
// everything else, the value fields' notifications among it, goes on to
// DefWindowProcA.
static BOOL runCommand(HWND window, WORD command)
{
    switch (command) {
    case IDM_EXIT:
        DestroyWindow(window);
        return TRUE;
    case IDM_ABOUT:
        showAbout(window);
        return TRUE;
    case IDM_HELP_INDEX:
        showHelp(window);
        return TRUE;
    case IDM_SAVE_AS:
        saveArea(window);
        return TRUE;
    case IDC_COPY_RED:
        copyFieldText(window, redField);
        return TRUE;
    case IDC_COPY_GREEN:
        copyFieldText(window, greenField);
        return TRUE;
    case IDC_COPY_BLUE:
        copyFieldText(window, blueField);
        return TRUE;
    case IDC_COPY_HEX:
        copyFieldText(window, hexField);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return loadPanelResources(window);
    case WM_DESTROY:
        return releasePanelResources(window);
    case WM_PAINT:
        paintPanel(window);
        return 0;
    case WM_KEYDOWN:
        keyPressed(window, (UINT)wParam);
        return 0;
    case WM_LBUTTONDOWN:
        leftPressed(window, lParam);
        return 0;
    case WM_LBUTTONUP:
        leftReleased(window, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        rightPressed(window, lParam);
        return 0;
    case WM_COMMAND:
        if (runCommand(window, LOWORD(wParam)))
            return 0;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
