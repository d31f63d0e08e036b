#include "display/x11/shm_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "display/x11/error_trap.h"
#include "display/x11/image_request.h"

namespace tw::display::x11 {

std::unique_ptr<ShmSegment> ShmSegment::attach(Connection& c, size_t bytes) {
  if (bytes == 0 || !c.hasShm()) return nullptr;
  const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shmid < 0) return nullptr;
  void* addr = shmat(shmid, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  Display* dpy = c.display();
  const XID id = XAllocID(dpy);
  ErrorTrap trap(dpy);
  shmAttach(dpy, c.shmOpcode(), id, shmid);
  const bool attached = trap.check() == Success;
  // Marked for removal now, so the block goes with the last detach even if
  // the process dies.
  shmctl(shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(addr);
    c.disableShm();
    return nullptr;
  }
  std::unique_ptr<ShmSegment> s(new ShmSegment(c));
  s->id_ = id;
  s->addr_ = addr;
  s->bytes_ = bytes;
  return s;
}

ShmSegment::~ShmSegment() {
  // The server takes requests in order: a put before the detach still
  // finds the block, and its own mapping outlives ours.
  shmDetach(conn_.display(), conn_.shmOpcode(), id_);
  shmdt(addr_);
}

void ShmSegment::put(Drawable d, GC gc, Size total, const Rect& r) {
  shmPutImage(conn_.display(), conn_.shmOpcode(), id_, d, gc, total, r, conn_.depth());
}

bool ShmSegment::read(Drawable d, const Rect& r) {
  ErrorTrap trap(conn_.display(), false);
  return shmGetImage(conn_.display(), conn_.shmOpcode(), id_, d, r) && trap.check() == Success;
}

}  // namespace tw::display::x11
