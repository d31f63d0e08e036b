#include "display/screen/portal/config_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tw::display::screen::portal {

namespace {

constexpr const char* kTokenFile = "screencast-restore-token";
constexpr size_t kMaxToken = 512;

bool makeFolder(const std::string& path) {
  // The parent (~/.config) may be missing on a fresh account too.
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = path.substr(0, slash);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 && !makeFolder(parent)) return false;
  }
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

std::string configFolder() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tintwell";
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/tintwell";
  return {};
}

bool tokenAllowed(const std::string& token) {
  if (token.empty() || token.size() > kMaxToken) return false;
  for (unsigned char c : token)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

std::optional<std::string> loadRestoreToken(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  const std::string path = folder + "/" + kTokenFile;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string token;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<size_t>(st.st_size) <= kMaxToken + 1) {
    char buf[kMaxToken + 2];
    ssize_t n;
    do n = read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
      token.assign(buf, static_cast<size_t>(n));
      if (!token.empty() && token.back() == '\n') token.pop_back();
    }
  }
  close(fd);
  if (!tokenAllowed(token)) return std::nullopt;
  return token;
}

bool saveRestoreToken(const std::string& folder, const std::string& token) {
  if (folder.empty() || !tokenAllowed(token) || !makeFolder(folder)) return false;
  const std::string path = folder + "/" + kTokenFile;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 600
  if (fd < 0) return false;
  const std::string text = token + "\n";
  bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

void clearRestoreToken(const std::string& folder) {
  if (!folder.empty()) unlink((folder + "/" + kTokenFile).c_str());
}

}  // namespace tw::display::screen::portal
