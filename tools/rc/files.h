// Reading the files a script names: its includes and its images. A name can
// lead anywhere (a folder, a device, a huge file), so what comes back says
// which, and nothing larger than a script or an image can be is read.
#pragma once

#include <cstddef>
#include <string>

namespace tw::rc {

// Far beyond any resource script or image of a program's resources, small
// enough that reading it never endangers the build machine.
constexpr size_t kMaxFileBytes = 16u << 20;

enum class FileRead { Ok, Missing, Folder, NotAFile, TooLarge, Unreadable };

// The whole of a regular file, at most kMaxFileBytes long.
FileRead readWholeFile(const std::string& path, std::string& out);

// What went wrong, for an error message: "names a folder, not a file" and
// the like. Empty for Ok and Missing, which the caller words itself.
std::string describeFileRead(FileRead result);

}  // namespace tw::rc
