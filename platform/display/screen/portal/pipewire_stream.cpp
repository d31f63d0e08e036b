#include "display/screen/portal/pipewire_stream.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "display/screen/portal/pipewire_lib.h"
#include "display/screen/portal/stream_buffer.h"

namespace tw::display::screen::portal {

namespace {

std::optional<PixelLayout> layoutOf(uint32_t format) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx: case SPA_VIDEO_FORMAT_BGRA: return PixelLayout::BGRx;
    case SPA_VIDEO_FORMAT_RGBx: case SPA_VIDEO_FORMAT_RGBA: return PixelLayout::RGBx;
    case SPA_VIDEO_FORMAT_xRGB: case SPA_VIDEO_FORMAT_ARGB: return PixelLayout::xRGB;
    case SPA_VIDEO_FORMAT_xBGR: case SPA_VIDEO_FORMAT_ABGR: return PixelLayout::xBGR;
    case SPA_VIDEO_FORMAT_RGB: return PixelLayout::RGB;
    case SPA_VIDEO_FORMAT_BGR: return PixelLayout::BGR;
    default: return std::nullopt;
  }
}

}  // namespace

struct PipeWireStream::Impl {
  const PipeWireLib& pw;
  FrameStore& store;
  Callbacks on;
  Rect area;
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // The negotiated format, on the loop's thread only.
  int width = 0, height = 0;
  std::optional<PixelLayout> layout;
  ScreenFrame back;  // the buffer of the frame being filled
  bool ended = false;
  // The newest buffer, kept from the producer until a read wants it or a
  // newer one comes: only the frames a read uses are converted. Under the
  // loop's lock, as the loop's thread and want() both use them.
  pw_buffer* held = nullptr;
  std::chrono::steady_clock::time_point heldSince{};
  bool wanted = true;  // the share opened for a read: its first frame is used

  Impl(const PipeWireLib& lib, FrameStore& s) : pw(lib), store(s) {}

  void end(const std::string& why, bool failed = true) {
    if (ended) return;
    ended = true;
    if (on.onEnd) on.onEnd(why, failed);
  }

  static void onState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* self = static_cast<Impl*>(data);
    if (state == PW_STREAM_STATE_STREAMING && self->on.onStreaming)
      self->on.onStreaming();
    else if (state == PW_STREAM_STATE_ERROR)
      self->end(std::string("the screen stream failed: ") + (error ? error : "?"));
    else if (state == PW_STREAM_STATE_UNCONNECTED)
      self->end("the screen stream ended", false);
  }

  static void onParam(void* data, uint32_t id, const spa_pod* param) {
    auto* self = static_cast<Impl*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    uint32_t mediaType = 0, mediaSubtype = 0;
    spa_video_info_raw info{};
    self->layout.reset();
    // A format we cannot take ends the stream: no frame would ever come.
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0)
      return self->end("the screen stream is not raw video");
    if (!frameSizeAllowed(info.size.width, info.size.height))
      return self->end("the screen stream's frames are beyond our size limits");
    self->layout = layoutOf(info.format);
    if (!self->layout) return self->end("the screen stream's pixel format is not one we read");
    self->width = static_cast<int>(info.size.width);
    self->height = static_cast<int>(info.size.height);

    // Plain memory only: without modifiers in our formats the producer
    // offers no DMA-BUF either.
    uint8_t buf[512];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buf, sizeof buf);
    const spa_pod* params[2];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(sizeof(spa_meta_header))));
    self->pw.pw_stream_update_params(self->stream, params, 2);
  }

  static void onProcess(void* data) {
    auto* self = static_cast<Impl*>(data);
    // Only the newest buffer matters: give the older ones straight back.
    pw_buffer* newest = nullptr;
    while (pw_buffer* b = self->pw.pw_stream_dequeue_buffer(self->stream)) {
      if (newest) self->pw.pw_stream_queue_buffer(self->stream, newest);
      newest = b;
    }
    if (!newest) return;
    self->release();
    self->held = newest;
    self->heldSince = std::chrono::steady_clock::now();
    if (self->wanted) self->takeHeld();
  }

  // Gives the held buffer back to the producer.
  void release() {
    if (held) pw.pw_stream_queue_buffer(stream, held);
    held = nullptr;
  }

  // Converts the held buffer into the store's latest frame, which is as
  // old as the buffer's arrival.
  void takeHeld() {
    wanted = false;
    const spa_buffer* buf = held ? held->buffer : nullptr;
    const auto since = heldSince;
    release();
    if (!buf || !layout || !readStreamBuffer(buf, width, height, *layout, back.pixels)) return;
    back.width = width;
    back.height = height;
    back.area = area.empty() ? Rect{0, 0, width, height} : area;
    back.taken = since;
    store.publish(back);
    if (on.onFrame) on.onFrame();
  }
};

PipeWireStream::PipeWireStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

void PipeWireStream::want() {
  Impl& s = *impl_;
  if (!s.loop) return;
  s.pw.pw_thread_loop_lock(s.loop);
  if (s.held) s.takeHeld();
  // The screen may change with the user's action: the next frame too.
  s.wanted = true;
  s.pw.pw_thread_loop_unlock(s.loop);
}

PipeWireStream::~PipeWireStream() {
  Impl& s = *impl_;
  if (s.loop) s.pw.pw_thread_loop_stop(s.loop);
  if (s.stream) s.release();
  // The loop no longer runs: nothing calls back while we take it down.
  if (s.stream) s.pw.pw_stream_destroy(s.stream);
  if (s.core) s.pw.pw_core_disconnect(s.core);
  if (s.context) s.pw.pw_context_destroy(s.context);
  if (s.loop) s.pw.pw_thread_loop_destroy(s.loop);
}

std::unique_ptr<PipeWireStream> PipeWireStream::open(
    int fd, uint32_t node, Rect area, int frameRate, FrameStore& store, Callbacks callbacks,
    std::string& why) {
  const char* libWhy = nullptr;
  const PipeWireLib* pw = pipewireLib(&libWhy);
  if (!pw) {
    why = std::string("libpipewire-0.3 could not be loaded: ") + (libWhy ? libWhy : "?");
    close(fd);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(*pw, store);
  impl->on = std::move(callbacks);
  impl->area = area;
  Impl& s = *impl;
  std::unique_ptr<PipeWireStream> self(new PipeWireStream(std::move(impl)));

  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &Impl::onState;
    e.param_changed = &Impl::onParam;
    e.process = &Impl::onProcess;
    return e;
  }();

  s.loop = pw->pw_thread_loop_new("tintwell-screen", nullptr);
  if (!s.loop) {
    close(fd);
    why = "cannot make a PipeWire loop";
    return nullptr;
  }
  s.context = pw->pw_context_new(pw->pw_thread_loop_get_loop(s.loop), nullptr, 0);
  if (!s.context) {
    close(fd);
    why = "cannot make a PipeWire context";
    return nullptr;
  }
  if (pw->pw_thread_loop_start(s.loop) < 0) {
    close(fd);
    why = "cannot start the PipeWire loop";
    return nullptr;
  }
  pw->pw_thread_loop_lock(s.loop);
  s.core = pw->pw_context_connect_fd(s.context, fd, nullptr, 0);  // takes the fd
  if (s.core)
    s.stream = pw->pw_stream_new(
        s.core, "Tintwell screen",
        pw->pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  int rc = -1;
  if (s.stream) {
    pw->pw_stream_add_listener(s.stream, &s.listener, &events, &s);
    uint8_t buf[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buf, sizeof buf);
    spa_rectangle sizeDef{1024, 768}, sizeMin{1, 1},
        sizeMax{static_cast<uint32_t>(kMaxFrameSide), static_cast<uint32_t>(kMaxFrameSide)};
    const uint32_t rate = static_cast<uint32_t>(frameRate);
    spa_fraction rateDef{rate, 1}, rateMin{0, 1}, rateMax{rate, 1};
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(11, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
                               SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR,
                               SPA_VIDEO_FORMAT_ABGR, SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_BGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&sizeDef, &sizeMin, &sizeMax),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rateDef, &rateMin, &rateMax)));
    rc = pw->pw_stream_connect(
        s.stream, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, 1);
  }
  pw->pw_thread_loop_unlock(s.loop);
  if (rc < 0) {
    why = s.core ? "cannot connect the screen stream" : "cannot reach the portal's PipeWire";
    return nullptr;
  }
  return self;
}

}  // namespace tw::display::screen::portal
