// One full repaint of the panel on the headless screen: everything paintPanel
// does, the magnifier's screen copy and the four field texts included.
//   TINTWELL_DISPLAY=headless build/bench/program/bench_program
// Instructions per paint and their split by call: bench/program/callgrind.sh
// build. By hand: run it under valgrind --tool=callgrind
// --toggle-collect='paintPanel(HWND__*)' (and --toggle-collect=GetPixel
// for the shown paint) and divide by the calls of EndPaint.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"
#include "display/backend.h"
#include "panel/panel.h"
#include "probe/probe.h"
#include "tintwell_ids.h"
#include "winapi.h"

namespace {

// The main window as the main routine makes it, on this thread.
HWND openMainWindow() {
  static HWND window = [] {
    setenv("TINTWELL_DISPLAY", "headless", 0);
    if (!tw::display::backend()) return HWND{};
    HINSTANCE instance = GetModuleHandleA(NULL);
    LoadStringA(instance, IDS_APP_TITLE, windowTitle, STRING_BUFFER_SIZE);
    LoadStringA(instance, IDS_WINDOW_CLASS, windowClassName, STRING_BUFFER_SIZE);
    registerMainClass(instance);
    if (!createMainWindow(instance, SW_SHOWNORMAL)) return HWND{};
    return FindWindowA(windowClassName, windowTitle);
  }();
  return window;
}

// The main window with a picked colour and a long coordinate, so every text
// has its full length; NULL (and the benchmark skipped) where it cannot be made.
HWND openPickedWindow(benchmark::State& state, unsigned short zoomLevel) {
  HWND window = openMainWindow();
  if (!window) {
    state.SkipWithError("the main window could not be created");
    return NULL;
  }
  probeState.pickedColor = RGB(0xAB, 0xCD, 0xEF);
  probeState.sampleX = -32768;
  probeState.sampleY = 32767;
  probeState.zoomLevel = zoomLevel;
  return window;
}

void BM_PaintPanel(benchmark::State& state) {
  HWND window = openPickedWindow(state, (unsigned short)state.range(0));
  if (!window) return;
  for (auto _ : state) {
    // The whole client area invalid, as every handler leaves it.
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE);
    paintPanel(window);
  }
}
BENCHMARK(BM_PaintPanel)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The paint after an arrow key: the sample point one pixel on, so one
// coordinate's text is new at each paint and the others are as before.
void BM_PaintPanelMoved(benchmark::State& state) {
  HWND window = openPickedWindow(state, 0);
  if (!window) return;
  for (auto _ : state) {
    probeState.sampleX = (short)(probeState.sampleX + 1);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE);
    paintPanel(window);
  }
}
BENCHMARK(BM_PaintPanelMoved)->Unit(benchmark::kMicrosecond);

// The same, and the paint shown: a read of the screen over the window
// presents what the paint drew first, as the queue running dry does.
void BM_PaintPanelShown(benchmark::State& state) {
  HWND window = openPickedWindow(state, (unsigned short)state.range(0));
  if (!window) return;
  RECT frame;
  GetWindowRect(window, &frame);
  HDC screen = GetDC(NULL);
  for (auto _ : state) {
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE);
    paintPanel(window);
    benchmark::DoNotOptimize(GetPixel(screen, frame.left + 10, frame.top + 50));
  }
  ReleaseDC(NULL, screen);
}
BENCHMARK(BM_PaintPanelShown)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
