// The headless screen: composition in z-order, reads off the screen, the
// screenshot file, and the idle handshake.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "display/headless/headless_backend.h"

namespace tw::display::headless {
namespace {

Surface filled(int w, int h, uint32_t p) { return Surface(w, h, p); }

WindowId shown(HeadlessBackend& b, Rect frame, uint32_t color, WindowRole role = WindowRole::Normal,
               bool topmost = false, WindowId owner = 0) {
  WindowSpec s;
  s.frame = frame;
  s.role = role;
  s.topmost = topmost;
  s.owner = owner;
  WindowId id = b.createWindow(s);
  Surface px = filled(frame.width(), frame.height(), color);
  b.present(id, px, px.bounds());
  b.showWindow(id, true);
  return id;
}

TEST(HeadlessScreen, ComposesLayersAndReadsBlackOffTheScreen) {
  HeadlessBackend b({100, 80});
  b.setDesktopGradient(0x000000, 0x0000FF, true);
  EXPECT_EQ(b.screenPixel(0, 5), 0x000000u);
  EXPECT_EQ(b.screenPixel(99, 5), 0x0000FFu);

  WindowId top = shown(b, {10, 10, 40, 40}, 0x111111, WindowRole::Normal, true);
  WindowId normal = shown(b, {20, 20, 60, 60}, 0x222222);
  b.raiseWindow(normal);  // raising a normal window keeps it under the topmost one
  WindowId dialog = shown(b, {30, 30, 50, 50}, 0x333333, WindowRole::Dialog, false, top);
  WindowId menu = shown(b, {35, 35, 45, 45}, 0x444444, WindowRole::Popup);
  b.raiseWindow(top);  // its dialog comes along above it
  EXPECT_EQ(b.screenPixel(25, 25), 0x111111u);
  EXPECT_EQ(b.screenPixel(55, 55), 0x222222u);
  EXPECT_EQ(b.screenPixel(32, 32), 0x333333u);
  EXPECT_EQ(b.screenPixel(40, 40), 0x444444u);
  EXPECT_EQ(b.windowAt({40, 40}), menu);
  EXPECT_EQ(b.windowAt({32, 32}), dialog);

  // A rectangle across the screen's corner: black outside, composed inside.
  uint32_t px[4];
  b.readScreen({-1, -1, 1, 1}, px);
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(px[1], 0u);
  EXPECT_EQ(px[2], 0u);
  EXPECT_EQ(px[3], b.screenPixel(0, 0));

  b.minimizeWindow(top);
  EXPECT_EQ(b.screenPixel(25, 25), 0x222222u);
  b.destroyWindow(normal);
  EXPECT_EQ(b.screenPixel(55, 55), b.screenPixel(55, 0));  // the desktop again
}

TEST(HeadlessScreen, ScreenshotIsAReadablePngOfTheWholeScreen) {
  HeadlessBackend b({64, 48});
  b.setDesktopPattern([](int x, int y) { return static_cast<uint32_t>((x << 16) | (y << 8) | 7); });
  shown(b, {5, 5, 9, 8}, 0xABCDEF);
  std::string path = TW_BINARY_DIR "/headless_screenshot.png";
  ASSERT_TRUE(b.screenshot(path));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(img.width, 64u);
  EXPECT_EQ(img.height, 48u);
  auto at = [&](int x, int y) {
    const png_byte* p = &rgb[(static_cast<size_t>(y) * 64 + x) * 3];
    return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
  };
  EXPECT_EQ(at(63, 47), (63u << 16) | (47u << 8) | 7u);
  EXPECT_EQ(at(6, 6), 0xABCDEFu);
  EXPECT_FALSE(b.screenshot("/nonexistent-dir/x.png"));
}

TEST(HeadlessScreen, SizeComesFromTheEnvironment) {
  setenv("TINTWELL_SCREEN", "640x480", 1);
  EXPECT_EQ(HeadlessBackend::defaultScreenSize(), (Size{640, 480}));
  setenv("TINTWELL_SCREEN", "nonsense", 1);
  EXPECT_EQ(HeadlessBackend::defaultScreenSize(), (Size{1024, 768}));
  unsetenv("TINTWELL_SCREEN");
}

TEST(HeadlessScreen, IdleOnlyWhileTheProgramWaitsWithNothingQueued) {
  HeadlessBackend b({10, 10});
  EXPECT_FALSE(b.waitIdle(20));  // nobody waits yet
  std::atomic<int> got{0};
  std::thread program([&] {
    Event e;
    while (b.waitEvent(e, -1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // busy with it
      if (e.type == EventType::KeyPress) ++got;
      if (e.vk == 'Q') return;
    }
  });
  ASSERT_TRUE(b.waitIdle(2000));
  b.pressKey('A', 'a');
  b.pressKey('B', 'b');
  ASSERT_TRUE(b.waitIdle(2000));
  EXPECT_EQ(got.load(), 2);  // both handled before it was idle again
  EXPECT_EQ(b.keysDown().count('A'), 1u);
  b.pressKey('Q', 'q');
  program.join();
  b.setProgramEnded(true);
  EXPECT_TRUE(b.waitIdle(0));
}

}  // namespace
}  // namespace tw::display::headless
