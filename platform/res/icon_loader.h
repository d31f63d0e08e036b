// Loading icons and cursors from the resource directory: the group's best
// image for the size asked, decoded and scaled as the system does.
#pragma once

#include <optional>

#include "gdi/icon_image.h"
#include "win/types.h"

namespace tw::res {

// The standard size icons and cursors are loaded at (SM_CXICON, SM_CXCURSOR).
inline constexpr int kStandardIconSize = 32;

// The image of icon group `id` (or cursor group) at width x height; a size
// of 0 takes the chosen image's own size. Sets the last error and returns
// nothing when the resource is missing or its image cannot be decoded.
std::optional<IconImage> loadIconImage(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height);

// LoadIconA / LoadCursorA / LoadImageA for icons and cursors: a shared load
// gives the same handle for every load of one resource, a permanent entry.
HICON loadIcon(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height, bool shared);

}  // namespace tw::res
