// The Save command and the Save dialog.
#include "app/app.h"
#include "export/bitmap_file.h"
#include "panel/panel.h"
#include "probe/probe.h"

char saveFileName[MAX_PATH];

BOOL chooseSaveFile(HWND owner, char* fileName, int* typePosition)
{
    OPENFILENAMEA dialog;
    BYTE* field = (BYTE*)&dialog;
    for (UINT i = 0; i < sizeof(dialog); i++)
        field[i] = 0;

    // The earlier, shorter form of the record, which every version of the
    // dialog accepts. No custom filter and an index of 0 start the dialog on
    // the first type every time; no flags, so an existing file is replaced
    // without a question.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = saveFilter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = 0;
    dialog.lpstrDefExt = "bmp";

    BOOL confirmed = GetSaveFileNameA(&dialog);
    *typePosition = (int)dialog.nFilterIndex;
    return confirmed;
}

// The entries of saveFilter, in order, and the depth each one selects.
static WORD depthOfType(int typePosition)
{
    if (typePosition < 1 || typePosition > 3)
        typePosition = 1;
    return (WORD)(8 * (4 - typePosition));
}

void saveArea(HWND window)
{
    // Taken before the dialog opens: the file holds what the magnifier
    // showed at the command, whatever the dialog later covers.
    HBITMAP bitmap = grabArea();
    int typePosition = 1;

    // Without a bitmap there is nothing to save, so no dialog is offered.
    if (bitmap != NULL && chooseSaveFile(window, saveFileName, &typePosition))
        writeBitmapFile(saveFileName, depthOfType(typePosition), windowDC, bitmap,
                        probeState.areaSize);

    // Whatever happened, the dialog has just covered the panel.
    redrawControls();
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);

    if (bitmap != NULL)
        DeleteObject(bitmap);
}
