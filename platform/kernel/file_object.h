// An open file: the handle table's File entry behind CreateFileA's handle.
#pragma once

#include <unistd.h>

#include <cerrno>

#include <string>

#include "kernel/handles.h"
#include "win/types.h"

namespace tw::kernel {

class FileObject : public HandleObject {
 public:
  FileObject(int fd, bool readable, bool writable, std::string path)
      : fd_(fd), readable_(readable), writable_(writable), path_(std::move(path)) {}
  ~FileObject() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return fd_; }
  // Closes the descriptor now: 0, or the errno of a write the system had
  // deferred and could not finish (a network or full file system reports it
  // only here). The descriptor is gone either way.
  int close() {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0 || ::close(fd) == 0) return 0;
    return errno == EINTR ? 0 : errno;  // on Linux an interrupted close has closed
  }
  bool readable() const { return readable_; }
  bool writable() const { return writable_; }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  bool readable_, writable_;
  std::string path_;
};

FileObject* findFile(HANDLE h);

}  // namespace tw::kernel
