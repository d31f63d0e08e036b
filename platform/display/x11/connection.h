// The connection to the X server (libxcb) and what the backend learns about
// it once: the screen, the visual and its pixel layout, the extensions, the
// atoms. Every wait for the server has a deadline: a reply that does not
// come in time is a failure of its request, never a hang, and a connection
// that breaks ends the program with one line on stderr.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply: a wait with a deadline

#include <cstdlib>
#include <memory>

#include "display/backend.h"
#include "display/x11/atoms.h"
#include "display/x11/pixel_format.h"
#include "display/x11/reply_watchdog.h"

namespace tw::display::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// A reply, an error or an event as libxcb hands it over (malloc'd).
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;
using EventPtr = Owned<xcb_generic_event_t>;

// The core event type of e, without the bit that marks a sent event.
inline uint8_t eventType(const xcb_generic_event_t& e) { return e.response_type & 0x7F; }

class Connection {
 public:
  // Null when no display opens; the reason is then on stderr.
  static std::unique_ptr<Connection> open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* xcb() const { return c_; }
  xcb_window_t root() const { return root_; }
  xcb_visualid_t visual() const { return visual_; }
  xcb_colormap_t colormap() const { return colormap_; }
  int depth() const { return depth_; }
  const PixelFormat& format() const { return format_; }
  // The server's image layout for a depth: bits per pixel and row padding
  // in bits; 0 for a depth it has no format for.
  int bitsPerPixel(int depth) const;
  int scanlinePad(int depth) const;
  // Whether the server's pixels of our depth are 32-bit words in our byte
  // order, as our surfaces' are.
  bool wordPixels() const { return wordPixels_; }
  const xcb_setup_t* setup() const { return xcb_get_setup(c_); }
  // The largest request the server takes without BIG-REQUESTS, in bytes.
  size_t maxRequestBytes() const;

  // The start's atoms (their answers are taken at the first call).
  const Atoms& atoms();
  // The same with the window manager's and the rarer windows' atoms
  // interned (a round trip, once): the way to those.
  const Atoms& laterAtoms();
  // The same with the clipboard's atoms interned (a round trip, once): the
  // clipboard's own way to them.
  const Atoms& clipboardAtoms();
  int fd() const { return xcb_get_file_descriptor(c_); }
  uint32_t newId() { return xcb_generate_id(c_); }

  // The root window's size, kept current from its ConfigureNotify.
  Size rootSize() const { return rootSize_; }
  void setRootSize(Size s) { rootSize_ = s; }
  Rect rootBounds() const { return {0, 0, rootSize_.width, rootSize_.height}; }
  // Asks the server again (after a failed read of the root).
  void refreshRootSize();

  // Whether MIT-SHM serves us (ShmSegment): the server has it, asked as the
  // connection opened, and its pixels are our surfaces' words.
  bool hasShm();
  // Whether segments may be passed as file descriptors (MIT-SHM 1.2).
  bool shmFd() { return hasShm() && shmFd_; }
  // A shared-memory attach failed (a remote server): use core requests.
  void disableShm() { shm_ = false; shmAsked_ = true; }

  // A client message about window w to the root, as the window manager
  // takes requests (EWMH, ICCCM 4.1.4).
  void askWindowManager(xcb_window_t w, xcb_atom_t type, uint32_t d0, uint32_t d1 = 0, uint32_t d2 = 0,
                        uint32_t d3 = 0, uint32_t d4 = 0);

  // Whether a core read of the root works here (a Wayland session's
  // XWayland refuses it): the answer to the probe sent as the connection
  // opened, or to a new one once that was taken.
  bool rootReadable();

  // How long any one answer of the server may take: a server that has
  // not answered by then (a slow one answers within a fraction of it) has
  // stopped answering, or what it sent cannot be read, and is given up.
  static constexpr int kReplyTimeoutMs = 10000;
  // Waits for the reply to request `sequence`: null on an error (its code
  // in *error when asked).
  void* waitReply(unsigned sequence, int* error = nullptr);
  template <class R, class Cookie>
  Owned<R> await(Cookie cookie, int* error = nullptr) {
    return Owned<R>(static_cast<R*>(waitReply(cookie.sequence, error)));
  }
  // The error code of a checked request without a reply (0 if none).
  int check(xcb_void_cookie_t cookie);
  // The server has taken every request up to this one: a reply or an event
  // came after it.
  void noteTaken(unsigned sequence) {
    if (static_cast<int>(sequence - taken_) > 0) taken_ = sequence;
  }
  bool taken(unsigned sequence) const { return static_cast<int>(taken_ - sequence) >= 0; }
  // A round trip: every request sent before has been taken.
  bool sync();
  void flush();
  // Ends the program when the connection broke: one line on stderr, exit 1.
  void exitIfLost();
  // Guards a call that reads the connection (libxcb may block within it).
  ArmedWatchdog guardRead() { return ArmedWatchdog(*watchdog_, std::chrono::milliseconds(kReplyTimeoutMs)); }
  [[noreturn]] void lost(const char* why = "the connection to it was lost");

 private:
  Connection() = default;
  unsigned askProbe();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_visualid_t visual_ = 0;
  xcb_colormap_t colormap_ = 0;
  int depth_ = 0;
  bool wordPixels_ = false;
  PixelFormat format_;
  Atoms atoms_{};
  AtomRequest startAtoms_;
  unsigned probe_ = 0;  // the probe's sequence, until its answer is taken
  bool clipboardAtoms_ = false;
  bool laterAtoms_ = false;
  Size rootSize_;
  unsigned shmQuery_ = 0;  // the extension's query, until its answer is taken
  bool shm_ = false;
  bool shmFd_ = false;
  bool shmAsked_ = false;
  unsigned taken_ = 0;
  std::unique_ptr<ReplyWatchdog> watchdog_;
};

}  // namespace tw::display::x11
