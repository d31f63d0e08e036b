// The file the Screenshot portal leaves behind: named by a file URI in its
// response, a PNG of the whole screen. We read it into memory and delete it
// at once, so that no shot of the user's screen stays on disk; but the URI
// comes from another program, so a file is deleted only when it is surely
// the shot just made for us, and anything else is left as it was.
#pragma once

#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

// No screenshot we accept is larger than this on disk.
constexpr size_t kMaxPngBytes = 256u << 20;

// The absolute path a file:// URI names (percent escapes decoded), or
// nothing for any other URI.
std::optional<std::string> pathFromFileUri(const std::string& uri);

// The time to pass to takeFile(): now, by the clock file times are set by.
timespec fileClockNow();

// Reads the file at path into bytes and deletes it. It must be a regular
// file owned by us with one link, opened without following a symbolic
// link (in the path's last part), changed no earlier than notBefore (to the
// second: some file systems keep no finer times), no larger than
// kMaxPngBytes, starting with the PNG signature, and still the same file
// (device and inode) under its name when it is deleted. Anything else is
// left alone and *why says what was wrong.
bool takeFile(const std::string& path, timespec notBefore, std::vector<uint8_t>& bytes,
              std::string& why);

// Decodes a PNG into frame's buffer (width, height, pixels). Images beyond
// frameSizeAllowed are refused.
bool decodePng(const std::vector<uint8_t>& bytes, ScreenFrame& frame, std::string& why);

}  // namespace tw::display::screen::portal
