// The system's own cursors and icons, which LoadCursorA and LoadIconA give
// for a null instance: drawn here as text pixel maps in the classic look.
#pragma once

#include <cstdint>
#include <optional>

#include "gdi/icon_image.h"

namespace tw::res {

// The image of a system cursor (IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS)
// or icon (IDI_APPLICATION) by its number; nothing for other numbers.
std::optional<IconImage> systemCursorImage(uint16_t id);
std::optional<IconImage> systemIconImage(uint16_t id);

}  // namespace tw::res
