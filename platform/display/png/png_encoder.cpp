#include "display/png/png_encoder.h"

#include "display/png/png_library.h"

#include <setjmp.h>

namespace tw::png {

namespace {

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
