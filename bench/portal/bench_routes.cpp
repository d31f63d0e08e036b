// The Wayland routes to the screen, side by side in one session:
//   start/    making the route's source until its first frame is read (the
//             desktop changed once, as when the program's window maps)
//   pick/     a 60x60 read that must show the screen as it is after the
//             user's action (markStale), picks 200 ms apart as a user's are
//   change/   the desktop's colour changed (swaymsg), then picks until one
//             shows the new colour: how soon a route sees the screen change
//   repaint/  a 60x60 read of the last frame, as a repaint does
// The capture route's change/ (the compositor's next frame) is the
// yardstick for the others. Run inside a Wayland session with the portal: bench/portal/run.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "display/screen/screen_source.h"

namespace {

using tw::Rect;
using tw::Size;
namespace screen = tw::display::screen;

const Rect kMagnifier = Rect::fromSize(470, 345, 60, 60);

screen::SourceContext context() {
  screen::SourceContext ctx;
  ctx.rootSize = [] { return Size{1024, 768}; };
  return ctx;
}

// Changes the desktop's colour; false when swaymsg fails.
bool setDesktop(uint32_t colour) {
  char cmd[128];
  std::snprintf(cmd, sizeof cmd, "swaymsg output HEADLESS-1 bg '#%06X' solid_color >/dev/null",
                colour);
  return std::system(cmd) == 0;
}

void start(benchmark::State& state, const screen::Route* route) {
  std::vector<uint32_t> px(60 * 60);
  uint32_t colour = 0x405060;
  for (auto _ : state) {
    auto s = route->make(context());
    // A screen cast's producer may send its first frame only once the
    // screen changes, as it does when the program's window maps.
    state.PauseTiming();
    setDesktop(colour ^= 0x0F0F0F);
    state.ResumeTiming();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool ok = false;
    while (s && !(ok = s->read(kMagnifier, px.data())) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!ok) {
      state.SkipWithError("the route gave no frame");
      break;
    }
  }
}

// One source per route for the pick and repaint benchmarks, made after the
// start benchmark has made and ended its own.
screen::ScreenSource* lasting(const screen::Route* route) {
  static std::vector<std::pair<const screen::Route*, std::unique_ptr<screen::ScreenSource>>> made;
  for (auto& [r, s] : made)
    if (r == route) return s.get();
  made.emplace_back(route, route->make(context()));
  return made.back().second.get();
}

void pick(benchmark::State& state, const screen::Route* route) {
  screen::ScreenSource* s = lasting(route);
  if (!s) return state.SkipWithError("the route does not work here");
  std::vector<uint32_t> px(60 * 60);
  int64_t failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.ResumeTiming();
    s->markStale();
    if (!s->read(kMagnifier, px.data())) ++failed;
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["failed"] = static_cast<double>(failed);
}

void change(benchmark::State& state, const screen::Route* route) {
  screen::ScreenSource* s = lasting(route);
  if (!s) return state.SkipWithError("the route does not work here");
  // A desktop point no window covers.
  const Rect point = Rect::fromSize(1000, 740, 1, 1);
  uint32_t colour = 0x102030;
  int64_t missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!setDesktop(colour ^= 0x0F0F0F)) return state.SkipWithError("swaymsg failed");
    state.ResumeTiming();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    uint32_t px = 0;
    do {
      s->markStale();
      if (!s->read(point, &px)) px = 0;
    } while (px != colour && std::chrono::steady_clock::now() < deadline);
    if (px != colour) ++missed;
  }
  state.counters["missed"] = static_cast<double>(missed);
}

void repaint(benchmark::State& state, const screen::Route* route) {
  screen::ScreenSource* s = lasting(route);
  if (!s) return state.SkipWithError("the route does not work here");
  std::vector<uint32_t> px(60 * 60);
  for (auto _ : state) {
    s->read(kMagnifier, px.data());
    benchmark::DoNotOptimize(px.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const screen::Route& route : screen::waylandRoutes()) {
    const std::string name = route.name;
    benchmark::RegisterBenchmark(("start/" + name).c_str(), start, &route)
        ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("change/" + name).c_str(), change, &route)
        ->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("pick/" + name).c_str(), pick, &route)
        ->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("repaint/" + name).c_str(), repaint, &route)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
