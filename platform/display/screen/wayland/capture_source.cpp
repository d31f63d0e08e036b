#include "display/screen/wayland/capture_source.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <wayland-client.h>

#include "display/screen/wayland/client_library.h"
#include "display/screen/wayland/frame_pixels.h"
#include "display/screen/wayland/output_layout.h"
#include "display/screen/wayland/shm_buffer.h"
#include "screencopy-client.h"
#include "xdg-output-client.h"

namespace tw::display::screen::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// A capture takes this much around what was read, so that reads within it
// (the zoom steps read less of the same centre) need no capture of their
// own; a pick or a nudge needs a new one anyway (markStale).
constexpr int kMargin = 8;
// The first capture, which proves the route, may wait for a slow first frame.
constexpr int kFirstCaptureMs = 1000;

class CaptureSource;

// One capture of a region of one output.
struct Capture {
  zwlr_screencopy_frame_v1* frame = nullptr;  // set while in flight
  Rect region;  // root coordinates, inside the output
  bool withDamage = false;
  uint64_t epoch = 0;
  bool haveFormat = false;
  uint32_t format = 0;
  int width = 0, height = 0, stride = 0;
  bool yInvert = false;
};

// The last finished frame of one output's region.
struct Frame {
  bool valid = false;
  Rect region;
  uint64_t epoch = 0;
  std::vector<uint32_t> pixels;
};

bool covers(const Rect& outer, const Rect& inner) { return inner.intersect(outer) == inner; }

// An output the compositor removes is only marked gone while a read or the
// first capture may hold it (they wait for events, and events remove
// outputs); reap() frees it once no one does.
struct Output {
  CaptureSource* owner = nullptr;
  uint32_t name = 0;
  bool gone = false;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  OutputGeometry geo;
  // Each output has its own capture (at most one in flight) and frame.
  Capture cap;
  bool capFailed = false;
  Frame frame;
  std::unique_ptr<ShmBuffer> buffer;

  Rect logical() const { return logicalArea(geo); }
  bool fresh(const Rect& want, uint64_t epoch) const {
    return !gone && frame.valid && frame.epoch == epoch && covers(frame.region, want);
  }
};

class CaptureSource final : public ScreenSource {
 public:
  ~CaptureSource() override;
  const char* name() const override { return "capture"; }
  bool read(const Rect& r, uint32_t* dst) override;
  int pollFd() override;
  void dispatch(bool readable) override;
  bool takeNewFrame() override { return std::exchange(newFrame_, false); }
  void markStale() override;

  // Connects and learns the outputs; false when the route is not offered.
  bool connect();

 private:
  enum class ReadResult { Done, Failed, OutputsChanged };
  ReadResult readOnce(const Rect& r, uint32_t* dst);
  // Frees the outputs marked gone; only where no one holds one.
  void reap();
  void start(Output& o, const Rect& region, bool withDamage);
  void cancel(Output& o);
  void copy(Output& o);
  void finished(Output& o, bool ok);
  // Waits for the connection's events until done() or the time runs out.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs);
  bool failedConnection();

  static void onGlobal(void* data, wl_registry* reg, uint32_t name, const char* iface, uint32_t version);
  static void onGlobalRemove(void* data, wl_registry* reg, uint32_t name);
  static void onBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t w, uint32_t h,
                       uint32_t stride);
  static void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags);
  static void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t);
  static void onFailed(void* data, zwlr_screencopy_frame_v1*);
  static void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
  static void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
  static void onBufferDone(void* data, zwlr_screencopy_frame_v1*);

  wl_display* dpy_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_screencopy_manager_v1* manager_ = nullptr;
  uint32_t managerVersion_ = 0;
  zxdg_output_manager_v1* xdgManager_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;

  uint64_t epoch_ = 1;    // raised by markStale()
  bool waiting_ = false;  // a read waits for captures
  bool newFrame_ = false;
  // A read gave up waiting: until a frame comes, reads fail without waiting
  // again, so a stalled compositor cannot stall every repaint.
  bool stalled_ = false;
  bool prepared_ = false;  // pollFd() began a read of the connection
  bool broken_ = false;

  static const wl_registry_listener registryListener;
  static const zwlr_screencopy_frame_v1_listener frameListener;
};

const wl_registry_listener CaptureSource::registryListener = {onGlobal, onGlobalRemove};
const zwlr_screencopy_frame_v1_listener CaptureSource::frameListener = {
    onBuffer, onFlags, onReady, onFailed, onDamage, onDmabuf, onBufferDone};

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {
  auto* o = static_cast<Output*>(data);
  o->geo.x = x;
  o->geo.y = y;
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    auto* o = static_cast<Output*>(data);
    o->geo.modeW = w;
    o->geo.modeH = h;
  }
}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t s) { static_cast<Output*>(data)->geo.scale = s > 0 ? s : 1; }
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* o = static_cast<Output*>(data);
  o->geo.lx = x;
  o->geo.ly = y;
  o->geo.haveLogical = true;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
  auto* o = static_cast<Output*>(data);
  o->geo.lw = w;
  o->geo.lh = h;
  o->geo.haveLogical = true;
}
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdgListener = {xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};

void CaptureSource::onGlobal(void* data, wl_registry* reg, uint32_t name, const char* iface, uint32_t version) {
  auto* self = static_cast<CaptureSource*>(data);
  if (std::strcmp(iface, wl_shm_interface.name) == 0 && !self->shm_) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(reg, name, &wl_shm_interface, 1));
  } else if (std::strcmp(iface, zwlr_screencopy_manager_v1_interface.name) == 0 && !self->manager_) {
    self->managerVersion_ = std::min<uint32_t>(version, 3);
    self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(
        wl_registry_bind(reg, name, &zwlr_screencopy_manager_v1_interface, self->managerVersion_));
  } else if (std::strcmp(iface, zxdg_output_manager_v1_interface.name) == 0 && !self->xdgManager_) {
    self->xdgManager_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(reg, name, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 3)));
    for (auto& o : self->outputs_)
      if (!o->xdg && !o->gone) {
        o->xdg = zxdg_output_manager_v1_get_xdg_output(self->xdgManager_, o->output);
        zxdg_output_v1_add_listener(o->xdg, &xdgListener, o.get());
      }
  } else if (std::strcmp(iface, wl_output_interface.name) == 0) {
    auto o = std::make_unique<Output>();
    o->owner = self;
    o->name = name;
    o->output =
        static_cast<wl_output*>(wl_registry_bind(reg, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
    wl_output_add_listener(o->output, &outputListener, o.get());
    if (self->xdgManager_) {
      o->xdg = zxdg_output_manager_v1_get_xdg_output(self->xdgManager_, o->output);
      zxdg_output_v1_add_listener(o->xdg, &xdgListener, o.get());
    }
    self->outputs_.push_back(std::move(o));
  }
}

void CaptureSource::onGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<CaptureSource*>(data);
  auto it = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                         [name](const auto& o) { return o->name == name && !o->gone; });
  if (it == self->outputs_.end()) return;
  // No event reaches the output after this: its capture and objects go
  // now, the record when no read holds it.
  Output& gone = **it;
  self->cancel(gone);
  gone.buffer.reset();
  if (gone.xdg) zxdg_output_v1_destroy(gone.xdg);
  wl_output_destroy(gone.output);
  gone.xdg = nullptr;
  gone.output = nullptr;
  gone.frame = {};
  gone.gone = true;
}

void CaptureSource::reap() {
  std::erase_if(outputs_, [](const auto& o) { return o->gone; });
}

void CaptureSource::onBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t w, uint32_t h,
                             uint32_t stride) {
  auto* o = static_cast<Output*>(data);
  Capture& c = o->cap;
  const bool usable = readableFormat(format) && w <= kMaxBufferSide && h <= kMaxBufferSide &&
                      stride <= 4u * kMaxBufferSide &&
                      acceptableBuffer(static_cast<int>(w), static_cast<int>(h), static_cast<int>(stride));
  if (usable && !c.haveFormat) {
    c.haveFormat = true;
    c.format = format;
    c.width = static_cast<int>(w);
    c.height = static_cast<int>(h);
    c.stride = static_cast<int>(stride);
  }
  // Before version 3 this is the one buffer type, and no buffer_done follows.
  if (o->owner->managerVersion_ < 3) o->owner->copy(*o);
}

void CaptureSource::onBufferDone(void* data, zwlr_screencopy_frame_v1*) {
  auto* o = static_cast<Output*>(data);
  o->owner->copy(*o);
}

void CaptureSource::onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<Output*>(data)->cap.yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void CaptureSource::onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  auto* o = static_cast<Output*>(data);
  o->owner->finished(*o, true);
}

void CaptureSource::onFailed(void* data, zwlr_screencopy_frame_v1*) {
  auto* o = static_cast<Output*>(data);
  o->owner->finished(*o, false);
}

CaptureSource::~CaptureSource() {
  if (!dpy_) return;
  for (auto& o : outputs_) {
    if (o->cap.frame) zwlr_screencopy_frame_v1_destroy(o->cap.frame);
    o->buffer.reset();
    if (o->xdg) zxdg_output_v1_destroy(o->xdg);
    if (o->output) wl_output_destroy(o->output);
  }
  if (xdgManager_) zxdg_output_manager_v1_destroy(xdgManager_);
  if (manager_) zwlr_screencopy_manager_v1_destroy(manager_);
  if (shm_) wl_shm_destroy(shm_);
  if (registry_) wl_registry_destroy(registry_);
  if (prepared_) wl_display_cancel_read(dpy_);
  wl_display_disconnect(dpy_);
}

bool CaptureSource::connect() {
  if (!loadClientLibrary()) return false;
  dpy_ = wl_display_connect(nullptr);
  if (!dpy_) return false;
  registry_ = wl_display_get_registry(dpy_);
  wl_registry_add_listener(registry_, &registryListener, this);
  // The globals, then what the outputs and their xdg_outputs tell.
  if (wl_display_roundtrip(dpy_) < 0 || wl_display_roundtrip(dpy_) < 0) return false;
  if (!manager_ || !shm_ || outputs_.empty()) return false;
  // A first capture proves that the compositor lets us read the screen.
  Output& first = *outputs_.front();
  start(first, Rect::fromSize(first.logical().left, first.logical().top, 1, 1), false);
  waiting_ = true;
  waitUntil([&] { return first.frame.valid || first.capFailed || first.gone; }, kFirstCaptureMs);
  waiting_ = false;
  cancel(first);
  const bool ok = first.frame.valid && !first.gone;
  reap();
  if (!ok) std::fprintf(stderr, "tintwell: the compositor's screen capture gave no frame\n");
  return ok;
}

bool CaptureSource::failedConnection() {
  if (!broken_ && wl_display_get_error(dpy_) != 0) {
    broken_ = true;
    std::fprintf(stderr, "tintwell: the connection to the Wayland compositor failed; the screen can no longer be read\n");
  }
  return broken_;
}

void CaptureSource::start(Output& o, const Rect& region, bool withDamage) {
  o.cap = {};
  o.capFailed = false;
  const Rect L = o.logical();
  o.cap.frame = zwlr_screencopy_manager_v1_capture_output_region(manager_, 0, o.output, region.left - L.left,
                                                                 region.top - L.top, region.width(),
                                                                 region.height());
  zwlr_screencopy_frame_v1_add_listener(o.cap.frame, &frameListener, &o);
  o.cap.region = region;
  o.cap.withDamage = withDamage && managerVersion_ >= 2;
  o.cap.epoch = epoch_;
  wl_display_flush(dpy_);
}

void CaptureSource::cancel(Output& o) {
  if (!o.cap.frame) return;
  zwlr_screencopy_frame_v1_destroy(o.cap.frame);
  o.cap = {};
  wl_display_flush(dpy_);
}

void CaptureSource::copy(Output& o) {
  Capture& c = o.cap;
  if (!c.frame) return;
  if (!c.haveFormat) {
    finished(o, false);
    return;
  }
  if (!o.buffer || !o.buffer->fits(c.width, c.height, c.stride, c.format)) {
    o.buffer.reset();
    o.buffer = ShmBuffer::create(shm_, c.width, c.height, c.stride, c.format);
    if (!o.buffer) {
      finished(o, false);
      return;
    }
  }
  if (c.withDamage)
    zwlr_screencopy_frame_v1_copy_with_damage(c.frame, o.buffer->buffer());
  else
    zwlr_screencopy_frame_v1_copy(c.frame, o.buffer->buffer());
  wl_display_flush(dpy_);
}

void CaptureSource::finished(Output& o, bool ok) {
  const Capture c = o.cap;
  if (c.frame) zwlr_screencopy_frame_v1_destroy(c.frame);
  o.cap = {};
  if (!ok || !o.buffer) {
    o.capFailed = true;
    return;
  }
  Frame f;
  f.valid = true;
  f.region = c.region;
  f.epoch = c.epoch;
  f.pixels.resize(static_cast<size_t>(c.region.width()) * c.region.height());
  const ShmBuffer& b = *o.buffer;
  readFrame(b.data(), b.width(), b.height(), b.stride(), b.format(), c.yInvert, c.region.width(),
            c.region.height(), f.pixels.data());
  const bool changed = !o.frame.valid || o.frame.region != f.region || o.frame.pixels != f.pixels;
  o.frame = std::move(f);
  // A frame a read waits for is painted by that read; one that arrives on
  // its own shows a change the windows must be repainted for (and after a
  // stall, what the failed reads could not show).
  if ((changed || stalled_) && !waiting_) newFrame_ = true;
  stalled_ = false;
  // Keep watching that part of the screen: the compositor answers once it
  // changes.
  if (o.frame.epoch == epoch_ && managerVersion_ >= 2) start(o, o.frame.region, true);
}

void CaptureSource::markStale() {
  ++epoch_;
  reap();
  // A capture begun before the user's action may only answer later, with
  // the screen as it was: new ones are started by the next read.
  for (auto& o : outputs_) cancel(*o);
}

bool CaptureSource::read(const Rect& r, uint32_t* dst) {
  if (r.empty()) return true;
  // Outputs that come or go while the read waits change where r lies: it
  // is read again over the outputs there are then, a few times at most.
  for (int attempt = 0; attempt < 3; ++attempt) {
    reap();
    const ReadResult result = readOnce(r, dst);
    if (result != ReadResult::OutputsChanged) return result == ReadResult::Done;
  }
  reap();
  return false;
}

CaptureSource::ReadResult CaptureSource::readOnce(const Rect& r, uint32_t* dst) {
  if (!dpy_ || failedConnection()) return ReadResult::Failed;
  // The outputs r lies on, and the part of r on each.
  std::vector<std::pair<Output*, Rect>> parts;
  for (auto& o : outputs_) {
    if (o->gone) continue;
    const Rect want = r.intersect(o->logical());
    if (want.empty()) continue;
    parts.emplace_back(o.get(), want);
  }
  bool ready = true;
  for (auto& [o, want] : parts) {
    if (o->fresh(want, epoch_)) continue;
    ready = false;
    const Capture& c = o->cap;
    const bool useful = c.frame && !c.withDamage && c.epoch == epoch_ && covers(c.region, want);
    if (!useful) {
      cancel(*o);
      const Rect around{want.left - kMargin, want.top - kMargin, want.right + kMargin, want.bottom + kMargin};
      start(*o, around.intersect(o->logical()), false);
    }
  }
  if (!ready) {
    if (stalled_) {
      // The captures asked for are still under way; the frame they bring
      // repaints what shows the screen.
      bool underWay = true;
      for (auto& [o, want] : parts)
        if (!o->cap.frame) underWay = false;
      if (underWay) return ReadResult::Failed;
    }
    const size_t known = outputs_.size();
    auto allFresh = [&] {
      if (outputs_.size() != known) return true;  // one came: read again
      for (auto& [o, want] : parts)
        if (o->gone) return true;
        else if (!o->fresh(want, epoch_) && !(o->capFailed && !o->cap.frame)) return false;
      return true;
    };
    waiting_ = true;
    waitUntil(allFresh, kMaxWaitMs);
    waiting_ = false;
    for (auto& [o, want] : parts)
      if (o->gone) return ReadResult::OutputsChanged;
    if (outputs_.size() != known) return ReadResult::OutputsChanged;
    for (auto& [o, want] : parts)
      if (!o->fresh(want, epoch_)) {
        if (o->cap.frame) stalled_ = true;
        return ReadResult::Failed;
      }
  }
  std::vector<ReadPart> pieces;
  for (auto& [o, want] : parts) pieces.push_back({want, o->frame.region, o->frame.pixels.data()});
  composeRead(r, pieces, dst);
  // Follow the screen from here on: the compositor answers when it changes.
  for (auto& [o, want] : parts)
    if (!o->cap.frame && managerVersion_ >= 2) start(*o, o->frame.region, true);
  return ReadResult::Done;
}

bool CaptureSource::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (wl_display_dispatch_pending(dpy_) < 0 || failedConnection()) return false;
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    while (wl_display_prepare_read(dpy_) != 0)
      if (wl_display_dispatch_pending(dpy_) < 0) return false;
    wl_display_flush(dpy_);
    pollfd p{wl_display_get_fd(dpy_), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) {
      if (wl_display_read_events(dpy_) < 0) return false;
    } else {
      wl_display_cancel_read(dpy_);
    }
  }
}

int CaptureSource::pollFd() {
  if (!dpy_ || broken_ || prepared_) return -1;
  while (wl_display_prepare_read(dpy_) != 0)
    if (wl_display_dispatch_pending(dpy_) < 0) {
      failedConnection();
      return -1;
    }
  wl_display_flush(dpy_);
  prepared_ = true;
  return wl_display_get_fd(dpy_);
}

void CaptureSource::dispatch(bool readable) {
  if (!prepared_) return;
  prepared_ = false;
  if (readable) {
    if (wl_display_read_events(dpy_) < 0) {
      failedConnection();
      return;
    }
  } else {
    wl_display_cancel_read(dpy_);
  }
  if (wl_display_dispatch_pending(dpy_) < 0) failedConnection();
  reap();
}

}  // namespace

std::unique_ptr<ScreenSource> makeCaptureSource(const SourceContext&) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return nullptr;
  auto s = std::make_unique<CaptureSource>();
  if (!s->connect()) return nullptr;
  return s;
}

}  // namespace tw::display::screen::wayland
