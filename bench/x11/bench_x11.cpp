// readScreen of the magnifier's 60x60 square and present of the 196x150
// panel, on Xvfb at 1024x768 and at 7680x4320.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/x11/x11_backend.h"
#include "xvfb.h"

namespace {

using tw::Rect;
using tw::Surface;
using tw::display::Backend;

struct Screen {
  std::string size;
  std::unique_ptr<tw::testing_x11::Xvfb> server;
  std::unique_ptr<Backend> backend;
  tw::display::WindowId panel = 0;
};

void readScreen(benchmark::State& state, Backend* b, Rect r) {
  std::vector<uint32_t> dst(static_cast<size_t>(r.width()) * r.height());
  for (auto _ : state) {
    b->readScreen(r, dst.data());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dst.size()));
}

void present(benchmark::State& state, Backend* b, tw::display::WindowId w) {
  // A different picture each time, as after a new pick.
  const Surface pictures[2] = {Surface(196, 150, 0x204060), Surface(196, 150, 0xC0A080)};
  int i = 0;
  for (auto _ : state) {
    const Surface& s = pictures[i ^= 1];
    b->present(w, s, s.bounds());
  }
  // The last presentation has reached the screen.
  std::vector<uint32_t> one(1);
  b->readScreen(Rect::fromSize(300, 300, 1, 1), one.data());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!tw::testing_x11::Xvfb::installed()) {
    std::fprintf(stderr, "bench_x11: Xvfb is not installed\n");
    return 1;
  }
  std::vector<Screen> screens;
  for (const char* size : {"1024x768", "7680x4320"}) {
    Screen s;
    s.size = size;
    s.server = std::make_unique<tw::testing_x11::Xvfb>(std::string(size) + "x24");
    if (!s.server->ok()) {
      std::fprintf(stderr, "bench_x11: Xvfb %s did not start\n", size);
      return 1;
    }
    s.backend = tw::display::x11::create();  // on the DISPLAY just started
    if (!s.backend) return 1;
    tw::display::WindowSpec desc;
    desc.frame = Rect::fromSize(300, 300, 196, 150);
    desc.title = "Tintwell";
    desc.topmost = true;
    s.panel = s.backend->createWindow(desc);
    s.backend->showWindow(s.panel, true);
    screens.push_back(std::move(s));
  }
  for (Screen& s : screens) {
    Backend* b = s.backend.get();
    benchmark::RegisterBenchmark(("readScreen_60x60/" + s.size).c_str(), readScreen, b, Rect::fromSize(470, 345, 60, 60));
    benchmark::RegisterBenchmark(("readScreen_60x60_off_edge/" + s.size).c_str(), readScreen, b,
                                 Rect::fromSize(-30, -30, 60, 60));
    benchmark::RegisterBenchmark(("readScreen_600x600/" + s.size).c_str(), readScreen, b,
                                 Rect::fromSize(100, 100, 600, 600));
    benchmark::RegisterBenchmark(("present_196x150/" + s.size).c_str(), present, b, s.panel);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
