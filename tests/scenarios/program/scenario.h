// The fixture of the program's scenarios: the real program, started through
// its entry routine on the headless screen, played by a user through the
// driver. A test reads only what a user would see or get: screen pixels,
// window texts, the focus, the cursor, the clipboard, files, the exit code.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "testing/driver.h"
#include "tintwell_ids.h"
#include "user/frame_theme.h"
#include "winapi.h"

namespace scenario {

using tw::testing::Button;
using tw::Point;
using tw::testing::Driver;
using tw::testing::ModAlt;
using tw::testing::ModControl;
using tw::testing::ModShift;

// Every screen pixel tells where it is: red the column, green the row (both
// modulo 256), blue fixed, so a wrong pixel names the place it came from.
inline uint32_t placeColor(int x, int y) {
  return (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | 0x5A;
}

inline uint8_t redOf(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline uint8_t greenOf(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline uint8_t blueOf(uint32_t rgb) { return rgb & 0xFF; }

// The texts the four value fields show for a colour.
struct FieldTexts {
  std::string red, green, blue, hex;
  bool operator==(const FieldTexts&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const FieldTexts& f) {
  return o << '"' << f.red << "\", \"" << f.green << "\", \"" << f.blue << "\", \"" << f.hex << '"';
}
inline FieldTexts textsOf(uint32_t rgb) {
  char hex[8];
  snprintf(hex, sizeof hex, "#%02X%02X%02X", redOf(rgb), greenOf(rgb), blueOf(rgb));
  return {std::to_string(redOf(rgb)), std::to_string(greenOf(rgb)), std::to_string(blueOf(rgb)), hex};
}

// A folder of its own for one test, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintwell-scenario-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t rgbOf(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }
inline uint32_t sysColor(int index) { return rgbOf(GetSysColor(index)); }

// A small picture drawn by the layer's own GDI in a memory DC, for what the
// panel should show where the exact pixels are the layer's (text, icons).
class Golden {
 public:
  Golden(int width, int height, uint32_t background) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(NULL);
    HDC screen = GetDC(NULL);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(NULL, screen);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH brush = CreateSolidBrush(RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF));
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~Golden() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Golden(const Golden&) = delete;
  Golden& operator=(const Golden&) = delete;

  HDC dc() { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t pixel(int x, int y) { return rgbOf(GetPixel(dc_, x, y)); }

  // Text as the panel draws it: the GUI font, black on an opaque background.
  void text(int x, int y, const std::string& s, uint32_t background) {
    SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc_, RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF));
    TextOutA(dc_, x, y, s.c_str(), (int)s.size());
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Pixels where `shown` differs from the golden picture; the first few are
// reported with their place.
// An empty `what` reports nothing.
template <typename Shown>
int differences(Golden& golden, Shown shown, const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < golden.height(); y++)
    for (int x = 0; x < golden.width(); x++) {
      uint32_t want = golden.pixel(x, y), got = shown(x, y);
      if (got != want && wrong++ < 3 && !what.empty())
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got << " instead of " << want;
    }
  return wrong;
}

inline SIZE textExtent(const std::string& s) {
  HDC dc = CreateCompatibleDC(NULL);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &size);
  DeleteDC(dc);
  return size;
}

// The created handles alive of every kind, indexed by HandleKind.
using HandleCounts = std::array<size_t, (size_t)tw::HandleKind::Count>;
inline HandleCounts liveCounts(Driver& driver) {
  HandleCounts out{};
  for (size_t k = 1; k < out.size(); k++) out[k] = driver.liveObjects((tw::HandleKind)k);
  return out;
}
// The kinds whose count changed, as "menu +1, window -2"; empty if none.
inline std::string handleChanges(const HandleCounts& before, const HandleCounts& after) {
  std::string out;
  for (size_t k = 1; k < before.size(); k++) {
    long delta = (long)after[k] - (long)before[k];
    if (delta == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::string(tw::handleKindName((tw::HandleKind)k)) + (delta > 0 ? " +" : " ") + std::to_string(delta);
  }
  return out;
}

class ProgramScenario : public ::testing::Test {
 protected:
  // Starts the program with the desktop already set, waits for its first
  // idle and finds its window and fields.
  void startProgram() {
    baseline_ = liveCounts(driver);
    driver.start(tintwellEntry);
    window = driver.findWindow("TINTW", "Tintwell");
    ASSERT_NE(window, nullptr) << "the main window";
    origin = driver.clientOrigin(window);
    findFields();
  }

  // The handles of every kind the program has alive, less what was alive
  // before it started, as "menu +1, window +2": empty once it has ended
  // cleanly.
  std::string leakedObjects() { return handleChanges(baseline_, liveCounts(driver)); }

  // The screen pixel showing client pixel (x, y), at any display scale.
  POINT onScreen(int x, int y) { return driver.screenPointOf(window, x, y); }
  uint32_t clientPixel(int x, int y) {
    POINT p = onScreen(x, y);
    return driver.screenPixel(p.x, p.y);
  }

  void moveTo(int x, int y) {
    POINT p = onScreen(x, y);
    driver.movePointer(p.x, p.y);
  }
  void pressAt(int x, int y, Button b = Button::Left) {
    moveTo(x, y);
    driver.press(b);
  }
  void clickAt(int x, int y, Button b = Button::Left) {
    POINT p = onScreen(x, y);
    driver.click(p.x, p.y, b);
  }

  // The pipette or area drag: press on the button, move out in a few steps,
  // release at a screen point.
  void dragFrom(int cx, int cy, int screenX, int screenY) {
    POINT p = onScreen(cx, cy);
    driver.drag({p.x, p.y}, {screenX, screenY});
  }
  void pickAt(int screenX, int screenY) { dragFrom(179, 15, screenX, screenY); }
  void areaDragTo(int screenX, int screenY) { dragFrom(179, 95, screenX, screenY); }

  FieldTexts fieldTexts() {
    return {driver.windowText(redField), driver.windowText(greenField), driver.windowText(blueField),
            driver.windowText(hexField)};
  }

  // Text drawn at a client point as the panel draws it: the same pixels as
  // TextOutA gives on the panel grey. With `report`, the first differences
  // are test failures.
  bool showsText(int x, int y, const std::string& text, bool report = false) {
    SIZE size = textExtent(text);
    const uint32_t grey = sysColor(COLOR_INACTIVEBORDER);
    Golden golden(size.cx, size.cy, grey);
    golden.text(0, 0, text, grey);
    return differences(golden, [&](int u, int v) { return clientPixel(x + u, y + v); }, report ? text : "") == 0;
  }
  void expectText(int x, int y, const std::string& text) {
    EXPECT_TRUE(showsText(x, y, text, true)) << "\"" << text << "\" at " << x << "," << y;
  }
  void expectZoomLabel(int k) { expectText(170, 66, "x " + std::to_string(k)); }
  void expectSizeLabel(int s) { expectText(120, 88, std::to_string(s) + "x" + std::to_string(s)); }

  // The coordinate strip, rows 86 to 103 (the panel's edge covers the last
  // two), as a fresh strip with the two texts is.
  bool stripShows(int x, int y, bool report = true) {
    const std::string xText = "X: " + std::to_string(x), yText = "Y: " + std::to_string(y);
    const uint32_t grey = sysColor(COLOR_INACTIVEBORDER);
    Golden golden(99, 18, grey);
    golden.text(0, 2, xText, grey);
    golden.text(44, 2, yText, grey);
    return differences(golden, [&](int u, int v) { return clientPixel(6 + u, 86 + v); },
                       report ? xText + " " + yText : "") == 0;
  }
  // The sample point as a user reads it: the coordinates shown and, over the
  // place-coloured desktop, the colour picked there.
  void expectSample(int x, int y) {
    EXPECT_TRUE(stripShows(x, y)) << "the strip shows X: " << x << " Y: " << y;
  }
  void expectPicked(uint32_t rgb) { EXPECT_EQ(fieldTexts(), textsOf(rgb)); }

  HCURSOR programCursor(int id) { return LoadCursorA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(id)); }
  HCURSOR arrowCursor() { return LoadCursorA(NULL, IDC_ARROW); }

  // Over the place-coloured desktop the magnifier's centre names the sample
  // point (modulo 256).
  uint32_t magnifierCentre() { return clientPixel(135, 33); }

  // A top-level window of the dialog class with this title, or null.
  HWND dialogTitled(const char* title) { return driver.findWindow("#32770", title); }

  // The frame's geometry, to find the close box and the menu bar as the
  // user sees them.
  tw::user::FrameLayout frame() {
    RECT r = driver.windowRect(window);
    return tw::user::FrameTheme::layout(GetWindowLongA(window, GWL_STYLE), GetWindowLongA(window, GWL_EXSTYLE),
                                        true, {r.right - r.left, r.bottom - r.top});
  }
  void clickWindowPoint(int x, int y) {
    RECT r = driver.windowRect(window);
    driver.click(r.left + x, r.top + y);
  }
  // Opens "&File" (0) or "&Help" (1) of the menu bar with the mouse: the
  // second item starts where the first one's text and padding end.
  void clickMenuBar(int item) {
    auto f = frame();
    int x = f.menu.left + 4;
    if (item == 1) {
      HDC dc = CreateCompatibleDC(NULL);
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SIZE file{};
      GetTextExtentPoint32A(dc, "File", 4, &file);
      DeleteDC(dc);
      x += file.cx + 2 * tw::user::FrameTheme::kMenuItemPadding;
    }
    clickWindowPoint(x, (f.menu.top + f.menu.bottom) / 2);
  }
  HWND popupMenu() { return driver.findWindow("#32768"); }
  // Clicks the last item of the open popup menu ("E&xit", "&About ...").
  void clickLastMenuItem() {
    HWND popup = popupMenu();
    ASSERT_NE(popup, nullptr) << "an open menu";
    RECT r = driver.windowRect(popup);
    driver.click((r.left + r.right) / 2, r.bottom - 3 - 9);
  }
  // Clicks the first item of the open popup menu ("Save as ...", "&Index").
  void clickFirstMenuItem() {
    HWND popup = popupMenu();
    ASSERT_NE(popup, nullptr) << "an open menu";
    RECT r = driver.windowRect(popup);
    driver.click((r.left + r.right) / 2, r.top + 3 + 9);
  }

  // Polls for something the program starts outside its thread (a viewer).
  template <typename F>
  static bool eventually(F done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  Driver driver;
  HWND window = nullptr;
  POINT origin{};
  HWND redField = nullptr, greenField = nullptr, blueField = nullptr, hexField = nullptr;

 private:
  // The value fields are the EDIT children, told apart by their place.
  void findFields() {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char cls[16] = {};
      GetClassNameA(child, cls, sizeof cls);
      if (lstrcmpiA(cls, "EDIT") != 0) continue;
      RECT r = driver.windowRect(child);
      POINT at{r.left - origin.x, r.top - origin.y};
      if (at.x == 6) hexField = child;
      else if (at.y == 6) redField = child;
      else if (at.y == 26) greenField = child;
      else if (at.y == 46) blueField = child;
    }
    ASSERT_TRUE(redField && greenField && blueField && hexField) << "the four value fields";
  }

  HandleCounts baseline_;
};

}  // namespace scenario

