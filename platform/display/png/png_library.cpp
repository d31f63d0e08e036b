#include "display/png/png_library.h"

#include "display/shared_library.h"

namespace tw::png {

namespace {

#define TW_PNG_STRINGIFY2(x) #x
#define TW_PNG_STRINGIFY(x) TW_PNG_STRINGIFY2(x)
// The library of the headers we were built with, by its run-time name.
constexpr const char kLibrary[] = "libpng" TW_PNG_STRINGIFY(PNG_LIBPNG_VER_DLLNUM) ".so." TW_PNG_STRINGIFY(
    PNG_LIBPNG_VER_SONUM);

}  // namespace

const Api* load() {
  static bool tried = false;
  static Api api;
  static const Api* loaded = nullptr;
  if (tried) return loaded;
  tried = true;
  static display::SharedLibrary lib({kLibrary});
  if (!lib.ok()) return nullptr;
  Api& a = api;
  const bool ok =
      lib.bind(a.createInfoStruct, "png_create_info_struct") && lib.bind(a.setLongjmpFn, "png_set_longjmp_fn") &&
      lib.bind(a.getIoPtr, "png_get_io_ptr") && lib.bind(a.error, "png_error") &&
      lib.bind(a.createWriteStruct, "png_create_write_struct") &&
      lib.bind(a.destroyWriteStruct, "png_destroy_write_struct") && lib.bind(a.setWriteFn, "png_set_write_fn") &&
      lib.bind(a.setIHDR, "png_set_IHDR") && lib.bind(a.writeInfo, "png_write_info") &&
      lib.bind(a.writeRow, "png_write_row") && lib.bind(a.writeEnd, "png_write_end") &&
      lib.bind(a.createReadStruct, "png_create_read_struct") &&
      lib.bind(a.destroyReadStruct, "png_destroy_read_struct") && lib.bind(a.setReadFn, "png_set_read_fn") &&
      lib.bind(a.setUserLimits, "png_set_user_limits") && lib.bind(a.setChunkMallocMax, "png_set_chunk_malloc_max") &&
      lib.bind(a.readInfo, "png_read_info") && lib.bind(a.getImageWidth, "png_get_image_width") &&
      lib.bind(a.getImageHeight, "png_get_image_height") && lib.bind(a.setStrip16, "png_set_strip_16") &&
      lib.bind(a.setPaletteToRgb, "png_set_palette_to_rgb") &&
      lib.bind(a.setExpandGray1248, "png_set_expand_gray_1_2_4_to_8") &&
      lib.bind(a.setGrayToRgb, "png_set_gray_to_rgb") && lib.bind(a.setStripAlpha, "png_set_strip_alpha") &&
      lib.bind(a.setBgr, "png_set_bgr") && lib.bind(a.setFiller, "png_set_filler") &&
      lib.bind(a.setInterlaceHandling, "png_set_interlace_handling") &&
      lib.bind(a.readUpdateInfo, "png_read_update_info") && lib.bind(a.getRowbytes, "png_get_rowbytes") &&
      lib.bind(a.readImage, "png_read_image");
  if (!ok) return nullptr;
  loaded = &api;
  return loaded;
}

}  // namespace tw::png
