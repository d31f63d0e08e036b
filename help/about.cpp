// The About box, built afresh from its template at every opening.
#include "app/app.h"
#include "help/help.h"
#include "tintwell_ids.h"

void showAbout(HWND window)
{
    DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ABOUTBOX), window, aboutProc, 0);
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // TRUE lets the dialog manager focus "OK", the only tab stop.
        return TRUE;
    case WM_COMMAND:
        // Enter and "OK" send IDOK; Esc and the close box send IDCANCEL.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}
