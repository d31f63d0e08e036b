#include "display/x11/connection.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tw::display::x11 {

namespace {

bool waylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (wayland && *wayland) || (type && std::strcmp(type, "wayland") == 0);
}

const xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return v.data;
  return nullptr;
}

const xcb_format_t* findFormat(const xcb_setup_t* setup, int depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data;
  return nullptr;
}

}  // namespace

std::unique_ptr<Connection> Connection::open() {
  const char* name = std::getenv("DISPLAY");
  int screenNumber = 0;
  xcb_connection_t* c = name && *name ? xcb_connect(nullptr, &screenNumber) : nullptr;
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    if (name && *name)
      std::fprintf(stderr, "tintwell: cannot open the X display \"%s\" (DISPLAY)\n", name);
    else if (waylandSession())
      std::fprintf(stderr,
                   "tintwell: cannot open an X display: DISPLAY is not set (this Wayland session has no "
                   "XWayland)\n");
    else
      std::fprintf(stderr, "tintwell: cannot open an X display: DISPLAY is not set\n");
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_t* screen = nullptr;
  int n = 0;
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), ++n)
    if (n == screenNumber || !screen) screen = it.data;
  const xcb_visualtype_t* visual = screen ? findVisual(screen, screen->root_visual) : nullptr;
  if (!visual) {
    std::fprintf(stderr, "tintwell: the X display \"%s\" describes no screen we can use\n", name);
    xcb_disconnect(c);
    return nullptr;
  }

  std::unique_ptr<Connection> conn(new Connection);
  conn->c_ = c;
  conn->watchdog_ = std::make_unique<ReplyWatchdog>(xcb_get_file_descriptor(c));
  conn->root_ = screen->root;
  conn->visual_ = screen->root_visual;
  conn->colormap_ = screen->default_colormap;
  conn->depth_ = screen->root_depth;
  conn->format_ = PixelFormat(visual->red_mask, visual->green_mask, visual->blue_mask);
  conn->rootSize_ = {screen->width_in_pixels, screen->height_in_pixels};
  const bool hostOrder =
      setup->image_byte_order ==
      (std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
  conn->wordPixels_ = hostOrder && conn->bitsPerPixel(conn->depth_) == 32 && conn->format_.isRgb();
  // Asked now, answered while the program makes its windows: the start's
  // atoms and the probe of the root (a core read of one pixel, which a
  // Wayland session's XWayland refuses). libxcb's own question about
  // MIT-SHM goes before ours, so once ours is answered, its is too.
  conn->startAtoms_ = Atoms::ask(*conn, AtomGroup::Start);
  conn->probe_ = conn->askProbe();
  xcb_prefetch_extension_data(c, &xcb_shm_id);
  conn->shmQuery_ = xcb_query_extension(c, 7, "MIT-SHM").sequence;
  xcb_flush(c);
  return conn;
}

Connection::~Connection() {
  watchdog_.reset();
  if (c_) xcb_disconnect(c_);
}

int Connection::bitsPerPixel(int depth) const {
  const xcb_format_t* f = findFormat(setup(), depth);
  return f ? f->bits_per_pixel : 0;
}

int Connection::scanlinePad(int depth) const {
  const xcb_format_t* f = findFormat(setup(), depth);
  return f ? f->scanline_pad : 0;
}

size_t Connection::maxRequestBytes() const { return static_cast<size_t>(setup()->maximum_request_length) * 4; }

unsigned Connection::askProbe() {
  return xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, 1, 1, ~0u).sequence;
}

bool Connection::rootReadable() {
  if (!probe_) probe_ = askProbe();
  const auto reply = await<xcb_get_image_reply_t>(xcb_get_image_cookie_t{probe_});
  probe_ = 0;
  return reply != nullptr;
}

const Atoms& Connection::atoms() {
  if (startAtoms_.count) atoms_.take(*this, startAtoms_);
  return atoms_;
}

const Atoms& Connection::laterAtoms() {
  if (!laterAtoms_) atoms_.intern(*this, AtomGroup::Later);
  laterAtoms_ = true;
  return atoms();
}

const Atoms& Connection::clipboardAtoms() {
  if (!clipboardAtoms_) atoms_.intern(*this, AtomGroup::Clipboard);
  clipboardAtoms_ = true;
  return atoms();
}

bool Connection::hasShm() {
  if (shmAsked_) return shm_;
  shmAsked_ = true;
  const auto present = await<xcb_query_extension_reply_t>(xcb_query_extension_cookie_t{shmQuery_});
  // The segments hold our surfaces' words as they are.
  if (!present || !present->present || !wordPixels_) return false;
  const auto version = await<xcb_shm_query_version_reply_t>(xcb_shm_query_version(c_));
  if (!version) return false;
  shm_ = true;
  shmFd_ = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  return shm_;
}

void Connection::askWindowManager(xcb_window_t w, xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3,
                                  uint32_t d4) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = w;
  e.type = type;
  e.data.data32[0] = d0;
  e.data.data32[1] = d1;
  e.data.data32[2] = d2;
  e.data.data32[3] = d3;
  e.data.data32[4] = d4;
  xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&e));
}

void Connection::refreshRootSize() {
  if (const auto g = await<xcb_get_geometry_reply_t>(xcb_get_geometry(c_, root_)))
    rootSize_ = {g->width, g->height};
}

void* Connection::waitReply(unsigned sequence, int* error) {
  using Clock = std::chrono::steady_clock;
  if (error) *error = 0;
  // A flush reads too, where the server's output would block ours.
  const ArmedWatchdog guard = guardRead();
  if (xcb_flush(c_) <= 0) exitIfLost();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* e = nullptr;
    if (xcb_poll_for_reply(c_, sequence, &reply, &e)) {
      exitIfLost();
      // Neither a reply nor an error: the server's answers to later
      // requests came first (an error for a request not yet sent, say),
      // and nothing it says can be matched to our requests any more.
      if (!reply && !e) lost("its answers are out of step with our requests");
      noteTaken(sequence);
      if (e && error) *error = e->error_code;
      std::free(e);
      return reply;
    }
    exitIfLost();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) lost("it did not answer within 10 seconds");
    pollfd p{fd(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

int Connection::check(xcb_void_cookie_t cookie) {
  // A request without a reply is known taken once a later one is answered.
  const xcb_get_input_focus_cookie_t later = xcb_get_input_focus(c_);
  int code = 0;
  const auto focus = await<xcb_get_input_focus_reply_t>(later, &code);
  if (!focus) {
    xcb_discard_reply(c_, cookie.sequence);
    return code ? code : -1;
  }
  void* none = nullptr;
  xcb_generic_error_t* e = nullptr;
  int result = 0;
  if (xcb_poll_for_reply(c_, cookie.sequence, &none, &e) && e) result = e->error_code;
  std::free(none);
  std::free(e);
  return result;
}

bool Connection::sync() { return await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(c_)) != nullptr; }

void Connection::flush() {
  const ArmedWatchdog guard = guardRead();
  if (xcb_flush(c_) <= 0) exitIfLost();
}

void Connection::exitIfLost() {
  if (!xcb_connection_has_error(c_)) return;
  if (watchdog_->fired()) lost("it did not answer within 10 seconds");
  lost();
}

void Connection::lost(const char* why) {
  const char* name = std::getenv("DISPLAY");
  std::fprintf(stderr, "tintwell: the X display \"%s\" is given up: %s\n", name ? name : "", why);
  std::fflush(stderr);
  // Nothing more reaches the desktop: the program's state goes with it.
  _exit(1);
}

}  // namespace tw::display::x11
