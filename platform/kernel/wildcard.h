// File-name patterns as Win32's FindFirstFileA reads them: "*" any run of
// characters, "?" any one, letters matched without regard to case, and
// "*.*" everything, names without a dot included.
#pragma once

#include <string_view>

namespace tw::kernel {

bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace tw::kernel
