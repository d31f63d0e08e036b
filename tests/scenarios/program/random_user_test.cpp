// A clumsy user, seeded: random pointer moves, presses and releases of both
// buttons on and off the panel, its menus and dialogs (Save into a folder of
// the test's own, About), keys, another program's clipboard text and lost
// grabs, then a real close. Every step must leave the program idle in time,
// and after the exit every kind of handle is back where it started.
//
// The run is the same for the same seed: the numbers come from our own
// generator and the desktop's clock is the test's, advanced by the steps.
//   TINTWELL_RANDOM_SEED=<n>    the seed (default 1)
//   TINTWELL_RANDOM_STEPS=<n>   the number of steps (default 20000)
//   TINTWELL_RANDOM_TRACE=1     print every step as it is played
// A failure or a crash names the seed and the step, to replay it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "display/headless/headless_backend.h"
#include "kernel/kernel_testing.h"
#include "scenario.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace scenario {
namespace {

// SplitMix64: the same numbers for a seed on every machine and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T& pick(const T (&from)[N]) {
    return from[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

unsigned long envNumber(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  unsigned long n = std::strtoul(v, &end, 10);
  return end && *end == 0 ? n : fallback;
}

// Where the run is, for a crash report written from a signal handler.
char crashNote[160] = "random user: not started\n";

void writeCrashNote() {
  ssize_t ignored = write(2, crashNote, strnlen(crashNote, sizeof crashNote));
  (void)ignored;
}

#if !defined(__SANITIZE_ADDRESS__)
void onCrash(int sig) {
  writeCrashNote();
  signal(sig, SIG_DFL);
  raise(sig);
}
#endif

void noteCrashes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer owns the fatal signals; it calls this before it ends.
  __sanitizer_set_death_callback(writeCrashNote);
#else
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, onCrash);
#endif
}

class RandomUser : public ProgramScenario {
 protected:
  void SetUp() override {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) oldFolder_ = cwd;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    home_ = std::filesystem::canonical(folder.path()).string();
    // Help, Index finds no viewer: nothing is started.
    setenv("TINTWELL_HELP_VIEWER", folder.file("no-viewer").c_str(), 1);
    auto now = [this] { return clock_.load(); };
    driver.backend().setClock(now);
    tw::kernel::setTickSourceForTest(now);
    driver.setTimeout(10000);
    noteCrashes();
  }
  void TearDown() override {
    // The clocks read this fixture, which goes before the driver does.
    tw::kernel::setTickSourceForTest({});
    driver.backend().setClock({});
    unsetenv("TINTWELL_HELP_VIEWER");
    if (!oldFolder_.empty() && chdir(oldFolder_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldFolder_;
  }

  // ---- What is on the screen ----
  std::vector<tw::display::headless::WindowInfo> shown() {
    std::vector<tw::display::headless::WindowInfo> out;
    for (auto& w : driver.backend().windows())
      if (w.visible && !w.minimized) out.push_back(w);
    return out;
  }
  bool menuOpen() {
    for (auto& w : shown())
      if (w.className == "#32768") return true;
    return false;
  }
  tw::display::WindowId mainId() {
    for (auto& w : driver.backend().windows())
      if (w.className == "TINTW") return w.id;
    return 0;
  }
  bool dialogActive() {
    char cls[16] = {};
    HWND active = driver.activeWindow();
    return active && active != window && GetClassNameA(active, cls, sizeof cls) && lstrcmpiA(cls, "#32770") == 0;
  }

  // Places where a press or a release ends the program: the panel's close
  // box and its icon (a double click there closes), and the last item of an
  // open menu (Exit, Close; About, which Alt+/ opens as well).
  bool endsTheProgram(Point p) {
    if (IsWindow(window) && !IsIconic(window)) {
      RECT r = driver.windowRect(window);
      auto f = frame();
      for (tw::Rect part : {f.closeBox, f.icon}) {
        tw::Rect onScreen = part.offset(r.left, r.top);
        // A margin: a double click counts within two pixels.
        if (p.x >= onScreen.left - 3 && p.x < onScreen.right + 3 && p.y >= onScreen.top - 3 &&
            p.y < onScreen.bottom + 3)
          return true;
      }
    }
    for (auto& w : shown())
      if (w.className == "#32768" && p.x >= w.frame.left && p.x < w.frame.right && p.y >= w.frame.bottom - 24 &&
          p.y < w.frame.bottom)
        return true;
    return false;
  }

  Point somewhere() {
    for (int tries = 0;; tries++) {
      Point p;
      auto windows = shown();
      if (!windows.empty() && random_.chance(65)) {
        // On a window, the top ones more often: the panel, a dialog, a menu.
        const auto& w = random_.chance(50) ? windows.back() : windows[random_.below((int)windows.size())];
        p = {random_.between(w.frame.left, w.frame.right - 1), random_.between(w.frame.top, w.frame.bottom - 1)};
      } else {
        p = {random_.between(-8, 1024 + 8), random_.between(-8, 768 + 8)};
      }
      if (!endsTheProgram(p) || tries > 50) return p;
    }
  }

  // ---- The steps ----
  void playStep() {
    for (auto& w : shown()) {
      if (w.className == "#32768") seen_.menus++;
      if (w.className == "#32770") seen_.dialogs++;
    }
    clock_ += static_cast<uint32_t>(random_.chance(30) ? random_.between(0, 120) : random_.between(120, 900));
    const int kind = random_.below(100);
    if (kind < 30) return move();
    if (kind < 52) return button();
    if (kind < 88) return keys();
    if (kind < 92) return foreignClipboard();
    if (kind < 95) return loseGrab();
    if (kind < 97 && IsIconic(window)) {
      act("the desktop restores the panel");
      driver.backend().restore(mainId());
      driver.waitIdle();
      return;
    }
    return move();
  }

  void move() {
    Point p = somewhere();
    act("move to " + std::to_string(p.x) + "," + std::to_string(p.y));
    driver.movePointer(p.x, p.y);
    events_++;
  }

  void button() {
    // A menu or a box may have opened under the pointer: move off it first.
    if (endsTheProgram(driver.pointer())) return move();
    Button b = random_.chance(70) ? Button::Left : Button::Right;
    bool& held = b == Button::Left ? leftHeld_ : rightHeld_;
    act(std::string(held ? "release " : "press ") + (b == Button::Left ? "left" : "right"));
    if (held) driver.release(b);
    else driver.press(b);
    held = !held;
    events_++;
  }

  void keys() {
    struct Key {
      const char* name;
      uint32_t vk, modifiers;
    };
    // In a menu a letter or Enter chooses an item, Exit and Close among them.
    static const Key inMenu[] = {{"Esc", VK_ESCAPE, 0}, {"Left", VK_LEFT, 0},   {"Right", VK_RIGHT, 0},
                                 {"Up", VK_UP, 0},      {"Down", VK_DOWN, 0},   {"Alt", VK_MENU, 0},
                                 {"F10", VK_F10, 0}};
    static const Key anywhere[] = {
        {"Left", VK_LEFT, 0},      {"Right", VK_RIGHT, 0},      {"Up", VK_UP, 0},
        {"Down", VK_DOWN, 0},      {"Alt", VK_MENU, 0},         {"F10", VK_F10, 0},
        {"Esc", VK_ESCAPE, 0},     {"Enter", VK_RETURN, 0},     {"Tab", VK_TAB, 0},
        {"Shift+Tab", VK_TAB, ModShift}, {"Space", VK_SPACE, 0}, {"Backspace", VK_BACK, 0},
        {"Delete", VK_DELETE, 0},  {"Home", VK_HOME, 0},        {"End", VK_END, 0},
        {"Ctrl+C", 'C', ModControl}, {"Ctrl+V", 'V', ModControl}, {"Alt+Space", VK_SPACE, ModAlt},
        {"Alt+F", 'F', ModAlt},    {"Alt+H", 'H', ModAlt},      {"Alt+/", VK_OEM_2, ModAlt},
        {"Shift+Right", VK_RIGHT, ModShift},
    };
    if (menuOpen()) {
      const Key& k = random_.pick(inMenu);
      act(k.name);
      return key(k.vk, k.modifiers);
    }
    const int kind = random_.below(100);
    if (kind < 25) {
      // Letters and digits, as into a field or the Save dialog's name.
      std::string text;
      for (int n = random_.between(1, 6); n > 0; --n) {
        const char* chars = "abcdefghijklmnopqrstuvwxyz0123456789ABCXYZ";
        text += chars[random_.below(42)];
      }
      act("type " + text);
      // A letter may open a menu (after F10 or Alt): the next one could
      // choose Exit in it.
      for (char c : text) {
        if (menuOpen()) break;
        driver.typeText(std::string(1, c));
        events_ += c >= 'A' && c <= 'Z' ? 4 : 2;
      }
      return;
    }
    // Ctrl+X quits from the panel; in a dialog's field it cuts.
    if (kind < 30 && dialogActive()) {
      act("Ctrl+X");
      return key('X', ModControl);
    }
    const Key& k = random_.pick(anywhere);
    act(k.name);
    key(k.vk, k.modifiers);
  }
  void key(uint32_t vk, uint32_t modifiers) {
    driver.key(vk, modifiers);
    events_ += 2 + 2 * __builtin_popcount(modifiers);
  }

  void foreignClipboard() {
    int kind = random_.below(10);
    if (kind == 0) {
      act("foreign clipboard: empty");
      driver.backend().setForeignClipboard(std::nullopt);
      return;
    }
    std::string text;
    int length = kind == 1 ? random_.between(1000, 70000) : random_.between(0, 24);
    for (int i = 0; i < length; ++i) text += static_cast<char>(random_.chance(10) ? random_.between(1, 255) : random_.between(32, 126));
    act("foreign clipboard: " + std::to_string(text.size()) + " bytes");
    driver.backend().setForeignClipboard(text);
  }

  void loseGrab() {
    act("another client takes the grab");
    driver.backend().stealGrab();
    driver.waitIdle();
  }

  // The Save dialog may walk out of the test's folder through its list; a
  // careful user goes no further than looking there and cancels.
  void keepSavesAtHome() {
    for (int tries = 0; tries < 6; ++tries) {
      HWND away = nullptr;
      for (auto& w : shown()) {
        if (w.className != "#32770") continue;
        HWND d = FindWindowA("#32770", w.title.c_str());
        HWND label = d ? GetDlgItem(d, 1088) : nullptr;  // the folder shown
        if (!label) continue;
        std::string at = driver.windowText(label);
        if (at.rfind(home_, 0) != 0) away = d;
      }
      if (!away) return;
      act("the Save dialog left the test's folder: cancel");
      if (tries < 3) driver.key(VK_ESCAPE);
      else driver.click(centreOf(GetDlgItem(away, IDCANCEL)).x, centreOf(GetDlgItem(away, IDCANCEL)).y);
    }
    ADD_FAILURE() << where() << ": the Save dialog stays outside " << home_;
  }
  Point centreOf(HWND control) {
    RECT r = driver.windowRect(control);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Buttons up, menus and dialogs closed, the panel shown; then the close.
  void closeForReal() {
    if (leftHeld_) driver.release(Button::Left);
    if (rightHeld_) driver.release(Button::Right);
    leftHeld_ = rightHeld_ = false;
    for (int i = 0; i < 60 && !driver.finished(); ++i) {
      clock_ += 1000;
      if (menuOpen()) {
        act("settle: Esc out of the menu");
        driver.key(VK_ESCAPE);
        continue;
      }
      tw::display::WindowId dialog = 0;
      for (auto& w : shown())
        if (w.className == "#32770") dialog = w.id;
      if (!dialog) break;
      act("settle: the desktop closes a dialog");
      driver.backend().requestClose(dialog);
      driver.waitIdle();
    }
    if (driver.finished()) return;
    if (IsIconic(window)) {
      driver.backend().restore(mainId());
      driver.waitIdle();
    }
    RECT r = driver.windowRect(window);
    auto f = frame();
    Point box{r.left + (f.closeBox.left + f.closeBox.right) / 2, r.top + (f.closeBox.top + f.closeBox.bottom) / 2};
    if (box.x >= 0 && box.x < 1024 && box.y >= 0 && box.y < 768 && !driver.finished()) {
      act("close box");
      driver.click(box.x, box.y);
    }
    if (!driver.finished()) {
      act("the desktop closes the panel");
      driver.backend().requestClose(mainId());
      driver.waitIdle();
    }
  }

  void act(const std::string& what) {
    action_ = what;
    std::snprintf(crashNote, sizeof crashNote, "random user: crashed at seed %llu, step %lu (%s)\n",
                  (unsigned long long)seed_, step_, action_.substr(0, 60).c_str());
    if (trace_) std::fprintf(stderr, "step %lu: %s\n", step_, what.c_str());
  }
  std::string where() const {
    return "seed " + std::to_string(seed_) + ", step " + std::to_string(step_) + " (" + action_ + ")";
  }

  uint64_t seed_ = envNumber("TINTWELL_RANDOM_SEED", 1);
  unsigned long steps_ = envNumber("TINTWELL_RANDOM_STEPS", 20000);
  bool trace_ = envNumber("TINTWELL_RANDOM_TRACE", 0) != 0;
  Random random_{seed_};
  std::atomic<uint32_t> clock_{1000};
  unsigned long step_ = 0;
  unsigned long events_ = 0;  // hardware events: moves, presses, releases, keys up and down
  struct {
    unsigned long menus = 0, dialogs = 0;  // steps that began with one open
  } seen_;
  std::string action_ = "start";
  bool leftHeld_ = false, rightHeld_ = false;
  TempFolder folder;
  std::string home_, oldFolder_;
};

TEST_F(RandomUser, AnyInputKeepsTheProgramAnsweringAndItsExitFreesEveryHandle) {
  std::printf("random user: seed %llu, %lu steps (TINTWELL_RANDOM_SEED, TINTWELL_RANDOM_STEPS)\n",
              (unsigned long long)seed_, steps_);
  driver.setDesktopPattern(placeColor);
  startProgram();
  try {
    for (step_ = 1; step_ <= steps_; ++step_) {
      playStep();
      keepSavesAtHome();
      if (driver.finished()) break;
    }
    ASSERT_FALSE(driver.finished()) << where() << ": the program ended before the close";
    step_ = steps_ + 1;
    closeForReal();
  } catch (const std::exception& e) {
    FAIL() << where() << ": " << e.what();
  }
  ASSERT_TRUE(driver.finished()) << where() << ": the close did not end the program";
  EXPECT_EQ(driver.exitCode(), 0u) << where();

  // What the program left on the clipboard outlives it, as on Windows; an
  // empty clipboard frees it.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  // So does the HTML Help library, which the program loads at the first
  // Help, Index and keeps for the run; the process's end unloads it.
  if (HMODULE help = GetModuleHandleA("hhctrl.ocx")) FreeLibrary(help);
  size_t saved = 0;
  for (const std::string& name : folder.names()) saved += name.size() > 4 && name.substr(name.size() - 4) == ".bmp";
  std::printf("random user: %lu hardware events; steps with a menu open %lu, with a dialog %lu; %zu files saved\n",
              events_, seen_.menus, seen_.dialogs, saved);
  std::string leaked = leakedObjects();
  std::printf("random user: handles alive after the exit: %s\n", leaked.empty() ? "none" : leaked.c_str());
  EXPECT_EQ(leaked, "") << "seed " << seed_ << ": handles alive after the exit";
}

}  // namespace
}  // namespace scenario
