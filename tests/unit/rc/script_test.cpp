// The compiler on the program's own resource script: what the program and
// the layer's loaders rely on, read back from the compiled bytes.
#include <gtest/gtest.h>

#include "script.h"
#include "template_reader.h"

namespace {

using namespace rctest;

const tw::rc::CompiledScript& compiled() {
  static const tw::rc::CompiledScript script = tw::rc::compileFile(TW_SOURCE_DIR "/resources/tintwell.rc");
  return script;
}

const Bytes& resource(uint16_t type, uint16_t name) {
  for (const auto& r : compiled().resources)
    if (r.type == type && r.name == name) return r.data;
  throw std::runtime_error("resource " + std::to_string(type) + "/" + std::to_string(name) + " missing");
}

TEST(TintwellScript, StringsKeepTheFilterListsInnerNuls) {
  std::vector<std::string> block = stringBlock(resource(6, 104 / 16 + 1));
  EXPECT_EQ(block[103 % 16], "Tintwell");
  EXPECT_EQ(block[109 % 16], "TINTW");
  const std::string& filter = block[104 % 16];
  ASSERT_EQ(filter.size(), 86u);
  std::vector<size_t> nuls;
  for (size_t i = 0; i < filter.size(); ++i)
    if (filter[i] == '\0') nuls.push_back(i);
  EXPECT_EQ(nuls, (std::vector<size_t>{21, 27, 49, 55, 80}));
  // The escapes before digits stayed NUL and digit, not one octal escape.
  EXPECT_EQ(filter.substr(28, 6), "16-bit");
  EXPECT_EQ(filter.substr(56, 9), "256 color");
  EXPECT_EQ(filter.substr(81), "*.bmp");
  for (int i : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15}) EXPECT_EQ(block[i], "") << i;
}

TEST(TintwellScript, AcceleratorsAreTheThreeKeysOfTheMenuCommands) {
  Reader r(resource(9, 109));
  struct Entry {
    uint16_t flags, key, cmd;
  };
  std::vector<Entry> entries;
  while (!r.done()) {
    Entry e{r.u16(), r.u16(), r.u16()};
    EXPECT_EQ(r.u16(), 0);
    entries.push_back(e);
  }
  ASSERT_EQ(entries.size(), 3u);
  const uint16_t FVIRTKEY = 1, FNOINVERT = 2, FCONTROL = 8, FALT = 0x10, END = 0x80;
  EXPECT_EQ(entries[0].flags, FALT | FNOINVERT);
  EXPECT_EQ(entries[0].key, '/');
  EXPECT_EQ(entries[0].cmd, 104);
  EXPECT_EQ(entries[1].flags, FALT | FNOINVERT);
  EXPECT_EQ(entries[1].key, '?');
  EXPECT_EQ(entries[1].cmd, 104);
  EXPECT_EQ(entries[2].flags, END | FVIRTKEY | FCONTROL | FNOINVERT);
  EXPECT_EQ(entries[2].key, 0x58);
  EXPECT_EQ(entries[2].cmd, 105);
}

TEST(TintwellScript, MenuHasFileAndHelpWithTheirCommands) {
  std::vector<MenuEntry> m = menu(resource(4, 109));
  const uint16_t POPUP = 0x10, END = 0x80;
  std::vector<std::tuple<int, uint16_t, uint16_t, std::string>> got, want = {
      {0, POPUP, 0, "&File"},       {1, 0, 40004, "Save as ..."}, {1, 0, 0, ""},
      {1, END, 105, "E&xit"},       {0, POPUP | END, 0, "&Help"}, {1, 0, 106, "&Index"},
      {1, 0, 0, ""},                {1, END, 104, "&About ..."},
  };
  for (const auto& e : m) got.emplace_back(e.depth, e.flags, e.id, e.text);
  EXPECT_EQ(got, want);
}

TEST(TintwellScript, AboutDialogMatchesItsLayout) {
  DialogTemplate d = dialog(resource(5, 103));
  EXPECT_EQ(d.style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x40u);
  EXPECT_EQ(d.exStyle, 0u);
  EXPECT_EQ(std::make_tuple(d.x, d.y, d.cx, d.cy), std::make_tuple(22, 17, 148, 79));
  EXPECT_EQ(d.menu, "");
  EXPECT_EQ(d.windowClass, "");
  EXPECT_EQ(d.caption, "About Tintwell");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.face, "MS Sans Serif");
  ASSERT_EQ(d.items.size(), 6u);

  const uint32_t CHILD_VISIBLE = 0x50000000, GROUP = 0x20000, TABSTOP = 0x10000;
  struct Want {
    uint32_t id;
    const char* cls;
    int x, y, cx, cy;
    uint32_t style;
  } want[] = {
      {107, "#130", 1, 6, 20, 20, CHILD_VISIBLE | 0x3},                  // SS_ICON
      {0xFFFFFFFF, "#130", 29, 6, 48, 8, CHILD_VISIBLE | GROUP | 0x80},  // SS_NOPREFIX
      {0xFFFFFFFF, "#130", 4, 28, 47, 9, CHILD_VISIBLE | GROUP},
      {1, "#128", 99, 6, 43, 14, CHILD_VISIBLE | GROUP | TABSTOP | 0x1},  // BS_DEFPUSHBUTTON
      {0xFFFFFFFF, "#130", 45, 15, 44, 8, CHILD_VISIBLE | GROUP | 0xC},   // SS_LEFTNOWORDWRAP
      {0xFFFFFFFF, "#130", 15, 38, 127, 19, CHILD_VISIBLE | GROUP},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const DialogItem& it = d.items[i];
    EXPECT_EQ(it.id, want[i].id);
    EXPECT_EQ(it.windowClass, want[i].cls);
    EXPECT_EQ(std::make_tuple(int(it.x), int(it.y), int(it.cx), int(it.cy)),
              std::make_tuple(want[i].x, want[i].y, want[i].cx, want[i].cy));
    EXPECT_EQ(it.style, want[i].style);
    EXPECT_EQ(it.exStyle, 0u);
  }
  EXPECT_EQ(d.items[0].text, "#107");  // the icon by its resource number
  EXPECT_EQ(d.items[1].text, "Tintwell");
  EXPECT_EQ(d.items[3].text, "OK");
  EXPECT_EQ(d.items[4].text, " Version 1.0");
  EXPECT_NE(d.items[5].text.find('\n'), std::string::npos) << "the maker's text has two lines";
}

TEST(TintwellScript, ImagesAreSplitIntoGroupsAndImages) {
  struct Group {
    uint16_t type, name;
    int size;
  } groups[] = {{14, 107, 32}, {14, 141, 32}, {14, 142, 16}, {14, 114, 16}, {14, 113, 16},
                {14, 112, 16}, {12, 140, 32}, {12, 137, 32}, {12, 138, 32}, {12, 139, 32}};
  for (const Group& g : groups) {
    SCOPED_TRACE(g.name);
    Reader r(resource(g.type, g.name));
    bool cursor = g.type == 12;
    EXPECT_EQ(r.u16(), 0);
    EXPECT_EQ(r.u16(), cursor ? 2 : 1);
    ASSERT_EQ(r.u16(), 1);
    int width = cursor ? r.u16() : r.u8();
    int height = cursor ? r.u16() / 2 : r.u8();
    if (!cursor) {
      EXPECT_EQ(r.u8(), 16);  // colours
      r.u8();
    }
    EXPECT_EQ(width, g.size);
    EXPECT_EQ(height, g.size);
    EXPECT_EQ(r.u16(), 1);               // planes
    EXPECT_EQ(r.u16(), cursor ? 1 : 4);  // bits per pixel
    uint32_t bytes = r.u32();
    uint16_t image = r.u16();
    EXPECT_EQ(resource(cursor ? 1 : 3, image).size(), bytes);
  }
  // The capture-area icon names the application icon's image, so the
  // program carries the picture once; a stale copy of its entry would show
  // as a difference here.
  EXPECT_EQ(resource(14, 141), resource(14, 107));
  int iconImages = 0;
  for (const auto& r : compiled().resources) iconImages += r.type == 3;
  EXPECT_EQ(iconImages, 5);
  // The pipette cursor's image starts with its hotspot.
  Reader group(resource(12, 140));
  for (int i = 0; i < 7; ++i) group.u16();
  group.u32();
  Reader image(resource(1, group.u16()));
  EXPECT_EQ(image.u16(), 1);
  EXPECT_EQ(image.u16(), 13);
  // The bitmap is the file without its 14-byte header.
  Bytes file = readFile(TW_SOURCE_DIR "/resources/images/copy_button.bmp");
  EXPECT_EQ(resource(2, 101), Bytes(file.begin() + 14, file.end()));
}

}  // namespace
