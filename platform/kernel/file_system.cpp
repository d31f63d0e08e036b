// Whole-file and folder calls: delete, move, attributes, temporary names,
// the current folder and full paths.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/last_error.h"
#include "kernel/module.h"
#include "kernel/posix_errors.h"
#include "kernel/share_lock.h"
#include "win/kernel.h"

namespace tw::kernel {

namespace {

bool readOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (!(st.st_mode & 0222));
}

// The Win32 way of returning a string into a caller's buffer: its length
// when it fits with its terminator, else the size it needs.
DWORD copyOut(const std::string& s, DWORD size, LPSTR buffer) {
  if (buffer && s.size() < size) {
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
  }
  return static_cast<DWORD>(s.size() + 1);
}

std::string currentDirectory() {
  std::vector<char> buf(PATH_MAX);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// A full path made lexically, as Win32 does: no link is followed, "." and
// ".." are resolved by name.
std::string fullPath(const std::string& name) {
  std::string joined = !name.empty() && name[0] == '/' ? name : currentDirectory() + "/" + name;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= joined.size()) {
    size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    std::string part = joined.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty()) out = "/";
  // A trailing separator stays: it names a folder, and has no file part.
  if (joined.size() > 1 && joined.back() == '/' && out != "/") out += "/";
  return out;
}

}  // namespace

}  // namespace tw::kernel

using namespace tw;
using namespace tw::kernel;

TW_API BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return fail(ERROR_PATH_NOT_FOUND, FALSE);
  struct stat st;
  if (::lstat(lpFileName, &st) != 0) return fail(errorForPath(lpFileName, errno), FALSE);
  if (S_ISDIR(st.st_mode) || readOnly(st)) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (!deletionShared(lpFileName)) return fail(ERROR_SHARING_VIOLATION, FALSE);
  if (::unlink(lpFileName) != 0) return fail(errorForPath(lpFileName, errno), FALSE);
  return TRUE;
}

TW_API BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !*lpExistingFileName) return fail(ERROR_PATH_NOT_FOUND, FALSE);
  if (!lpNewFileName || !*lpNewFileName) return fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat from;
  if (::lstat(lpExistingFileName, &from) != 0)
    return fail(errorForPath(lpExistingFileName, errno), FALSE);
  if (!deletionShared(lpExistingFileName)) return fail(ERROR_SHARING_VIOLATION, FALSE);

  bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  struct stat to;
  if (::lstat(lpNewFileName, &to) == 0) {
    bool same = to.st_dev == from.st_dev && to.st_ino == from.st_ino;
    if (!same) {
      if (!replace) return fail(ERROR_ALREADY_EXISTS, FALSE);
      // Win32 replaces neither a folder nor a read-only file, nor a file
      // someone holds open without sharing its deletion.
      if (S_ISDIR(to.st_mode) || readOnly(to) || !deletionShared(lpNewFileName))
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
  }

  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    // The data first, so that the new name never shows a file still in flight.
    int fd = ::open(lpExistingFileName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  // Without leave to replace, the rename itself must not replace either: a
  // file made since the look above stays.
  int r = replace ? ::rename(lpExistingFileName, lpNewFileName)
                  : ::renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE);
  if (r != 0 && !replace && errno == EINVAL) r = ::rename(lpExistingFileName, lpNewFileName);
  if (r != 0) {
    int err = errno;
    if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS, FALSE);
    if (err == ENOTEMPTY || err == EISDIR) return fail(ERROR_ACCESS_DENIED, FALSE);
    return fail(errorForPath(lpNewFileName, err), FALSE);
  }
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    int dir = ::open(parentOf(lpNewFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return TRUE;
}

TW_API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return fail(ERROR_PATH_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
  struct stat st;
  if (::stat(lpFileName, &st) != 0) return fail(errorForPath(lpFileName, errno), INVALID_FILE_ATTRIBUTES);
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (readOnly(st) || ::access(lpFileName, W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

TW_API UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                    LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return fail(ERROR_INVALID_PARAMETER, UINT{0});
  std::string base = lpPathName;
  if (base.empty()) base = ".";
  if (base.back() != '/') base += '/';
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
  // The result must fit MAX_PATH with the longest number and ".tmp".
  if (base.size() + prefix.size() + 4 + 4 >= MAX_PATH) return fail(ERROR_BUFFER_OVERFLOW, UINT{0});

  auto nameFor = [&](UINT n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", n & 0xFFFFu);
    return base + prefix + digits + ".tmp";
  };
  if (uUnique != 0) {
    // A given number only builds the name; nothing is made.
    std::string name = nameFor(uUnique);
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique;
  }
  struct stat st;
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY, UINT{0});
  // Win32 starts from the clock and counts up past names already taken.
  UINT start = (GetTickCount() & 0xFFFFu) | 1u;
  for (UINT i = 0; i < 0xFFFFu; ++i) {
    UINT n = (start + i) & 0xFFFFu;
    if (n == 0) continue;
    std::string name = nameFor(n);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) return fail(errorForPath(name, errno), UINT{0});
  }
  return fail(ERROR_FILE_EXISTS, UINT{0});
}

TW_API DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string cwd = currentDirectory();
  if (cwd.empty()) return fail(errorFromErrno(errno), DWORD{0});
  return copyOut(cwd, nBufferLength, lpBuffer);
}

TW_API BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName || !*lpPathName) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (::chdir(lpPathName) != 0) {
    int err = errno;
    return fail(err == ENOTDIR ? DWORD{ERROR_DIRECTORY} : errorForPath(lpPathName, err), FALSE);
  }
  return TRUE;
}

TW_API DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                     LPSTR* lpFilePart) {
  if (lpFilePart) *lpFilePart = nullptr;
  if (!lpFileName || !*lpFileName) return fail(ERROR_INVALID_NAME, DWORD{0});
  std::string full = fullPath(lpFileName);
  DWORD r = copyOut(full, nBufferLength, lpBuffer);
  if (r < nBufferLength && lpFilePart && full.back() != '/')
    *lpFilePart = lpBuffer + full.find_last_of('/') + 1;
  return r;
}

TW_API UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return copyOut(kSystemDirectory, uSize, lpBuffer);
}
