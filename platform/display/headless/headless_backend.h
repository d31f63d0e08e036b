// The headless backend: a virtual screen for tests.
#pragma once

#include <memory>

#include "display/backend.h"

namespace tw::display::headless {

std::unique_ptr<Backend> create();

}  // namespace tw::display::headless
