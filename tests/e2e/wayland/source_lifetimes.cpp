// Capture sources one after another and side by side in one process, as a
// backend that starts again or a benchmark with a source per case makes
// them: each must read the real screen however the others came and went.
//   source_lifetimes X1 Y1 RRGGBB1 X2 Y2 RRGGBB2
// reads the two points through a source made after another was destroyed,
// then through one made while another lived and read after that one was
// destroyed.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "display/screen/screen_source.h"
#include "display/screen/wayland/capture_source.h"

namespace {

using tw::display::screen::ScreenSource;

struct Point {
  int x, y;
  uint32_t color;
};

int failures = 0;

std::unique_ptr<ScreenSource> makeSource(const char* what) {
  tw::display::screen::SourceContext ctx;
  auto s = tw::display::screen::wayland::makeCaptureSource(ctx);
  if (!s) {
    std::printf("FAIL %s: no capture source\n", what);
    ++failures;
  }
  return s;
}

void expectColor(ScreenSource* s, const Point& p, const char* what) {
  if (!s) return;
  // A read after a release: a frame taken now, not one kept from before.
  s->markStale();
  uint32_t got = 0xFFFFFFFF;
  const bool ok = s->read(tw::Rect::fromSize(p.x, p.y, 1, 1), &got);
  if (ok && got == p.color) {
    std::printf("ok   %s: #%06X at %d,%d\n", what, got, p.x, p.y);
    return;
  }
  ++failures;
  if (ok)
    std::printf("FAIL %s: #%06X at %d,%d, not #%06X\n", what, got, p.x, p.y, p.color);
  else
    std::printf("FAIL %s: the read at %d,%d failed\n", what, p.x, p.y);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s X1 Y1 RRGGBB1 X2 Y2 RRGGBB2\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // what passed shows even after a crash
  const Point a{std::atoi(argv[1]), std::atoi(argv[2]), static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16))};
  const Point b{std::atoi(argv[4]), std::atoi(argv[5]), static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 16))};

  auto first = makeSource("the first source");
  expectColor(first.get(), a, "the first source");
  first.reset();

  auto second = makeSource("a source made after the first was destroyed");
  expectColor(second.get(), b, "a source made after the first was destroyed");
  expectColor(second.get(), a, "the same source again");

  // The usual replacement of one by another: the new one is made first.
  auto third = makeSource("a source made beside another");
  expectColor(third.get(), a, "a source made beside another");
  second.reset();
  expectColor(third.get(), b, "that source, after the other was destroyed");
  expectColor(third.get(), a, "that source again");
  third.reset();
  return failures ? 1 : 0;
}
