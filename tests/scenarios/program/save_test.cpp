// Saving the capture area through the Save dialog, as a user does it: File
// "Save as ...", a path typed into the name field, the type chosen in the
// type list, Enter.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "kernel/kernel_testing.h"
#include "scenario.h"

namespace scenario {
namespace {

constexpr int kNameField = 1152, kTypeList = 1136;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

// Colours an 8-bit palette holds exactly, in blocks, so the colour table
// entry of every index must be the very pixel.
uint32_t paletteBlocks(int x, int y) {
  static const uint32_t colours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
  return colours[(x / 3 + y / 5) % 5];
}

// The file's pixels as ImageMagick reads them, top row first, or nothing
// when it is not installed.
std::optional<std::vector<uint32_t>> decodedByImageMagick(const std::string& path, int side) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) return std::nullopt;
  const std::string command = "convert '" + path + "' -depth 8 rgb:-";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::vector<uint8_t> bytes((size_t)side * side * 3);
  size_t got = fread(bytes.data(), 1, bytes.size(), pipe);
  pclose(pipe);
  if (got != bytes.size()) return std::vector<uint32_t>{};
  std::vector<uint32_t> out;
  for (size_t i = 0; i < bytes.size(); i += 3) out.push_back((uint32_t)bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  return out;
}

class Save : public ProgramScenario {
 protected:
  void TearDown() override { tw::kernel::clearWriteFault(); }

  HWND openSaveDialog() {
    clickMenuBar(0);
    clickFirstMenuItem();
    HWND dialog = dialogTitled("Save As");
    EXPECT_NE(dialog, nullptr) << "the Save dialog";
    return dialog;
  }
  // Types the path over what the name field proposes, picks the type by its
  // position in the list (1: 24-bit, 2: 16-bit, 3: 256 colours) and presses
  // Enter.
  void saveAs(const std::string& path, int type = 1) {
    HWND dialog = openSaveDialog();
    ASSERT_NE(dialog, nullptr);
    HWND name = GetDlgItem(dialog, kNameField);
    ASSERT_EQ(driver.focus(), name);
    driver.key(VK_END);
    for (size_t i = driver.windowText(name).size(); i > 0; i--) driver.key(VK_BACK);
    driver.typeText(path);
    driver.key(VK_TAB);
    ASSERT_EQ(driver.focus(), GetDlgItem(dialog, kTypeList));
    for (int i = 1; i < type; i++) driver.key(VK_DOWN);
    driver.key(VK_RETURN);
    EXPECT_EQ(dialogTitled("Save As"), nullptr) << "the dialog closed";
  }
  // The message box the writer shows, with the path as its caption.
  std::string messageFor(const std::string& path) {
    HWND box = dialogTitled(path.c_str());
    if (!box) return "(no message box)";
    return driver.windowText(GetDlgItem(box, 0xFFFF));
  }

  TempFolder folder;
};

struct Layout {
  int side, bits, type;
  size_t length, offBits, imageBytes;
};

void PrintTo(const Layout& l, std::ostream* os) {
  *os << l.side << "px " << l.bits << "bpp, " << l.length << " bytes";
}

class SaveLayout : public Save, public ::testing::WithParamInterface<Layout> {};

// The file's headers for each size and depth, and its pixels against the
// desktop: the rows bottom first, so the first pixel is the area's
// bottom-left one.
TEST_P(SaveLayout, WritesTheHeadersAndPixels) {
  const Layout& l = GetParam();
  const auto desktop = l.bits == 8 ? paletteBlocks : placeColor;
  driver.setDesktopPattern(desktop);
  startProgram();
  const int sx = 700, sy = 150, h = l.side / 2;
  pickAt(sx, sy);
  for (int s = 16; s < l.side; s += 8) clickAt(135, 94);
  const std::string path = folder.file("area.bmp");
  saveAs(path, l.type);

  std::vector<uint8_t> b = readFile(path);
  ASSERT_EQ(b.size(), l.length);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), l.length);
  EXPECT_EQ(le32(b, 6), 0u);
  EXPECT_EQ(le32(b, 10), l.offBits);
  EXPECT_EQ(le32(b, 14), 40u);
  EXPECT_EQ(le32(b, 18), (uint32_t)l.side);
  EXPECT_EQ(le32(b, 22), (uint32_t)l.side);
  EXPECT_EQ(le16(b, 26), 1);
  EXPECT_EQ(le16(b, 28), l.bits);
  EXPECT_EQ(le32(b, 30), 0u);
  EXPECT_EQ(le32(b, 34), l.imageBytes);
  for (size_t at : {38, 42, 46, 50}) EXPECT_EQ(le32(b, at), 0u) << at;

  const size_t row = l.imageBytes / l.side;
  int wrong = 0;
  for (int v = 0; v < l.side; v++)
    for (int u = 0; u < l.side; u++) {
      // Row v of the file is screen row sy + h - 1 - v at x1.
      const uint32_t want = desktop(sx - h + u, sy + h - 1 - v);
      const uint8_t* p = &b[l.offBits + v * row];
      uint32_t got;
      if (l.bits == 24) {
        got = (uint32_t)p[3 * u + 2] << 16 | p[3 * u + 1] << 8 | p[3 * u];
      } else if (l.bits == 16) {
        uint16_t w = (uint16_t)(p[2 * u] | p[2 * u + 1] << 8);
        got = (uint32_t)((w >> 10) & 31) << 16 | ((w >> 5) & 31) << 8 | (w & 31) | (w & 0x8000) << 9;
      } else {
        const uint8_t* entry = &b[54 + 4 * p[u]];
        got = (uint32_t)entry[2] << 16 | entry[1] << 8 | entry[0] | (uint32_t)entry[3] << 24;
      }
      uint32_t expect = l.bits != 16 ? want
                                      : (uint32_t)(redOf(want) >> 3) << 16 | (greenOf(want) >> 3) << 8 |
                                            (blueOf(want) >> 3);
      if (got != expect && wrong++ < 3)
        ADD_FAILURE() << "file pixel " << u << "," << v << ": " << std::hex << got << " not " << expect;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"area.bmp"}) << "no temporary file left";

  // An independent decoder sees the same picture, top row first; at 16 bits
  // it widens the five bits its own way, so only those are compared.
  auto decoded = decodedByImageMagick(path, l.side);
  if (!decoded) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(decoded->size(), (size_t)l.side * l.side) << "ImageMagick could not read the file";
  const uint32_t mask = l.bits == 16 ? 0xF8F8F8 : 0xFFFFFF;
  wrong = 0;
  for (int v = 0; v < l.side; v++)
    for (int u = 0; u < l.side; u++) {
      uint32_t want = desktop(sx - h + u, sy - h + v) & mask, got = (*decoded)[(size_t)v * l.side + u] & mask;
      if (got != want && wrong++ < 3)
        ADD_FAILURE() << "decoded pixel " << u << "," << v << ": " << std::hex << got << " not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenario, SaveLayout,
                         ::testing::Values(Layout{16, 24, 1, 822, 54, 768}, Layout{24, 24, 1, 1782, 54, 1728},
                                           Layout{32, 24, 1, 3126, 54, 3072}, Layout{16, 16, 2, 566, 54, 512},
                                           Layout{24, 16, 2, 1206, 54, 1152}, Layout{32, 16, 2, 2102, 54, 2048},
                                           Layout{16, 8, 3, 1334, 1078, 256}, Layout{24, 8, 3, 1654, 1078, 576},
                                           Layout{32, 8, 3, 2102, 1078, 1024}),
                         [](const auto& info) {
                           return std::to_string(info.param.side) + "_at_" + std::to_string(info.param.bits);
                         });

// At x2 the file holds what the magnifier shows: 8x8 screen pixels, each as
// a 2x2 block.
TEST_F(Save, AtZoomTwoTheFileHoldsEnlargedPixels) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  clickAt(178, 58);
  const std::string path = folder.file("zoomed.bmp");
  saveAs(path);
  std::vector<uint8_t> b = readFile(path);
  ASSERT_EQ(b.size(), 822u);
  for (int v = 0; v < 16; v++)
    for (int u = 0; u < 16; u++) {
      const uint8_t* p = &b[54 + (15 - v) * 48 + 3 * u];
      ASSERT_EQ((uint32_t)p[2] << 16 | p[1] << 8 | p[0], placeColor(700 - 4 + u / 2, 150 - 4 + v / 2)) << u << "," << v;
    }
}

// A name without an extension gets ".bmp"; the next dialog proposes the
// path chosen last and starts on the 24-bit type again; an existing file is
// replaced without a question.
TEST_F(Save, AppendsTheExtensionAndProposesTheLastPath) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  HWND first = openSaveDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(driver.windowText(GetDlgItem(first, kNameField)), "") << "the first dialog proposes no name";
  driver.key(VK_ESCAPE);
  saveAs(folder.file("picked"), 3);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"picked.bmp"});
  EXPECT_EQ(readFile(folder.file("picked.bmp")).size(), 1334u);

  clickAt(135, 94);  // 24 pixels now
  HWND dialog = openSaveDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string proposed = driver.windowText(GetDlgItem(dialog, kNameField));
  EXPECT_TRUE(proposed == folder.file("picked.bmp") || proposed == "picked.bmp") << proposed;
  driver.key(VK_RETURN);
  ASSERT_EQ(dialogTitled("Save As"), nullptr);
  EXPECT_EQ(readFile(folder.file("picked.bmp")).size(), 1782u) << "replaced, 24 pixels at 24 bits";
  EXPECT_EQ(folder.names(), std::vector<std::string>{"picked.bmp"});
}

// Cancelling writes nothing, but the controls and the panel are repainted:
// typing in a field is replaced by the picked colour again.
TEST_F(Save, CancelWritesNothingAndRepaints) {
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  clickAt(60, 74);
  driver.typeText("zz");
  ASSERT_NE(driver.windowText(hexField), textsOf(placeColor(700, 150)).hex);

  const size_t bitmaps = driver.liveObjects(tw::HandleKind::Bitmap);
  HWND dialog = openSaveDialog();
  ASSERT_NE(dialog, nullptr);
  driver.typeText(folder.file("never.bmp"));
  driver.key(VK_ESCAPE);
  EXPECT_EQ(dialogTitled("Save As"), nullptr);
  EXPECT_TRUE(folder.names().empty());
  expectPicked(placeColor(700, 150));
  expectSample(700, 150);
  EXPECT_EQ(driver.liveObjects(tw::HandleKind::Bitmap), bitmaps) << "the save bitmap deleted";
}

// A read-only target: "Error opening file" with the path as the caption,
// and the file as it was.
TEST_F(Save, ReadOnlyTargetCannotBeOpened) {
  const std::string path = folder.file("locked.bmp");
  { std::ofstream(path) << "earlier"; }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  saveAs(path);
  EXPECT_EQ(messageFor(path), "Error opening file");
  HWND box = dialogTitled(path.c_str());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "MB_OK: one OK button";
  driver.key(VK_RETURN);
  EXPECT_EQ(dialogTitled(path.c_str()), nullptr);
  EXPECT_EQ(readFile(path), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"locked.bmp"});
  EXPECT_FALSE(driver.finished());
}

// A write that fails part-way: "Error Writing file", the earlier file of
// that name intact, and no temporary file left in the folder.
TEST_F(Save, WriteFailureKeepsTheEarlierFile) {
  const std::string path = folder.file("kept.bmp");
  { std::ofstream(path) << "earlier"; }
  driver.setDesktopPattern(placeColor);
  startProgram();
  pickAt(700, 150);
  tw::kernel::failWritesAfter(100);  // the file header fits, the info block does not
  saveAs(path);
  EXPECT_EQ(messageFor(path), "Error Writing file");
  clickAt(0, 0);  // the box is modal: the panel takes no input meanwhile
  ASSERT_NE(dialogTitled(path.c_str()), nullptr);
  driver.key(VK_RETURN);
  tw::kernel::clearWriteFault();
  EXPECT_EQ(readFile(path), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.bmp"});

  // The next save goes through.
  saveAs(path);
  EXPECT_EQ(readFile(path).size(), 822u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.bmp"});
}

}  // namespace
}  // namespace scenario
