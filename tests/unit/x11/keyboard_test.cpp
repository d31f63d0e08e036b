// Keys into virtual keys and characters, through libxkbcommon and, where it
// cannot be opened, through the core keyboard mapping; the layout is
// Xvfb's US one.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros
#include "display/x11/connection.h"
#include "display/x11/keyboard.h"

namespace tw::testing_x11 {
namespace {

using display::x11::Keyboard;

class KeyboardTest : public X11Test {};

TEST_F(KeyboardTest, LettersDigitsAndEditingKeysEitherWay) {
  struct Case {
    uint8_t code;
    uint16_t state;  // Shift = 1, Lock = 2, Control = 4
    uint32_t vk, ch;
  };
  const Case cases[] = {
      {38, 0, 'A', 'a'}, {38, 1, 'A', 'A'}, {38, 2, 'A', 'A'}, {38, 4, 'A', 'a'},  // Control types no code
      {10, 0, '1', '1'}, {10, 1, '1', '!'}, {22, 0, 0x08, 0x08}, {36, 0, 0x0D, 0x0D},
      {119, 0, 0x2E, 0},  // Delete types nothing
      {65, 0, 0x20, ' '},
  };
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  for (bool xkb : {true, false}) {
    SCOPED_TRACE(xkb ? "libxkbcommon" : "core mapping");
    testing::internal::CaptureStderr();
    auto k = xkb ? std::make_unique<Keyboard>(*c)
                 : std::make_unique<Keyboard>(*c, std::initializer_list<const char*>{"libxkbcommon-none.so.0"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(k->usesXkb(), xkb);
    if (xkb) {
      EXPECT_EQ(said, "");
    } else {
      // Said once, in one line, whatever it stands on.
      EXPECT_NE(said.find("core keyboard mapping"), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    for (const Case& t : cases) {
      SCOPED_TRACE(testing::Message() << "code " << int(t.code) << " state " << t.state);
      if (!xkb) {
        const Keyboard::Key key = k->translate(t.code, t.state, true);
        EXPECT_EQ(key.vk, t.vk);
        EXPECT_EQ(key.ch, t.ch);
        continue;
      }
      // Through XKB the state comes from the server's own notices: the key
      // is looked up as the keyboard stands, unmodified here.
      if (t.state) continue;
      const Keyboard::Key key = k->translate(t.code, 0, true);
      EXPECT_EQ(key.vk, t.vk);
      EXPECT_EQ(key.ch, t.ch);
      EXPECT_FALSE(key.composing);
      EXPECT_EQ(k->translate(t.code, 0, false).ch, 0u) << "a release types nothing";
    }
  }
  testing::internal::CaptureStderr();
  Keyboard again(*c, {"libxkbcommon-none.so.0"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once a process";
}

}  // namespace
}  // namespace tw::testing_x11
