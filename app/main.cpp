// The main routine: strings, the window class, the window, the message loop.
#include "app/app.h"
#include "tintwell_ids.h"

HINSTANCE appInstance;
char windowTitle[STRING_BUFFER_SIZE];
char windowClassName[STRING_BUFFER_SIZE];
char saveFilter[STRING_BUFFER_SIZE];

int tintwellMain(HINSTANCE instance, int showState)
{
    LoadStringA(instance, IDS_APP_TITLE, windowTitle, STRING_BUFFER_SIZE);
    LoadStringA(instance, IDS_WINDOW_CLASS, windowClassName, STRING_BUFFER_SIZE);
    LoadStringA(instance, IDS_SAVE_FILTER, saveFilter, STRING_BUFFER_SIZE);

    registerMainClass(instance);
    if (!createMainWindow(instance, showState))
        return 0;

    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));

    // GetMessageA gives -1 only for a bad window or record, which this loop
    // never passes; stopping there as well keeps an error from spinning.
    MSG message;
    message.wParam = 0;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        // The accelerator goes to the message's own window: while a value
        // field has the focus, the field gets the command and ignores it.
        if (!TranslateAcceleratorA(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return (int)message.wParam;
}
