// The main window's pointer and keyboard handling. Each handler takes the
// message's own window and its parameter as the message carries it.
#pragma once

#include "winapi.h"

void leftPressed(HWND window, LPARAM position);
void leftReleased(HWND window, LPARAM position);
void rightPressed(HWND window, LPARAM position);
void keyPressed(HWND window, UINT virtualKey);
