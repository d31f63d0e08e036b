#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tw::rc {

FileRead readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  // O_NONBLOCK: opening a FIFO the script names must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    if (errno == EISDIR) return FileRead::Folder;
    return FileRead::Unreadable;
  }
  struct stat st {};
  FileRead result = FileRead::Ok;
  if (::fstat(fd, &st) != 0) result = FileRead::Unreadable;
  else if (S_ISDIR(st.st_mode)) result = FileRead::Folder;
  else if (!S_ISREG(st.st_mode)) result = FileRead::NotAFile;
  else if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) result = FileRead::TooLarge;
  if (result == FileRead::Ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = FileRead::Unreadable;
      if (n <= 0) break;  // at 0 the file shrank while being read: take what is there
      done += static_cast<size_t>(n);
    }
    out.resize(done);
  }
  ::close(fd);
  if (result != FileRead::Ok) out.clear();
  return result;
}

std::string describeFileRead(FileRead result) {
  switch (result) {
    case FileRead::Folder: return "names a folder, not a file";
    case FileRead::NotAFile: return "is not a regular file";
    case FileRead::TooLarge: return "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    case FileRead::Unreadable: return "cannot be read";
    case FileRead::Ok:
    case FileRead::Missing: break;
  }
  return "";
}

}  // namespace tw::rc
