// What an HACCEL names in the handle table (kind Accelerators): the entries
// of an accelerator table in the order of its resource. TranslateAcceleratorA
// walks them front to back and takes the first that matches.
#pragma once

#include <vector>

#include "kernel/handles.h"
#include "win/res.h"

namespace tw::res {

struct AcceleratorTable : HandleObject {
  std::vector<ACCEL> entries;
};

}  // namespace tw::res
