// FindFirstFileA / FindNextFileA / FindClose over opendir. The folder is
// read at FindFirstFileA; the search then hands out what it found.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/handles.h"
#include "kernel/last_error.h"
#include "kernel/posix_errors.h"
#include "kernel/wildcard.h"
#include "win/kernel.h"

namespace tw::kernel {

namespace {

class FindSearch : public HandleObject {
 public:
  std::vector<WIN32_FIND_DATAA> found;
  size_t next = 0;
};

// Seconds since 1970 to 100-nanosecond steps since 1601.
FILETIME fileTime(const timespec& t) {
  constexpr uint64_t kEpochDifference = 11644473600ull;
  uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + kEpochDifference) * 10000000ull +
                   static_cast<uint64_t>(t.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool describe(const std::string& folder, const char* name, WIN32_FIND_DATAA& out) {
  size_t length = std::strlen(name);
  if (length >= MAX_PATH) return false;
  struct stat st;
  std::string full = folder == "/" ? "/" + std::string(name) : folder + "/" + name;
  if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) return false;
  std::memset(&out, 0, sizeof out);
  if (S_ISDIR(st.st_mode)) {
    out.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    out.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & 0222)) out.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    auto size = static_cast<uint64_t>(st.st_size);
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
  }
  out.ftCreationTime = fileTime(st.st_ctim);
  out.ftLastAccessTime = fileTime(st.st_atim);
  out.ftLastWriteTime = fileTime(st.st_mtim);
  std::memcpy(out.cFileName, name, length + 1);
  return true;
}

FindSearch* findSearch(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return handles().get<FindSearch>(h, HandleKind::FindSearch);
}

}  // namespace

}  // namespace tw::kernel

using namespace tw;
using namespace tw::kernel;

TW_API HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::string wanted = lpFileName;
  if (wanted.empty()) return fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  size_t slash = wanted.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : wanted.substr(0, slash);
  std::string pattern = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  // "folder/" alone asks for nothing, as on Windows.
  if (pattern.empty()) return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    int err = errno;
    return fail(err == ENOENT || err == ENOTDIR ? DWORD{ERROR_PATH_NOT_FOUND} : errorFromErrno(err),
                INVALID_HANDLE_VALUE);
  }
  auto search = std::make_unique<FindSearch>();
  bool root = folder == "/";
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    // The root has no "." and ".." entries on Windows; other folders do.
    if (root && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) continue;
    if (!matchesPattern(pattern, name)) continue;
    WIN32_FIND_DATAA data;
    if (describe(folder, name, data)) search->found.push_back(data);
  }
  ::closedir(dir);
  if (search->found.empty()) return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

  *lpFindFileData = search->found[0];
  search->next = 1;
  HANDLE h = handles().insert(HandleKind::FindSearch, std::move(search));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, INVALID_HANDLE_VALUE);
  return h;
}

TW_API BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  FindSearch* search = findSearch(hFindFile);
  if (!search) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpFindFileData) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (search->next >= search->found.size()) return fail(ERROR_NO_MORE_FILES, FALSE);
  *lpFindFileData = search->found[search->next++];
  return TRUE;
}

TW_API BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!findSearch(hFindFile)) return fail(ERROR_INVALID_HANDLE, FALSE);
  handles().erase(hFindFile);
  return TRUE;
}
