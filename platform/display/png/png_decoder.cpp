#include <setjmp.h>

#include <cstring>

#include "display/png/png_encoder.h"
#include "display/png/png_library.h"

namespace tw::png {

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
  const Api* api = load();
  auto* src = static_cast<Source*>(api->getIoPtr(png));
  if (n > src->size - src->at) api->error(png, "truncated");
  memcpy(out, src->data + src->at, n);
  src->at += n;
}

// libpng's own handler would print the message; ours only jumps back.
// png_jmpbuf, spelled out so that it goes through the loaded library.
void onError(png_structp png, png_const_charp) { longjmp(*load()->setLongjmpFn(png, longjmp, sizeof(jmp_buf)), 1); }
void onWarning(png_structp, png_const_charp) {}

bool sizeAllowed(png_uint_32 w, png_uint_32 h, const DecodeLimits& limits) {
  return w > 0 && h > 0 && w <= limits.maxSide && h <= limits.maxSide &&
         static_cast<size_t>(w) * static_cast<size_t>(h) <= limits.maxPixels;
}

}  // namespace

bool decode(const uint8_t* data, size_t size, const DecodeLimits& limits, int& width, int& height,
            std::vector<uint32_t>& pixels, std::string& why) {
  width = height = 0;
  pixels.clear();
  static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  if (size < 8 || memcmp(data, kSignature, 8) != 0) {
    why = "not a PNG";
    return false;
  }
  const Api* api = load();
  if (!api) {
    why = "libpng cannot be loaded";
    return false;
  }
  png_structp png = api->createReadStruct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) {
    why = "out of memory";
    return false;
  }
  png_infop info = api->createInfoStruct(png);
  Source src{data, size};
  // Volatile: they are read after a jump back from libpng.
  png_bytep* volatile rows = nullptr;
  volatile bool ok = false;
  if (info && setjmp(*api->setLongjmpFn(png, longjmp, sizeof(jmp_buf))) == 0) {
    api->setReadFn(png, &src, readBytes);
    api->setUserLimits(png, limits.maxSide, limits.maxSide);
    api->setChunkMallocMax(png, limits.maxChunkBytes);
    api->readInfo(png, info);
    const png_uint_32 w = api->getImageWidth(png, info), h = api->getImageHeight(png, info);
    if (!sizeAllowed(w, h, limits)) {
      why = "a PNG beyond our size limits";
    } else {
      // Whatever its colour type and depth, read it as 8-bit B, G, R, x:
      // 0x00RRGGBB in memory on a little-endian machine.
      api->setStrip16(png);
      api->setPaletteToRgb(png);
      api->setExpandGray1248(png);
      api->setGrayToRgb(png);
      api->setStripAlpha(png);
      api->setBgr(png);
      api->setFiller(png, 0, PNG_FILLER_AFTER);
      api->setInterlaceHandling(png);
      api->readUpdateInfo(png, info);
      if (api->getRowbytes(png, info) != static_cast<size_t>(w) * 4) {
        why = "an unexpected PNG layout";
      } else {
        pixels.resize(static_cast<size_t>(w) * h);
        rows = new png_bytep[h];
        for (png_uint_32 y = 0; y < h; ++y)
          rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * w);
        api->readImage(png, rows);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        ok = true;
      }
    }
  } else {
    why = info ? "a damaged PNG" : "out of memory";
  }
  delete[] rows;
  api->destroyReadStruct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    width = height = 0;
    pixels.clear();
    pixels.shrink_to_fit();
  }
  // The filler byte is the high byte of each pixel: zero already.
  return ok;
}

}  // namespace tw::png
