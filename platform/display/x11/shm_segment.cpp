#include "display/x11/shm_segment.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

namespace tw::display::x11 {

void* ShmSegment::attachFd(Connection& c, uint32_t id, size_t bytes) {
  const int fd = memfd_create("tintwell-shm", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* addr = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                   ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                   : MAP_FAILED;
  if (addr == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  // libxcb closes the descriptor once it has gone out.
  if (c.check(xcb_shm_attach_fd_checked(c.xcb(), id, fd, 0)) != 0) {
    munmap(addr, bytes);
    return nullptr;
  }
  return addr;
}

void* ShmSegment::attachSysV(Connection& c, uint32_t id, size_t bytes) {
  const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shmid < 0) return nullptr;
  void* addr = shmat(shmid, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  // Read-write: reads of the screen write into it.
  const bool attached = c.check(xcb_shm_attach_checked(c.xcb(), id, static_cast<uint32_t>(shmid), 0)) == 0;
  // Marked for removal now, so the block goes with the last detach even if
  // the process dies.
  shmctl(shmid, IPC_RMID, nullptr);
  if (attached) return addr;
  shmdt(addr);
  return nullptr;
}

std::unique_ptr<ShmSegment> ShmSegment::attach(Connection& c, size_t bytes) {
  if (bytes == 0 || !c.hasShm()) return nullptr;
  std::unique_ptr<ShmSegment> s(new ShmSegment(c));
  s->id_ = c.newId();
  s->bytes_ = bytes;
  if (c.shmFd()) {
    s->addr_ = attachFd(c, s->id_, bytes);
    s->mapped_ = s->addr_ != nullptr;
  }
  if (!s->addr_) s->addr_ = attachSysV(c, s->id_, bytes);
  if (!s->addr_) {
    c.disableShm();
    s->id_ = 0;
    return nullptr;
  }
  return s;
}

ShmSegment::~ShmSegment() {
  // The server takes requests in order: a put before the detach still
  // finds the block, and its own mapping outlives ours.
  xcb_shm_detach(conn_.xcb(), id_);
  if (mapped_)
    munmap(addr_, bytes_);
  else
    shmdt(addr_);
}

unsigned ShmSegment::put(xcb_drawable_t d, xcb_gcontext_t gc, Size total, const Rect& r) {
  return xcb_shm_put_image(conn_.xcb(), d, gc, static_cast<uint16_t>(total.width), static_cast<uint16_t>(total.height),
                           static_cast<uint16_t>(r.left), static_cast<uint16_t>(r.top),
                           static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()),
                           static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                           static_cast<uint8_t>(conn_.depth()), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, id_, 0)
      .sequence;
}

bool ShmSegment::read(xcb_drawable_t d, const Rect& r) {
  const size_t want = static_cast<size_t>(r.width()) * r.height() * 4;
  if (want > bytes_) return false;
  const auto reply = conn_.await<xcb_shm_get_image_reply_t>(
      xcb_shm_get_image(conn_.xcb(), d, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                        static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), ~0u,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, id_, 0));
  // The reply says how much the server wrote: exactly our rows, in the
  // layout of the drawable's depth (the root's, whatever the reply's depth
  // byte says; words it may add after them are no part of the read).
  return reply && reply->size == want;
}

}  // namespace tw::display::x11
