// Copies to the clipboard: a value field's text, or the capture area.
#pragma once

#include "winapi.h"

void copyFieldText(HWND window, HWND field);
void copyAreaBitmap(HWND window);
