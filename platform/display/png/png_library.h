// libpng, loaded on first use: the entry points the encoder and the decoder
// call, typed from libpng's own declarations. Only tw_png includes this.
#pragma once

#include <png.h>

namespace tw::png {

struct Api {
  decltype(&png_create_info_struct) createInfoStruct = nullptr;
  decltype(&png_set_longjmp_fn) setLongjmpFn = nullptr;
  decltype(&png_get_io_ptr) getIoPtr = nullptr;
  decltype(&png_error) error = nullptr;

  decltype(&png_create_write_struct) createWriteStruct = nullptr;
  decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
  decltype(&png_set_write_fn) setWriteFn = nullptr;
  decltype(&png_set_IHDR) setIHDR = nullptr;
  decltype(&png_write_info) writeInfo = nullptr;
  decltype(&png_write_row) writeRow = nullptr;
  decltype(&png_write_end) writeEnd = nullptr;

  decltype(&png_create_read_struct) createReadStruct = nullptr;
  decltype(&png_destroy_read_struct) destroyReadStruct = nullptr;
  decltype(&png_set_read_fn) setReadFn = nullptr;
  decltype(&png_set_user_limits) setUserLimits = nullptr;
  decltype(&png_set_chunk_malloc_max) setChunkMallocMax = nullptr;
  decltype(&png_read_info) readInfo = nullptr;
  decltype(&png_get_image_width) getImageWidth = nullptr;
  decltype(&png_get_image_height) getImageHeight = nullptr;
  decltype(&png_set_strip_16) setStrip16 = nullptr;
  decltype(&png_set_palette_to_rgb) setPaletteToRgb = nullptr;
  decltype(&png_set_expand_gray_1_2_4_to_8) setExpandGray1248 = nullptr;
  decltype(&png_set_gray_to_rgb) setGrayToRgb = nullptr;
  decltype(&png_set_strip_alpha) setStripAlpha = nullptr;
  decltype(&png_set_bgr) setBgr = nullptr;
  decltype(&png_set_filler) setFiller = nullptr;
  decltype(&png_set_interlace_handling) setInterlaceHandling = nullptr;
  decltype(&png_read_update_info) readUpdateInfo = nullptr;
  decltype(&png_get_rowbytes) getRowbytes = nullptr;
  decltype(&png_read_image) readImage = nullptr;
};

// The library with every entry point bound, or null when it cannot be
// loaded (tried once).
const Api* load();

}  // namespace tw::png
