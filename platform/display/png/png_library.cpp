#include "display/png/png_library.h"

#include <dlfcn.h>

namespace tw::png {

namespace {

#define TW_PNG_STRINGIFY2(x) #x
#define TW_PNG_STRINGIFY(x) TW_PNG_STRINGIFY2(x)
// The library of the headers we were built with, by its run-time name.
constexpr const char kLibrary[] = "libpng" TW_PNG_STRINGIFY(PNG_LIBPNG_VER_DLLNUM) ".so." TW_PNG_STRINGIFY(
    PNG_LIBPNG_VER_SONUM);

template <typename F>
bool bind(void* module, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(module, name));
  return out != nullptr;
}

}  // namespace

const Api* load() {
  static bool tried = false;
  static Api api;
  static const Api* loaded = nullptr;
  if (tried) return loaded;
  tried = true;
  void* m = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!m) return nullptr;
  Api& a = api;
  const bool ok =
      bind(m, "png_create_info_struct", a.createInfoStruct) && bind(m, "png_set_longjmp_fn", a.setLongjmpFn) &&
      bind(m, "png_get_io_ptr", a.getIoPtr) && bind(m, "png_error", a.error) &&
      bind(m, "png_create_write_struct", a.createWriteStruct) &&
      bind(m, "png_destroy_write_struct", a.destroyWriteStruct) && bind(m, "png_set_write_fn", a.setWriteFn) &&
      bind(m, "png_set_IHDR", a.setIHDR) && bind(m, "png_write_info", a.writeInfo) &&
      bind(m, "png_write_row", a.writeRow) && bind(m, "png_write_end", a.writeEnd) &&
      bind(m, "png_create_read_struct", a.createReadStruct) &&
      bind(m, "png_destroy_read_struct", a.destroyReadStruct) && bind(m, "png_set_read_fn", a.setReadFn) &&
      bind(m, "png_set_user_limits", a.setUserLimits) && bind(m, "png_set_chunk_malloc_max", a.setChunkMallocMax) &&
      bind(m, "png_read_info", a.readInfo) && bind(m, "png_get_image_width", a.getImageWidth) &&
      bind(m, "png_get_image_height", a.getImageHeight) && bind(m, "png_set_strip_16", a.setStrip16) &&
      bind(m, "png_set_palette_to_rgb", a.setPaletteToRgb) &&
      bind(m, "png_set_expand_gray_1_2_4_to_8", a.setExpandGray1248) &&
      bind(m, "png_set_gray_to_rgb", a.setGrayToRgb) && bind(m, "png_set_strip_alpha", a.setStripAlpha) &&
      bind(m, "png_set_bgr", a.setBgr) && bind(m, "png_set_filler", a.setFiller) &&
      bind(m, "png_set_interlace_handling", a.setInterlaceHandling) &&
      bind(m, "png_read_update_info", a.readUpdateInfo) && bind(m, "png_get_rowbytes", a.getRowbytes) &&
      bind(m, "png_read_image", a.readImage);
  if (!ok) {
    dlclose(m);
    return nullptr;
  }
  loaded = &api;
  return loaded;
}

}  // namespace tw::png
