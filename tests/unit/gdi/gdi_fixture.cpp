#include "gdi_fixture.h"

#include <cstdio>
#include <sstream>

namespace gdi_test {

MemoryCanvas::MemoryCanvas(int w, int h, uint32_t fill) {
  HDC screen = tw::gdi::createScreenDC();
  dc_ = CreateCompatibleDC(screen);
  bitmap_ = CreateCompatibleBitmap(screen, w, h);
  tw::gdi::destroyDC(screen);
  old_ = SelectObject(dc_, bitmap_);
  RECT all{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(tw::colorrefFromPixel(fill));
  FillRect(dc_, &all, b);
  DeleteObject(b);
}

MemoryCanvas::~MemoryCanvas() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

tw::Surface picture(const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  tw::Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.setPixel(x, y, legend.at(rows[y][x]));
  return s;
}

tw::Surface crop(const tw::Surface& s, const tw::Rect& r) {
  tw::Surface out(r.width(), r.height());
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, s.pixel(r.left + x, r.top + y));
  return out;
}

namespace {
void writePpm(const tw::Surface& s, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", s.width(), s.height());
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      uint32_t p = s.pixel(x, y);
      unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                              static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}
}  // namespace

::testing::AssertionResult sameImage(const tw::Surface& actual, const tw::Surface& expected,
                                     const std::string& name) {
  std::ostringstream why;
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    why << "size " << actual.width() << "x" << actual.height() << ", expected "
        << expected.width() << "x" << expected.height();
  } else {
    for (int y = 0; y < actual.height() && why.str().empty(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if (actual.pixel(x, y) != expected.pixel(x, y)) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "pixel (%d,%d) is %06X, expected %06X", x, y,
                        actual.pixel(x, y), expected.pixel(x, y));
          why << buf;
          break;
        }
  }
  if (why.str().empty()) return ::testing::AssertionSuccess();
  writePpm(actual, name + ".actual.ppm");
  writePpm(expected, name + ".expected.ppm");
  return ::testing::AssertionFailure()
         << name << ": " << why.str() << " (images written to " << name
         << ".actual.ppm and " << name << ".expected.ppm in the working directory)";
}

}  // namespace gdi_test
