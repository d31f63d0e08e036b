// Win32 controls declarations of the layer (grown as the program and the layer need them).
#pragma once
#include "types.h"
