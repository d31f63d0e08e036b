#include "kernel/share_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "win/kernel.h"

namespace tw::kernel {

namespace {

// One byte per fact, far beyond the data any file of ours can hold.
constexpr off_t kBase = INT64_MAX - 64;
enum Byte : off_t { Reads = 0, Writes = 1, DeniesRead = 2, DeniesWrite = 3, DeniesDelete = 4, Span = 5 };

bool setLock(int fd, short type, off_t byte, off_t length = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open holds a lock on the byte.
bool heldByOthers(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace

bool claimShare(int fd, DWORD access, DWORD share) {
  bool reads = access & (GENERIC_READ | GENERIC_ALL);
  bool writes = access & (GENERIC_WRITE | GENERIC_ALL);
  bool denyRead = !(share & FILE_SHARE_READ);
  bool denyWrite = !(share & FILE_SHARE_WRITE);
  bool denyDelete = !(share & FILE_SHARE_DELETE);
  // As in Windows, an open for neither reading nor writing (attributes only)
  // takes part in no sharing: it holds nothing back and nothing holds it.
  if (!reads && !writes) return true;

  // Announce first, then look: two racing openers may then both fail, but
  // never both succeed against each other's terms.
  bool ok = true;
  const std::pair<bool, Byte> claims[] = {
      {reads, Reads}, {writes, Writes}, {denyRead, DeniesRead}, {denyWrite, DeniesWrite}, {denyDelete, DeniesDelete}};
  for (auto [want, byte] : claims)
    if (want && !setLock(fd, F_RDLCK, byte)) ok = false;
  if (ok) {
    if ((reads && heldByOthers(fd, DeniesRead)) || (writes && heldByOthers(fd, DeniesWrite)) ||
        (denyRead && heldByOthers(fd, Reads)) || (denyWrite && heldByOthers(fd, Writes)))
      ok = false;
  }
  if (!ok) setLock(fd, F_UNLCK, 0, Span);
  return ok;
}

bool deletionShared(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return true;  // nothing of ours can hold it
  bool shared = !heldByOthers(fd, DeniesDelete);
  close(fd);
  return shared;
}

}  // namespace tw::kernel
