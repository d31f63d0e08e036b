// The Win32 subset that Tintwell and the layer's own controls use, for the
// Linux build. The Windows build includes platform/win32/winapi.h instead.
#pragma once

#include "win/types.h"
#include "win/kernel.h"
#include "win/gdi.h"
#include "win/res.h"
#include "win/user.h"
#include "win/controls.h"
