// CreateFileA and the calls on its handles, over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "kernel/file_object.h"
#include "kernel/kernel_context.h"
#include "kernel/kernel_testing.h"
#include "kernel/last_error.h"
#include "kernel/posix_errors.h"
#include "kernel/share_lock.h"
#include "win/kernel.h"

namespace tw::kernel {

FileObject* findFile(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return handles().get<FileObject>(h, HandleKind::File);
}

void failWritesAfter(size_t bytes) { context().writeBudget = bytes; }
void clearWriteFault() {
  context().writeBudget.reset();
  context().flushFault = 0;
  context().closeFault = 0;
}
void failFlushWith(unsigned long error) { context().flushFault = static_cast<DWORD>(error); }
void failCloseWith(unsigned long error) { context().closeFault = static_cast<DWORD>(error); }

namespace {

// Win32 refuses to write to a file carrying the read-only attribute whoever
// asks; we take a file that grants nobody write permission as read-only, so
// even root is refused, as an administrator is on Windows.
bool readOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & 0222); }

// Opens an existing file, or makes a new one when `create`; tells which.
int openOrCreate(const char* path, int mode, bool create, bool exclusive, mode_t permissions,
                 bool* existed) {
  for (;;) {
    if (!exclusive) {
      int fd = ::open(path, mode | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0 || errno != ENOENT || !create) {
        *existed = fd >= 0;
        return fd;
      }
    }
    int fd = ::open(path, mode | O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL, permissions);
    if (fd >= 0 || errno != EEXIST || exclusive) {
      *existed = false;
      return fd;
    }
    // Someone made it between our two tries: open theirs.
  }
}

}  // namespace

}  // namespace tw::kernel

using namespace tw;
using namespace tw::kernel;

TW_API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                 LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                 DWORD dwFlagsAndAttributes, HANDLE) {
  if (!lpFileName) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  if (!*lpFileName) return fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  bool reads = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
  bool writes = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
  DWORD disposition = dwCreationDisposition;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  if (disposition == TRUNCATE_EXISTING && !writes)
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

  std::string path = lpFileName;
  struct stat st;
  if (::stat(lpFileName, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (disposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    if (readOnlyFile(st) && (writes || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING))
      return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }

  // A writer opens read-write where it may, so that it can take the share
  // locks (a read lock needs a readable descriptor).
  bool create = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  // A new file made read-only is one nobody may write (the umask applies).
  mode_t permissions = dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
  bool existed = false;
  bool lockable = true;
  int fd;
  if (writes) {
    fd = openOrCreate(lpFileName, O_RDWR, create, disposition == CREATE_NEW, permissions, &existed);
    if (fd < 0 && errno == EACCES && !reads) {
      fd = openOrCreate(lpFileName, O_WRONLY, create, disposition == CREATE_NEW, permissions, &existed);
      lockable = false;
    }
  } else {
    fd = openOrCreate(lpFileName, O_RDONLY, create, disposition == CREATE_NEW, permissions, &existed);
  }
  if (fd < 0) {
    int err = errno;
    if (err == EEXIST) return fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    return fail(errorForPath(path, err), INVALID_HANDLE_VALUE);
  }
  auto file = std::make_unique<FileObject>(fd, reads, writes, path);

  // The share check comes before any truncation: a refused open must not
  // have destroyed the holder's data.
  if (lockable && !claimShare(fd, dwDesiredAccess, dwShareMode))
    return fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
  if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) &&
      ::ftruncate(fd, 0) != 0)
    return fail(errorFromErrno(errno), INVALID_HANDLE_VALUE);

  HANDLE h = handles().insert(HandleKind::File, std::move(file));
  if (!h) return fail(ERROR_TOO_MANY_OPEN_FILES, INVALID_HANDLE_VALUE);
  // Success that found the file already there says so, as Win32 does.
  bool mayExist = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  setLastError(mayExist && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

TW_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                             LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  FileObject* file = findFile(hFile);
  if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpOverlapped) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!file->writable()) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (!lpBuffer && nNumberOfBytesToWrite) return fail(ERROR_NOACCESS, FALSE);

  auto& budget = context().writeBudget;
  size_t want = nNumberOfBytesToWrite;
  bool faulted = false;
  if (budget && want > *budget) {
    want = *budget;
    faulted = true;
  }
  const char* p = static_cast<const char*>(lpBuffer);
  size_t done = 0;
  int err = 0;
  while (done < want) {
    ssize_t n = ::write(file->fd(), p + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (budget) *budget -= done;
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
  if (err) return fail(errorFromErrno(err), FALSE);
  if (faulted) return fail(ERROR_DISK_FULL, FALSE);
  return TRUE;
}

TW_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                            LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  FileObject* file = findFile(hFile);
  if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpOverlapped) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!file->readable()) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (!lpBuffer && nNumberOfBytesToRead) return fail(ERROR_NOACCESS, FALSE);
  char* p = static_cast<char*>(lpBuffer);
  size_t done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::read(file->fd(), p + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
      return fail(errno == EIO ? DWORD{ERROR_READ_FAULT} : errorFromErrno(errno), FALSE);
    }
    if (n == 0) break;  // the end of the file is no error
    done += static_cast<size_t>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
  return TRUE;
}

TW_API BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  FileObject* file = findFile(hFile);
  if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
  // Win32 asks for write access: there is nothing of a reader's to flush.
  if (!file->writable()) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (DWORD fault = context().flushFault) return fail(fault, FALSE);
  while (::fsync(file->fd()) != 0) {
    if (errno == EINTR) continue;
    // A descriptor that cannot be synchronised (a pipe, a terminal) has
    // nothing waiting in a cache.
    if (errno == EINVAL || errno == EROFS) break;
    return fail(errno == EIO ? DWORD{ERROR_WRITE_FAULT} : errorFromErrno(errno), FALSE);
  }
  return TRUE;
}

TW_API BOOL WINAPI CloseHandle(HANDLE hObject) {
  // Of the kernel's handles only files are closed this way; modules, global
  // memory and searches have their own calls.
  FileObject* file = findFile(hObject);
  if (!file) return fail(ERROR_INVALID_HANDLE, FALSE);
  int err = file->close();
  handles().erase(hObject);
  if (DWORD fault = context().closeFault) return fail(fault, FALSE);
  if (err) return fail(err == EIO ? DWORD{ERROR_WRITE_FAULT} : errorFromErrno(err), FALSE);
  return TRUE;
}

TW_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  FileObject* file = findFile(hFile);
  if (!file) return fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  struct stat st;
  if (::fstat(file->fd(), &st) != 0) return fail(errorFromErrno(errno), INVALID_FILE_SIZE);
  auto size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  setLastError(NO_ERROR);  // INVALID_FILE_SIZE can be a true low part
  return static_cast<DWORD>(size);
}

TW_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                   DWORD dwMoveMethod) {
  FileObject* file = findFile(hFile);
  if (!file) return fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
               : dwMoveMethod == FILE_END ? SEEK_END : -1;
  if (whence < 0) return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  // Without the high part the distance is a signed 32-bit value; with it,
  // the two make one signed 64-bit distance.
  int64_t distance = lpDistanceToMoveHigh
                         ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                static_cast<uint32_t>(lDistanceToMove))
                         : lDistanceToMove;
  off_t base = whence == SEEK_SET ? 0 : ::lseek(file->fd(), 0, whence);
  if (base < 0) return fail(errorFromErrno(errno), INVALID_SET_FILE_POINTER);
  if (base + distance < 0) return fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
  off_t at = ::lseek(file->fd(), base + distance, SEEK_SET);
  if (at < 0) return fail(errorFromErrno(errno), INVALID_SET_FILE_POINTER);
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
  setLastError(NO_ERROR);
  return static_cast<DWORD>(at);
}
