#include "display/headless/headless_backend.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "display/headless/png_writer.h"
#include "win/user.h"

namespace tw::display::headless {

namespace {
uint64_t steadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t blend(uint32_t a, uint32_t b, int i, int n) {
  if (n <= 1) return a;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    int c = ca + (cb - ca) * i / (n - 1);
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}
}  // namespace

Size HeadlessBackend::defaultScreenSize() {
  Size s{1024, 768};
  if (const char* env = std::getenv("TINTWELL_SCREEN")) {
    int w = 0, h = 0;
    // On a real desktop the variable names the route to the screen
    // instead (x11, capture, ...): a name is no size, and no mistake.
    const bool routeName = std::isalpha(static_cast<unsigned char>(env[0])) != 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
      s = {w, h};
    else if (!routeName)
      std::fprintf(stderr, "tintwell: ignoring TINTWELL_SCREEN=\"%s\" (want WxH)\n", env);
  }
  return s;
}

std::vector<int> HeadlessBackend::defaultScales() {
  const char* env = std::getenv("TINTWELL_DPI_SCALE");
  if (!env || !*env) return {100};
  std::vector<int> scales;
  const char* at = env;
  for (;;) {
    char* end = nullptr;
    long scale = std::strtol(at, &end, 10);
    if (end == at || scale < 100 || scale > 500 || scales.size() == kMaxMonitors) break;
    scales.push_back(static_cast<int>(scale));
    if (*end == '\0') return scales;
    if (*end != ',') break;
    at = end + 1;
  }
  std::fprintf(stderr,
               "tintwell: ignoring TINTWELL_DPI_SCALE=\"%s\" (want up to %d percentages from 100 to "
               "500, as 150 or 100,150)\n",
               env, kMaxMonitors);
  return {100};
}

HeadlessBackend::HeadlessBackend(Size screen) : screen_(screen), startMs_(steadyMs()) {
  pointer_ = {screen.width / 2, screen.height / 2};
  std::vector<int> scales = defaultScales();
  for (size_t i = 0; i < scales.size(); ++i)
    monitors_.push_back({Rect::fromSize(static_cast<int>(i) * screen.width, 0, screen.width, screen.height),
                         scales[i]});
  if (monitors_.size() > 1) screen_.resize({screen.width * static_cast<int>(monitors_.size()), screen.height});
}

uint32_t HeadlessBackend::nowMs() const {
  if (clock_) return clock_();
  return static_cast<uint32_t>(steadyMs() - startMs_);
}

void HeadlessBackend::setClock(std::function<uint32_t()> now) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = std::move(now);
}

uint32_t HeadlessBackend::modifiersLocked() const {
  auto down = [&](std::initializer_list<uint32_t> vks) {
    for (uint32_t vk : vks)
      if (keys_.count(vk)) return true;
    return false;
  };
  uint32_t m = 0;
  if (down({VK_SHIFT, VK_LSHIFT, VK_RSHIFT})) m |= ModShift;
  if (down({VK_CONTROL, VK_LCONTROL, VK_RCONTROL})) m |= ModControl;
  if (down({VK_MENU, VK_LMENU, VK_RMENU})) m |= ModAlt;
  return m;
}

// ---- Backend: the screen and windows ----

Size HeadlessBackend::screenSize() {
  std::lock_guard lock(mutex_);
  return screen_.size();
}

bool HeadlessBackend::readScreen(const Rect& r, uint32_t* dst) {
  std::lock_guard lock(mutex_);
  if (unreadable_ || pending_) return false;
  screen_.compose(r, dst);
  return true;
}

WindowId HeadlessBackend::createWindow(const WindowSpec& desc) {
  std::lock_guard lock(mutex_);
  return screen_.add(desc);
}

void HeadlessBackend::destroyWindow(WindowId w) {
  std::lock_guard lock(mutex_);
  screen_.remove(w);
  if (grab_ == w) grab_ = 0;
  if (focus_ == w) focus_ = 0;
}

void HeadlessBackend::showWindow(WindowId w, bool visible) {
  std::lock_guard lock(mutex_);
  if (WindowInfo* info = screen_.find(w)) {
    info->visible = visible;
    if (visible) info->minimized = false;
  }
}

void HeadlessBackend::moveWindow(WindowId w, const Rect& frame) {
  std::lock_guard lock(mutex_);
  screen_.moveTo(w, frame);
}

void HeadlessBackend::setTitle(WindowId w, const std::string& title) {
  std::lock_guard lock(mutex_);
  if (WindowInfo* info = screen_.find(w)) info->title = title;
}

void HeadlessBackend::raiseWindow(WindowId w) {
  std::lock_guard lock(mutex_);
  screen_.raise(w);
}

void HeadlessBackend::minimizeWindow(WindowId w) {
  std::lock_guard lock(mutex_);
  if (WindowInfo* info = screen_.find(w)) info->minimized = true;
  if (focus_ == w) focus_ = 0;
}

void HeadlessBackend::focusWindow(WindowId w) {
  std::lock_guard lock(mutex_);
  if (screen_.find(w)) focus_ = w;
}

void HeadlessBackend::present(WindowId w, const Surface& surface, const Rect& dirty) {
  std::lock_guard lock(mutex_);
  screen_.present(w, surface, dirty);
}

// No window manager here: the layer moves the window itself.
bool HeadlessBackend::beginSystemMove(WindowId, Point) { return false; }

// ---- Backend: events, pointer, clipboard ----

bool HeadlessBackend::waitEvent(Event& out, int timeoutMs) { return queue_.pop(out, timeoutMs); }

void HeadlessBackend::wake() { queue_.wake(); }

Point HeadlessBackend::pointerPosition() {
  std::lock_guard lock(mutex_);
  return pointer_;
}

void HeadlessBackend::warpPointer(Point p) {
  std::lock_guard lock(mutex_);
  pointer_ = p;
}

void HeadlessBackend::setCursor(const IconImage* cursor) {
  std::lock_guard lock(mutex_);
  if (cursor)
    cursor_ = *cursor;
  else
    cursor_.reset();
}

bool HeadlessBackend::grabPointer(WindowId w) {
  std::lock_guard lock(mutex_);
  if (refuseGrabs_ || !screen_.find(w)) return false;
  grab_ = w;
  return true;
}

void HeadlessBackend::ungrabPointer() {
  std::lock_guard lock(mutex_);
  grab_ = 0;
}

void HeadlessBackend::offerClipboard(const ClipboardOffer& offer) {
  std::lock_guard lock(mutex_);
  offer_ = offer;
  ++offers_;
  foreignText_.reset();
}

bool HeadlessBackend::fetchClipboardText(std::string& out) {
  std::lock_guard lock(mutex_);
  if (!foreignText_) return false;
  out = *foreignText_;
  return true;
}

void HeadlessBackend::shutdown() {
  std::lock_guard lock(mutex_);
  shutDown_ = true;
}

// ---- The screen, for tests ----

std::vector<Monitor> HeadlessBackend::monitors() {
  std::lock_guard lock(mutex_);
  return monitors_;
}

void HeadlessBackend::setScreenSize(Size size) {
  {
    std::lock_guard lock(mutex_);
    screen_.resize(size);
    monitors_ = {{Rect::fromSize(0, 0, size.width, size.height), monitors_.front().scale}};
  }
  Event e;
  e.type = EventType::ScreenChanged;
  inject(e);
}

void HeadlessBackend::setMonitors(const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return;
  {
    std::lock_guard lock(mutex_);
    Rect all;
    for (const Monitor& m : monitors) all = all.unite(m.rect);
    screen_.resize({all.right, all.bottom});
    monitors_ = monitors;
  }
  Event e;
  e.type = EventType::ScreenChanged;
  inject(e);
}

void HeadlessBackend::setScreenUnreadable() {
  {
    std::lock_guard lock(mutex_);
    unreadable_ = true;
  }
  Event e;
  e.type = EventType::ScreenUnreadable;
  inject(e);
}

void HeadlessBackend::setScreenPending(bool pending) {
  {
    std::lock_guard lock(mutex_);
    pending_ = pending;
  }
  if (!pending) reportNewFrame();
}

void HeadlessBackend::reportNewFrame() {
  Event e;
  e.type = EventType::ScreenUpdated;
  inject(e);
}

void HeadlessBackend::setDesktopSolid(uint32_t rgb) {
  setDesktopPattern([rgb](int, int) { return rgb; });
}

void HeadlessBackend::setDesktopGradient(uint32_t from, uint32_t to, bool horizontal) {
  Size s = screenSize();
  int n = horizontal ? s.width : s.height;
  setDesktopPattern([=](int x, int y) { return blend(from, to, horizontal ? x : y, n); });
}

void HeadlessBackend::setDesktopPattern(const std::function<uint32_t(int, int)>& pixelAt) {
  std::lock_guard lock(mutex_);
  screen_.setDesktop(pixelAt);
}

void HeadlessBackend::setDesktopImage(const Surface& picture) {
  std::lock_guard lock(mutex_);
  screen_.setDesktop(picture);
}

// What the user sees, whether or not the desktop lets the program read it.
uint32_t HeadlessBackend::screenPixel(int x, int y) {
  uint32_t p = 0;
  std::lock_guard lock(mutex_);
  screen_.compose(Rect::fromSize(x, y, 1, 1), &p);
  return p;
}

Surface HeadlessBackend::screenImage() {
  std::lock_guard lock(mutex_);
  Size s = screen_.size();
  Surface out(s.width, s.height);
  screen_.compose(out.bounds(), out.data());
  return out;
}

bool HeadlessBackend::screenshot(const std::string& path) { return writePng(path, screenImage()); }

// ---- Input, for tests ----

void HeadlessBackend::inject(Event e) {
  {
    std::lock_guard lock(mutex_);
    switch (e.type) {
      case EventType::PointerMove:
        pointer_ = {e.x, e.y};
        break;
      case EventType::ButtonPress:
        buttons_.insert(e.button);
        break;
      case EventType::ButtonRelease:
        buttons_.erase(e.button);
        break;
      case EventType::KeyPress:
        keys_.insert(e.vk);
        break;
      case EventType::KeyRelease:
        keys_.erase(e.vk);
        break;
      case EventType::GrabLost:
        grab_ = 0;
        break;
      case EventType::FocusIn:
        focus_ = e.window;
        break;
      case EventType::FocusOut:
        if (focus_ == e.window) focus_ = 0;
        break;
      default:
        break;
    }
    bool pointerEvent = e.type == EventType::PointerMove || e.type == EventType::ButtonPress ||
                        e.type == EventType::ButtonRelease;
    if (pointerEvent || e.type == EventType::KeyPress || e.type == EventType::KeyRelease) {
      e.x = pointer_.x;
      e.y = pointer_.y;
      e.modifiers = modifiersLocked();
      // Key events go to the focused window; pointer events to the grabbing
      // window, else to the one under the pointer.
      if (pointerEvent)
        e.window = grab_ ? grab_ : screen_.windowAt(pointer_);
      else
        e.window = focus_;
    }
    e.time = nowMs();
  }
  queue_.push(e);
}

void HeadlessBackend::movePointer(Point p) {
  Event e;
  e.type = EventType::PointerMove;
  e.x = p.x;
  e.y = p.y;
  inject(e);
}

void HeadlessBackend::pressButton(Button b) {
  Event e;
  e.type = EventType::ButtonPress;
  e.button = b;
  inject(e);
}

void HeadlessBackend::releaseButton(Button b) {
  Event e;
  e.type = EventType::ButtonRelease;
  e.button = b;
  inject(e);
}

void HeadlessBackend::pressKey(uint32_t vk, uint32_t ch, bool repeat) {
  Event e;
  e.type = EventType::KeyPress;
  e.vk = vk;
  e.ch = ch;
  e.repeat = repeat;
  inject(e);
}

void HeadlessBackend::releaseKey(uint32_t vk) {
  Event e;
  e.type = EventType::KeyRelease;
  e.vk = vk;
  inject(e);
}

void HeadlessBackend::requestClose(WindowId w) {
  Event e;
  e.type = EventType::CloseRequest;
  e.window = w;
  inject(e);
}

void HeadlessBackend::restore(WindowId w) {
  {
    std::lock_guard lock(mutex_);
    WindowInfo* info = screen_.find(w);
    if (!info) return;
    info->minimized = false;
  }
  Event e;
  e.type = EventType::Restored;
  e.window = w;
  inject(e);
}

void HeadlessBackend::stealGrab() {
  WindowId w;
  {
    std::lock_guard lock(mutex_);
    w = grab_;
  }
  if (!w) return;
  Event e;
  e.type = EventType::GrabLost;
  e.window = w;
  inject(e);
}

void HeadlessBackend::refuseGrabs(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseGrabs_ = refuse;
}

void HeadlessBackend::setForeignClipboard(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  foreignText_ = std::move(text);
  offer_.reset();
}

// ---- The idle handshake ----

bool HeadlessBackend::waitIdle(int timeoutMs) { return queue_.waitIdle(timeoutMs); }

void HeadlessBackend::setProgramEnded(bool ended) { queue_.setProgramEnded(ended); }

void HeadlessBackend::abandonProgram() { queue_.abandon(); }

// ---- State, for tests ----

std::vector<WindowInfo> HeadlessBackend::windows() {
  std::lock_guard lock(mutex_);
  return screen_.stacking();
}

std::optional<WindowInfo> HeadlessBackend::window(WindowId w) {
  std::lock_guard lock(mutex_);
  if (const WindowInfo* info = screen_.find(w)) return *info;
  return std::nullopt;
}

WindowId HeadlessBackend::windowAt(Point p) {
  std::lock_guard lock(mutex_);
  return screen_.windowAt(p);
}

WindowId HeadlessBackend::focusedWindow() {
  std::lock_guard lock(mutex_);
  return focus_;
}

WindowId HeadlessBackend::grabWindow() {
  std::lock_guard lock(mutex_);
  return grab_;
}

Point HeadlessBackend::pointer() { return pointerPosition(); }

std::optional<IconImage> HeadlessBackend::cursorImage() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

std::optional<ClipboardOffer> HeadlessBackend::clipboardOffer() {
  std::lock_guard lock(mutex_);
  return offer_;
}

int HeadlessBackend::clipboardOfferCount() {
  std::lock_guard lock(mutex_);
  return offers_;
}

bool HeadlessBackend::wasShutDown() {
  std::lock_guard lock(mutex_);
  return shutDown_;
}

std::set<uint32_t> HeadlessBackend::keysDown() {
  std::lock_guard lock(mutex_);
  return keys_;
}

std::unique_ptr<Backend> create() { return std::make_unique<HeadlessBackend>(); }

HeadlessBackend* current() { return dynamic_cast<HeadlessBackend*>(backend()); }

}  // namespace tw::display::headless
