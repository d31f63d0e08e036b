// The bitmap file writer on the layer's files and GDI: the files at each
// depth read back byte by byte, and the failures that must leave the user's
// earlier file alone. The writer runs on a program thread of the scenario
// driver, which answers its message boxes as a user would.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "export/bitmap_file.h"
#include "kernel/kernel_testing.h"
#include "panel/panel.h"
#include "testing/driver.h"
#include "winapi.h"

namespace fs = std::filesystem;

namespace {

const COLORREF kTopLeft = RGB(255, 0, 0);
const COLORREF kTopRight = RGB(0, 255, 0);
const COLORREF kBottomLeft = RGB(0, 0, 255);
const COLORREF kBottomRight = RGB(255, 255, 255);

// A 16x16 screen-compatible bitmap of four quadrants, written to path.
int writeQuadrants(const std::string& path, WORD bits) {
  HDC screen = GetDC(NULL);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const RECT quadrants[4] = {{0, 0, 8, 8}, {8, 0, 16, 8}, {0, 8, 8, 16}, {8, 8, 16, 16}};
  const COLORREF colours[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  for (int i = 0; i < 4; i++) fillSolid(memory, &quadrants[i], colours[i]);
  SelectObject(memory, previous);
  DeleteDC(memory);
  writeBitmapFile(path.c_str(), bits, screen, bitmap, 16);
  DeleteObject(bitmap);
  ReleaseDC(NULL, screen);
  return 0;
}

// A save of a bitmap already deleted: GetDIBits cannot read its pixels.
int writeStaleBitmap(const std::string& path) {
  HDC screen = GetDC(NULL);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  DeleteObject(bitmap);
  writeBitmapFile(path.c_str(), 24, screen, bitmap, 16);
  ReleaseDC(NULL, screen);
  return 0;
}

std::vector<unsigned char> contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putContent(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

uint32_t le(const std::vector<unsigned char>& d, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; i--) v = v << 8 | d.at(at + i);
  return v;
}

// The colour of image pixel (x, y), y counted from the top, decoded from the
// file's bytes as the BMP format defines them.
COLORREF decode(const std::vector<unsigned char>& d, int x, int y) {
  const uint32_t offset = le(d, 10, 4), width = le(d, 18, 4), height = le(d, 22, 4);
  const int bits = (int)le(d, 28, 2);
  const size_t row = (width * bits + 31) / 32 * 4;
  const size_t at = offset + (height - 1 - y) * row;  // bottom row first
  switch (bits) {
    case 24:
      return RGB(d.at(at + x * 3 + 2), d.at(at + x * 3 + 1), d.at(at + x * 3));
    case 16: {
      uint32_t w = le(d, at + x * 2, 2);
      auto wide = [](uint32_t five) { return (BYTE)(five * 255 / 31); };
      return RGB(wide(w >> 10 & 31), wide(w >> 5 & 31), wide(w & 31));
    }
    case 8: {
      size_t entry = 54 + 4 * (size_t)d.at(at + x);
      return RGB(d.at(entry + 2), d.at(entry + 1), d.at(entry));
    }
  }
  return CLR_INVALID;
}

class BitmapFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tintwell-bmp-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    tw::kernel::clearWriteFault();
    std::error_code ignored;
    for (auto& entry : fs::directory_iterator(folder_, ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }

  // The names in the folder, so a left-over temporary file shows.
  std::vector<std::string> names() {
    std::vector<std::string> all;
    for (auto& entry : fs::directory_iterator(folder_)) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }

  // The message box the writer shows while the program waits in it: the
  // text, the path as caption, no owner. Enter closes it.
  void expectBox(tw::testing::Driver& driver, const std::string& path, const char* text) {
    HWND box = driver.findWindow(nullptr, path.c_str());
    ASSERT_NE(box, nullptr) << "no message box captioned with the path";
    EXPECT_EQ(driver.windowText(GetDlgItem(box, 0xFFFF)), text);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    driver.key(VK_RETURN);
  }

  fs::path folder_;
};

struct DepthCase {
  WORD bits;
  size_t length, offset;
};

TEST_F(BitmapFile, WritesEachDepthBottomRowFirst) {
  const DepthCase cases[] = {{24, 822, 54}, {16, 566, 54}, {8, 1334, 1078}};
  auto pathOf = [&](const DepthCase& c) { return (folder_ / ("area" + std::to_string(c.bits) + ".bmp")).string(); };
  tw::testing::Driver driver;
  driver.start([&] {
    for (const DepthCase& c : cases) writeQuadrants(pathOf(c), c.bits);
    return 0;
  });
  driver.waitIdle();
  ASSERT_TRUE(driver.finished()) << "the writer showed something";
  EXPECT_EQ(names(), (std::vector<std::string>{"area16.bmp", "area24.bmp", "area8.bmp"})) << "no temporary file left";

  for (const DepthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits");
    std::vector<unsigned char> d = contentOf(pathOf(c));
    ASSERT_EQ(d.size(), c.length);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(le(d, 2, 4), c.length);
    EXPECT_EQ(le(d, 10, 4), c.offset);
    EXPECT_EQ(le(d, 14, 4), 40u);
    EXPECT_EQ(le(d, 18, 4), 16u);
    EXPECT_EQ(le(d, 22, 4), 16u) << "positive: bottom-up";
    EXPECT_EQ(le(d, 26, 2), 1u);
    EXPECT_EQ(le(d, 28, 2), c.bits);
    EXPECT_EQ(le(d, 30, 4), 0u) << "BI_RGB";
    EXPECT_EQ(le(d, 34, 4), c.length - c.offset);
    EXPECT_EQ(decode(d, 0, 0), kTopLeft);
    EXPECT_EQ(decode(d, 15, 0), kTopRight);
    EXPECT_EQ(decode(d, 0, 15), kBottomLeft);
    EXPECT_EQ(decode(d, 15, 15), kBottomRight);
  }
  // The first stored pixel is the bottom-left one: blue, as B, G, R.
  EXPECT_EQ(le(contentOf(pathOf(cases[0])), 54, 3), 0x0000FFu);
}

TEST_F(BitmapFile, ReplacesAnEarlierFileWithoutAQuestion) {
  const fs::path target = folder_ / "shot.bmp";
  putContent(target, std::string(5000, 'x'));
  tw::testing::Driver driver;
  driver.start([&] { return writeQuadrants(target.string(), 24); });
  driver.waitIdle();
  ASSERT_TRUE(driver.finished());
  EXPECT_EQ(fs::file_size(target), 822u);
  EXPECT_EQ(names(), std::vector<std::string>{"shot.bmp"});
}

// A read-only file and a missing folder cannot be opened: nothing is written.
TEST_F(BitmapFile, ReportsATargetItCannotOpen) {
  const fs::path locked = folder_ / "locked.bmp";
  putContent(locked, "earlier");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path missing = folder_ / "no-such-folder" / "shot.bmp";

  tw::testing::Driver driver;
  driver.start([&] {
    writeQuadrants(locked.string(), 24);
    writeQuadrants(missing.string(), 24);
    return 0;
  });
  for (const fs::path& target : {locked, missing}) {
    SCOPED_TRACE(target.string());
    driver.waitIdle();
    EXPECT_EQ(contentOf(locked), (std::vector<unsigned char>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(names(), std::vector<std::string>{"locked.bmp"});
    expectBox(driver, target.string(), "Error opening file");
  }
  driver.waitIdle();
  EXPECT_TRUE(driver.finished());
}

// A save that fails anywhere on the way leaves the earlier file as it was
// and no temporary file behind: a write at the header, the info block or the
// pixels, the flush that forces the data to the disk, the close that reports
// a write put off until then, and pixels that cannot be read.
TEST_F(BitmapFile, AFailedWriteKeepsTheEarlierFile) {
  const fs::path target = folder_ / "shot.bmp";
  struct Case {
    const char* what;
    std::function<void()> fault;
    bool staleBitmap = false;
  };
  const Case cases[] = {
      {"a full disk at once", [] { tw::kernel::failWritesAfter(0); }},
      {"a full disk in the file header", [] { tw::kernel::failWritesAfter(20); }},
      {"a full disk in the info block", [] { tw::kernel::failWritesAfter(100); }},
      {"a full disk at the last pixel byte", [] { tw::kernel::failWritesAfter(821); }},
      {"a failed flush", [] { tw::kernel::failFlushWith(ERROR_WRITE_FAULT); }},
      {"a failed close", [] { tw::kernel::failCloseWith(ERROR_WRITE_FAULT); }},
      {"unreadable pixels", [] {}, true},
  };
  putContent(target, "earlier");
  tw::testing::Driver driver;
  driver.start([&] {
    for (const Case& c : cases) {
      c.fault();
      if (c.staleBitmap)
        writeStaleBitmap(target.string());
      else
        writeQuadrants(target.string(), 24);
      tw::kernel::clearWriteFault();
    }
    return 0;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.waitIdle();
    EXPECT_EQ(contentOf(target), (std::vector<unsigned char>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(names(), std::vector<std::string>{"shot.bmp"});
    expectBox(driver, target.string(), "Error Writing file");
  }
  driver.waitIdle();
  EXPECT_TRUE(driver.finished());
}

}  // namespace
