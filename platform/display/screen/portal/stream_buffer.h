// One buffer of a screen stream, as the producer (another program) filled
// it: its first data plane read into 0x00RRGGBB pixels, or refused.
#pragma once

#include <spa/buffer/buffer.h>

#include <cstdint>
#include <vector>

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

// Reads buf, of the negotiated width x height and layout, into out. False
// (out then holds no frame) when the buffer or its chunk is marked corrupted, is
// empty, lies in memory we did not map (a DMA-BUF, say), has a stride
// shorter than a row or bottom-up (negative), or a chunk that does not fit
// the plane's memory. A stride of 0 means rows packed without padding.
bool readStreamBuffer(const spa_buffer* buf, int width, int height, PixelLayout layout,
                      std::vector<uint32_t>& out);

}  // namespace tw::display::screen::portal
