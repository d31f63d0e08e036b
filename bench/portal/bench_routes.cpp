// The Wayland routes to the screen, side by side in one session:
//   start/    making the route's source until its first frame is read (the
//             desktop changed once, as when the program's window maps)
//   pick/     a 60x60 read that must show the screen as it is after the
//             user's action (markStale) and a move of the sample point by a
//             pixel, picks 200 ms apart as a user's are, on a still screen
//   reopen/   a pick after the idle spell, when a route shares the screen
//             only while the user picks: from the action until a read
//             succeeds (the route reopens, then its frame repaints)
//   change/   the desktop's colour changed (swaymsg), then picks until one
//             shows the new colour: how soon a route sees the screen change
//   repaint/  a 60x60 read of the last frame, as a repaint does
// The capture route's change/ (the compositor's next frame) is the
// yardstick for the others. Run inside a Wayland session with the portal:
// bench/portal/run.sh (sway), bench/portal/gnome.sh (GNOME, where
// TW_BENCH_DESKTOP=gnome sets the desktop's colour through gsettings).
#include <benchmark/benchmark.h>
#include <poll.h>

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
// The magnifier after a nudge of the sample point: a part of the screen the
// last read did not cover, which a route must read anew.
Rect nudged(int i) { return Rect::fromSize(470 + (i & 1), 345, 60, 60); }

screen::SourceContext context() {
  screen::SourceContext ctx;
  ctx.rootSize = [] { return Size{1024, 768}; };
  return ctx;
}

// Changes the desktop's colour; false when swaymsg fails.
bool setDesktop(uint32_t colour) {
  char cmd[160];
  const char* desktop = std::getenv("TW_BENCH_DESKTOP");
  if (desktop && std::strcmp(desktop, "gnome") == 0)
    std::snprintf(cmd, sizeof cmd,
                  "gsettings set org.gnome.desktop.background primary-color '#%06X'", colour);
  else
    std::snprintf(cmd, sizeof cmd, "swaymsg output HEADLESS-1 bg '#%06X' solid_color >/dev/null",
                  colour);
  return std::system(cmd) == 0;
}

// Services a source as the backend's event wait does, for ms at most.
void service(screen::ScreenSource& s, int ms) {
  pollfd p{s.pollFd(), POLLIN, 0};
  const bool readable = p.fd >= 0 && poll(&p, 1, ms) > 0;
  s.dispatch(readable);
  s.takeNewFrame();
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
      service(*s, 1);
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
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The share open and the screen still, as between two picks.
    for (int t = 0; t < 10; ++t) service(*s, 20);
    s->read(nudged(i), px.data());
    state.ResumeTiming();
    s->markStale();
    if (!s->read(nudged(++i), px.data())) ++failed;
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["failed"] = static_cast<double>(failed);
}

void reopen(benchmark::State& state, const screen::Route* route) {
  screen::ScreenSource* s = lasting(route);
  if (!s) return state.SkipWithError("the route does not work here");
  std::vector<uint32_t> px(60 * 60);
  int64_t missed = 0;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Past the idle spell: the share has closed.
    const auto idle = std::chrono::steady_clock::now() + std::chrono::milliseconds(6000);
    while (std::chrono::steady_clock::now() < idle) service(*s, 50);
    state.ResumeTiming();
    s->markStale();
    ++i;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool ok = s->read(nudged(i), px.data());
    while (!ok && std::chrono::steady_clock::now() < deadline) {
      service(*s, 5);
      ok = s->read(nudged(i), px.data());
    }
    if (!ok) ++missed;
  }
  state.counters["missed"] = static_cast<double>(missed);
}

void change(benchmark::State& state, const screen::Route* route) {
  screen::ScreenSource* s = lasting(route);
  if (!s) return state.SkipWithError("the route does not work here");
  // Desktop points no window covers.
  uint32_t colour = 0x102030;
  int64_t missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!setDesktop(colour ^= 0x0F0F0F)) return state.SkipWithError("swaymsg failed");
    state.ResumeTiming();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    uint32_t px = 0;
    int i = 0;
    do {
      // Each read a pick one pixel along: a read the route must answer anew.
      s->markStale();
      if (!s->read(Rect::fromSize(1000 + (++i & 1), 740, 1, 1), &px)) px = 0;
      if (px != colour) service(*s, 1);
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
    if (name == "screencast")
      benchmark::RegisterBenchmark(("reopen/" + name).c_str(), reopen, &route)
          ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
