// A block of memory shared with the X server (MIT-SHM): the server takes a
// picture from it, or writes a read of the screen into it, rather than the
// pixels travelling in the request or the reply. Its pixels are 32-bit
// words of the screen's depth, in rows from the block's start. The block is
// passed as a file descriptor where the server takes one (MIT-SHM 1.2), as
// a System V segment otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/x11/connection.h"
#include "gdi/geometry.h"

namespace tw::display::x11 {

class ShmSegment {
 public:
  // Null where the server has no MIT-SHM for us, or refuses the block (a
  // server on another machine, which then is not asked again): one round
  // trip to know.
  static std::unique_ptr<ShmSegment> attach(Connection& c, size_t bytes);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  uint32_t* pixels() const { return static_cast<uint32_t*>(addr_); }
  size_t bytes() const { return bytes_; }

  // Shows the part r of the image of size total held here at the same
  // place in d. The server reads the block when it takes the request: the
  // caller writes to it again only once a later request has come back.
  // Returns the request's sequence number.
  unsigned put(xcb_drawable_t d, xcb_gcontext_t gc, Size total, const Rect& r);
  // Reads r of d, which must lie wholly inside it, into rows of r's width;
  // false on an error, or a reply that does not describe that read.
  bool read(xcb_drawable_t d, const Rect& r);

 private:
  ShmSegment(Connection& c) : conn_(c) {}
  static void* attachFd(Connection& c, uint32_t id, size_t bytes);
  static void* attachSysV(Connection& c, uint32_t id, size_t bytes);

  Connection& conn_;
  uint32_t id_ = 0;
  void* addr_ = nullptr;
  size_t bytes_ = 0;
  bool mapped_ = false;  // mmap'd (a descriptor's block), not shmat'd
};

}  // namespace tw::display::x11
