#include "display/png/png_encoder.h"

#include <dlfcn.h>
#include <png.h>

#include <setjmp.h>

namespace tw::png {

namespace {

#define TW_PNG_STRINGIFY2(x) #x
#define TW_PNG_STRINGIFY(x) TW_PNG_STRINGIFY2(x)
// The library of the headers we were built with, by its run-time name.
constexpr const char kLibrary[] = "libpng" TW_PNG_STRINGIFY(PNG_LIBPNG_VER_DLLNUM) ".so." TW_PNG_STRINGIFY(
    PNG_LIBPNG_VER_SONUM);

// The entry points used, typed from libpng's own declarations.
struct Api {
  decltype(&png_create_write_struct) createWriteStruct = nullptr;
  decltype(&png_create_info_struct) createInfoStruct = nullptr;
  decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
  decltype(&png_set_longjmp_fn) setLongjmpFn = nullptr;
  decltype(&png_set_write_fn) setWriteFn = nullptr;
  decltype(&png_get_io_ptr) getIoPtr = nullptr;
  decltype(&png_set_IHDR) setIHDR = nullptr;
  decltype(&png_write_info) writeInfo = nullptr;
  decltype(&png_write_row) writeRow = nullptr;
  decltype(&png_write_end) writeEnd = nullptr;
};

template <typename F>
bool bind(void* module, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(module, name));
  return out != nullptr;
}

const Api* load() {
  static bool tried = false;
  static Api api;
  static const Api* loaded = nullptr;
  if (tried) return loaded;
  tried = true;
  void* m = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!m) return nullptr;
  const bool ok = bind(m, "png_create_write_struct", api.createWriteStruct) &&
                  bind(m, "png_create_info_struct", api.createInfoStruct) &&
                  bind(m, "png_destroy_write_struct", api.destroyWriteStruct) &&
                  bind(m, "png_set_longjmp_fn", api.setLongjmpFn) && bind(m, "png_set_write_fn", api.setWriteFn) &&
                  bind(m, "png_get_io_ptr", api.getIoPtr) && bind(m, "png_set_IHDR", api.setIHDR) &&
                  bind(m, "png_write_info", api.writeInfo) && bind(m, "png_write_row", api.writeRow) &&
                  bind(m, "png_write_end", api.writeEnd);
  if (!ok) {
    dlclose(m);
    return nullptr;
  }
  loaded = &api;
  return loaded;
}

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(load()->getIoPtr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

}  // namespace

bool available() { return load() != nullptr; }

std::vector<uint8_t> encode(const Surface& image) {
  std::vector<uint8_t> out;
  const Api* api = load();
  if (!api || image.width() <= 0 || image.height() <= 0) return out;
  png_structp png = api->createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? api->createInfoStruct(png) : nullptr;
  // Everything libpng may jump over is created before setjmp.
  std::vector<png_byte> row(static_cast<size_t>(image.width()) * 3);
  volatile bool ok = false;  // read after a jump back from libpng
  // png_jmpbuf, spelled out so that it goes through the loaded library.
  if (png && info && setjmp(*api->setLongjmpFn(png, longjmp, sizeof(jmp_buf))) == 0) {
    api->setWriteFn(png, &out, append, flushNothing);
    api->setIHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    api->writeInfo(png, info);
    for (int y = 0; y < image.height(); ++y) {
      const uint32_t* src = image.row(y);
      for (int x = 0; x < image.width(); ++x) {
        row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      api->writeRow(png, row.data());
    }
    api->writeEnd(png, nullptr);
    ok = true;
  }
  api->destroyWriteStruct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) out.clear();
  return out;
}

}  // namespace tw::png
