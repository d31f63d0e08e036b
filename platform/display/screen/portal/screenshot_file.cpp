#include "display/screen/portal/screenshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display/png/png_encoder.h"

namespace tw::display::screen::portal {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> pathFromFileUri(const std::string& uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() > 4096 || uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string_view rest = std::string_view(uri).substr(scheme.size());
  // Only a local file: no host, or "localhost".
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') return std::nullopt;
    if (c == '%') {
      if (i + 2 >= rest.size()) return std::nullopt;
      const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      if (c == 0) return std::nullopt;
      i += 2;
    }
    path += c;
  }
  return path;
}

timespec fileClockNow() {
  // The kernel stamps files from its coarse clock.
  timespec t{};
  clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return t;
}

bool takeFile(const std::string& path, timespec notBefore, std::vector<uint8_t>& bytes,
              std::string& why) {
  bytes.clear();
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == path.size() - 1) {
    why = "not an absolute path of a file";
    return false;
  }
  // The folder is held open, so that the file checked and the one deleted
  // are found in the same folder even if a name on the way changes.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    why = std::string("cannot open its folder: ") + strerror(errno);
    return false;
  }
  // O_NONBLOCK: a FIFO planted under the name must not hang us.
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::string("cannot open it: ") + strerror(errno);
    close(dir);
    return false;
  }
  struct stat st;
  bool ok = false;
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (st.st_uid != geteuid()) {
    why = "not our file";
  } else if (st.st_nlink != 1) {
    why = "a file with other names";
  } else if (st.st_ctim.tv_sec < notBefore.tv_sec) {
    why = "a file older than the shot";
  } else if (st.st_size <= 0 || static_cast<size_t>(st.st_size) > kMaxPngBytes) {
    why = "empty or too large";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    // Delete only the file we read: the name must still be it.
    struct stat now;
    if (got != static_cast<size_t>(st.st_size)) {
      why = "a short read";
    } else if (got < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
      why = "not a PNG";
    } else if (fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) ||
               now.st_dev != st.st_dev || now.st_ino != st.st_ino || now.st_nlink != 1) {
      why = "the file changed under its name";
    } else if (unlinkat(dir, name.c_str(), 0) != 0) {
      why = std::string("cannot delete it: ") + strerror(errno);
    } else {
      ok = true;
    }
  }
  close(fd);
  close(dir);
  if (!ok) bytes.clear();
  return ok;
}

bool decodePng(const std::vector<uint8_t>& bytes, ScreenFrame& frame, std::string& why) {
  // Chunks libpng keeps (text, profiles) are small in any real screenshot.
  const png::DecodeLimits limits{kMaxFrameSide, kMaxFramePixels, 8u << 20};
  return png::decode(bytes.data(), bytes.size(), limits, frame.width, frame.height, frame.pixels, why);
}

}  // namespace tw::display::screen::portal
