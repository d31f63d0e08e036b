// What the rest of the layer and the tests may ask of global memory.
#pragma once

#include <cstddef>

#include "win/kernel.h"

namespace tw::kernel {

// Blocks allocated and not yet freed, fixed and movable.
size_t liveGlobalBlocks();

// The memory and size of a live block, without locking it: for the
// clipboard, which owns the blocks handed to it. False for a dead handle.
bool globalBlock(HGLOBAL h, void** data, size_t* size);

}  // namespace tw::kernel
