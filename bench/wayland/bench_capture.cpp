// The capture route, on the compositor WAYLAND_DISPLAY names (run.sh starts
// a headless sway with an animated window at (0,0) 100x100, which changes
// at every frame, and a still desktop elsewhere):
//   frame_interval      the time between new frames of a screen that changes
//                       at every frame, seen as the backend sees them
//                       (polling the source, taking the new frame): the peer
//   pick_after_release  markStale() as on a button release, then the 60x60
//                       read of a new point: it must come within two frames
//   repaint_read        the 60x60 read again, with nothing new: it must not
//                       wait for a capture, on a still or a changing screen
// Each case has a source of its own, made before its timing starts. The
// summary gives each as a ratio to the frame interval.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/screen/screen_source.h"
#include "display/screen/wayland/capture_source.h"

namespace {

using tw::Rect;
using tw::display::screen::ScreenSource;
using Clock = std::chrono::steady_clock;

std::map<std::string, double> meanMs;  // per benchmark, from its last run

double elapsedMs(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::unique_ptr<ScreenSource> openSource() {
  tw::display::screen::SourceContext ctx;
  return tw::display::screen::wayland::makeCaptureSource(ctx);
}

// What the backend's event wait does for the source, until a new frame.
bool waitNewFrame(ScreenSource* source, int timeoutMs) {
  const Clock::time_point start = Clock::now();
  while (elapsedMs(start) < timeoutMs) {
    const int fd = source->pollFd();
    pollfd p{fd, POLLIN, 0};
    const int r = fd >= 0 ? poll(&p, 1, 50) : 0;
    source->dispatch(r > 0);
    if (source->takeNewFrame()) return true;
  }
  return false;
}

void record(benchmark::State& state, const char* name, double totalMs) {
  meanMs[name] = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
}

void frameInterval(benchmark::State& state) {
  auto source = openSource();
  if (!source) return state.SkipWithError("no capture source");
  std::vector<uint32_t> px(60 * 60);
  const Rect animated = Rect::fromSize(20, 20, 60, 60);
  source->read(animated, px.data());
  waitNewFrame(source.get(), 500);
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point t = Clock::now();
    // The repaint a new frame causes reads, which keeps the source watching.
    if (!waitNewFrame(source.get(), 1000)) state.SkipWithError("no new frame: is the animated window there?");
    source->read(animated, px.data());
    total += elapsedMs(t);
  }
  record(state, "frame_interval", total);
}

void pickAfterRelease(benchmark::State& state) {
  auto source = openSource();
  if (!source) return state.SkipWithError("no capture source");
  std::vector<uint32_t> px(60 * 60);
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    // A new point each time, on the still desktop.
    const Rect r = Rect::fromSize(300 + (i++ % 8) * 70, 400, 60, 60);
    const Clock::time_point t = Clock::now();
    source->markStale();
    if (!source->read(r, px.data())) state.SkipWithError("the pick's read failed");
    total += elapsedMs(t);
  }
  record(state, "pick_after_release", total);
}

void repaintRead(benchmark::State& state, Rect r, const char* name) {
  auto source = openSource();
  if (!source) return state.SkipWithError("no capture source");
  std::vector<uint32_t> px(static_cast<size_t>(r.width()) * r.height());
  source->markStale();
  source->read(r, px.data());  // the pick; what follows are repaints
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const Clock::time_point t = Clock::now();
    if (!source->read(r, px.data())) state.SkipWithError("the repaint's read failed");
    total += elapsedMs(t);
    benchmark::DoNotOptimize(px.data());
    // Let frames arrive between repaints, as the message loop's wait does
    // (without waiting here).
    const int fd = source->pollFd();
    pollfd p{fd, POLLIN, 0};
    source->dispatch(fd >= 0 && poll(&p, 1, 0) > 0);
    frames += source->takeNewFrame();
  }
  // Over the animated window frames keep coming while the reads go on.
  state.counters["new_frames"] = static_cast<double>(frames);
  record(state, name, total);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!openSource()) {
    std::fprintf(stderr, "bench_wayland: no capture route (WAYLAND_DISPLAY, screen copy); see run.sh\n");
    return 1;
  }
  benchmark::RegisterBenchmark("frame_interval", frameInterval)->Iterations(60)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pick_after_release", pickAfterRelease)
      ->Iterations(60)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("repaint_read/still", repaintRead, Rect::fromSize(470, 345, 60, 60),
                               "repaint_read/still")
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("repaint_read/changing", repaintRead, Rect::fromSize(20, 20, 60, 60),
                               "repaint_read/changing")
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  const double frame = meanMs["frame_interval"];
  if (frame > 0) {
    std::printf("\nframe interval %.2f ms (measured above); as a ratio to it:\n", frame);
    for (const char* name : {"pick_after_release", "repaint_read/still", "repaint_read/changing"})
      if (meanMs.count(name)) std::printf("  %-24s %.6f frames\n", name, meanMs[name] / frame);
  }
  benchmark::Shutdown();
  return 0;
}
