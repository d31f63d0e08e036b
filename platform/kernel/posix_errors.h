// Win32 error codes for POSIX failures, as Windows reports the same
// situations.
#pragma once

#include <string>

#include "win/types.h"

namespace tw::kernel {

// The code for errno `err` where the path plays no part.
DWORD errorFromErrno(int err);

// The code for a failure on `path`: a missing file is ERROR_FILE_NOT_FOUND,
// but when the folder it would be in is missing (or is no folder) it is
// ERROR_PATH_NOT_FOUND.
DWORD errorForPath(const std::string& path, int err);

// The folder part of a path ("." when there is none).
std::string parentOf(const std::string& path);

}  // namespace tw::kernel
