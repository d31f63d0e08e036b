#include "testing/driver.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "kernel/process.h"
#include "kernel/utf8.h"
#include "user/us_keyboard.h"
#include "user/user_testing.h"

namespace tw::testing {

namespace {

// How ExitProcess leaves the program's thread: unwinding to where it began,
// so the layer's objects on the way are destroyed properly.
struct ProgramExit {
  unsigned code;
};

}  // namespace

Driver::Driver() : Driver(display::headless::HeadlessBackend::defaultScreenSize()) {}

Driver::Driver(Size screen) {
  auto b = std::make_unique<display::headless::HeadlessBackend>(screen);
  backend_ = b.get();
  display::setBackend(std::move(b));
}

Driver::~Driver() {
  if (!started_) return;
  if (!finished()) {
    backend_->abandonProgram();
    for (int waited = 0; !finished() && waited < timeoutMs_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished()) {
      // A program that never waits for input cannot be stopped from here.
      std::fprintf(stderr, "tintwell driver: the program did not stop; ending the process\n");
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
  program_.join();
  // The next driver's backend replaces this one: a hook this program left
  // with the process must not reach it.
  *backendAlive_ = false;
}

// ---- The desktop ----

void Driver::setScreenSize(int width, int height) {
  backend_->setScreenSize({width, height});
  if (started_) waitIdle();
}
void Driver::setDesktopSolid(uint32_t rgb) { backend_->setDesktopSolid(rgb); }
void Driver::setDesktopGradient(uint32_t from, uint32_t to, bool horizontal) {
  backend_->setDesktopGradient(from, to, horizontal);
}
void Driver::setDesktopPattern(const std::function<uint32_t(int, int)>& pixelAt) {
  backend_->setDesktopPattern(pixelAt);
}
void Driver::setDesktopImage(const Surface& picture) { backend_->setDesktopImage(picture); }

// ---- The program ----

void Driver::start(void (*entry)(void)) {
  start([entry] {
    entry();
    return 0;
  });
}

void Driver::start(std::function<int()> main) {
  if (started_) throw std::logic_error("the driver runs one program");
  started_ = true;
  finished_ = false;
  backend_->setProgramEnded(false);
  auto* b = backend_;
  kernel::onShutdown([b, alive = backendAlive_] {
    if (*alive) b->shutdown();
  });
  program_ = std::thread([this, main = std::move(main), b] {
    kernel::setExitHandler([](unsigned code) { throw ProgramExit{code}; });
    unsigned code = 0;
    try {
      code = static_cast<unsigned>(main());
      kernel::runShutdownHooks();
    } catch (const ProgramExit& e) {
      code = e.code;
    } catch (const display::headless::ProgramAbandoned&) {
      code = 0xDEAD;
    }
    exitCode_ = code;
    finished_ = true;
    b->setProgramEnded(true);
  });
  waitIdle();
}

void Driver::waitIdle() {
  if (!started_) return;
  if (!backend_->waitIdle(timeoutMs_))
    throw std::runtime_error("the program did not get idle in time (hung or busy)");
}

bool Driver::finished() const { return finished_.load(); }

// ---- Playing a user ----

void Driver::inject(display::Event e) {
  backend_->inject(e);
  waitIdle();
}

void Driver::movePointer(int x, int y) {
  backend_->movePointer({x, y});
  waitIdle();
}

void Driver::press(Button b) {
  backend_->pressButton(b);
  waitIdle();
}

void Driver::release(Button b) {
  backend_->releaseButton(b);
  waitIdle();
}

void Driver::click(int x, int y, Button b) {
  movePointer(x, y);
  press(b);
  release(b);
}

void Driver::doubleClick(int x, int y) {
  click(x, y);
  press();
  release();
}

void Driver::drag(Point from, Point to, int steps) {
  movePointer(from.x, from.y);
  press();
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i)
    movePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  release();
}

void Driver::keyDown(uint32_t vk, uint32_t ch) {
  backend_->pressKey(vk, ch, false);
  waitIdle();
}

void Driver::keyUp(uint32_t vk) {
  backend_->releaseKey(vk);
  waitIdle();
}

void Driver::key(uint32_t vk, uint32_t modifiers) {
  if (modifiers & ModShift) keyDown(VK_SHIFT);
  if (modifiers & ModControl) keyDown(VK_CONTROL);
  if (modifiers & ModAlt) keyDown(VK_MENU);
  uint32_t ch = user::usKeyCharacter(vk, (modifiers & ModShift) != 0);
  keyDown(vk, ch);
  keyUp(vk);
  if (modifiers & ModAlt) keyUp(VK_MENU);
  if (modifiers & ModControl) keyUp(VK_CONTROL);
  if (modifiers & ModShift) keyUp(VK_SHIFT);
}

void Driver::typeText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (!d.valid) throw std::invalid_argument("typeText takes UTF-8 text");
    const std::string one = text.substr(i, static_cast<size_t>(d.length));
    i += static_cast<size_t>(d.length);
    uint32_t vk;
    bool shift;
    if (d.cp < 0x80 && user::usKeyForCharacter(static_cast<char>(d.cp), &vk, &shift)) {
      key(vk, shift ? static_cast<uint32_t>(ModShift) : 0u);
    } else if (d.cp >= 0x80) {
      // No US key gives it: it comes as a character alone, as from an
      // input method.
      keyDown(VK_PACKET, d.cp);
      keyUp(VK_PACKET);
    } else {
      throw std::invalid_argument("no US key types '" + one + "'");
    }
  }
}

// ---- What a user sees or gets ----

uint32_t Driver::screenPixel(int x, int y) { return backend_->screenPixel(x, y); }

bool Driver::screenshot(const std::string& path) { return backend_->screenshot(path); }

HWND Driver::findWindow(const char* className, const char* title) {
  return FindWindowA(className, title);
}

RECT Driver::windowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

POINT Driver::clientOrigin(HWND hwnd) {
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  return p;
}

POINT Driver::screenPointOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  ClientToScreen(hwnd, &p);
  SetThreadDpiAwarenessContext(previous);
  return p;
}

std::string Driver::windowText(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

HWND Driver::focus() { return GetFocus(); }
HWND Driver::capture() { return GetCapture(); }
HWND Driver::activeWindow() { return GetActiveWindow(); }
HCURSOR Driver::cursor() { return GetCursor(); }
Point Driver::pointer() { return backend_->pointer(); }

std::optional<std::string> Driver::clipboardText() {
  auto offer = backend_->clipboardOffer();
  if (!offer || !offer->hasText) return std::nullopt;
  return offer->text;
}

std::optional<Surface> Driver::clipboardBitmap() {
  auto offer = backend_->clipboardOffer();
  if (!offer || !offer->hasImage) return std::nullopt;
  return offer->image;
}

size_t Driver::liveObjects(HandleKind kind) { return handles().createdCount(kind); }

int Driver::beeps() { return user::beepCount(); }

}  // namespace tw::testing
