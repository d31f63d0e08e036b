// An X server that answers wrongly or slowly: a proxy between a client and a
// real server that passes the client's requests on unchanged and damages
// what the server says back, in one of a few ways. It speaks the wire
// protocol only (little-endian clients), following the requests to know
// which reply answers which.
//
//   damage_proxy MODE DISPLAY_NUMBER SERVER_SOCKET
//
// It listens as display :DISPLAY_NUMBER (/tmp/.X11-unix/X<n>), prints
// "ready" once it does, and serves each client that connects. Mode count
// damages nothing and prints, at a client's first PutImage or ShmPutImage,
// the replies that came while the client had sent nothing after their
// request: the round trips it waited for (one a batch of requests it
// sends together) before its first picture.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

struct Mode {
  const char* name;
  const char* what;
};
constexpr Mode kModes[] = {
    {"none", "every byte passed on"},
    {"slow", "every packet of the server 100 ms late, as over a remote connection"},
    {"shm-image-extra", "a ShmGetImage reply with two words more than it should have"},
    {"property-overlong", "a GetProperty reply claiming twice the items it carries"},
    {"xkb-keycodes-swapped", "an XKB GetMap reply with its min and max key codes swapped"},
    {"core-keymap-255", "no XKB, and a core keyboard mapping claiming 255 keysyms a key code"},
    {"error-unsent", "an error for a request the client has not sent yet"},
    {"no-property-notify", "no PropertyNotify reaches the client"},
    {"image-depth", "no MIT-SHM, and GetImage replies of another depth"},
    {"length-out-of-step", "an InternAtom reply whose length claims a word it does not carry"},
    {"cut", "the connection closed two seconds in, as when the server goes"},
    {"count", "nothing damaged: prints the round trips the client waited for before its first picture"},
};

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// One client and its connection to the server.
class Link {
 public:
  Link(std::string mode, int client, int server) : mode_(std::move(mode)), client_(client), server_(server) {}
  ~Link() {
    close(client_);
    close(server_);
  }
  int client() const { return client_; }
  // Whether the mode ends the connection now.
  bool cutNow() const { return mode_ == "cut" && Clock::now() - born_ > std::chrono::seconds(2); }
  int server() const { return server_; }

  // False once either side has closed.
  bool fromClient() {
    uint8_t buf[65536];
    const ssize_t n = read(client_, buf, sizeof buf);
    if (n <= 0) return false;
    toServer_.insert(toServer_.end(), buf, buf + n);
    parseRequests();
    return writeAll(server_, buf, static_cast<size_t>(n));
  }
  bool fromServer() {
    uint8_t buf[65536];
    const ssize_t n = read(server_, buf, sizeof buf);
    if (n <= 0) return false;
    fromServer_.insert(fromServer_.end(), buf, buf + n);
    return parsePackets();
  }
  // Sends what is due; the time until the next packet is (-1: none).
  int sendDue() {
    const Clock::time_point now = Clock::now();
    while (!late_.empty() && late_.front().first <= now) {
      if (!writeAll(client_, late_.front().second.data(), late_.front().second.size())) return -2;
      late_.pop_front();
    }
    if (late_.empty()) return -1;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(late_.front().first - now).count() + 1);
  }

 private:
  void parseRequests() {
    // The connection setup first: 12 bytes, then the authorisation.
    if (!setupSent_) {
      if (toServer_.size() < 12) return;
      const size_t need = 12 + (u16(&toServer_[6]) + 3u) / 4 * 4 + (u16(&toServer_[8]) + 3u) / 4 * 4;
      if (toServer_.size() < need) return;
      toServer_.erase(toServer_.begin(), toServer_.begin() + static_cast<long>(need));
      setupSent_ = true;
    }
    for (;;) {
      if (toServer_.size() < 4) return;
      size_t length = u16(&toServer_[2]) * 4u;
      if (length == 0) {  // BIG-REQUESTS: the length follows
        if (toServer_.size() < 8) return;
        length = u32(&toServer_[4]) * 4u;
      }
      if (length < 4 || toServer_.size() < length) return;
      ++sequence_;
      Request r{toServer_[0], toServer_[1], ""};
      if (r.major == 98 && length >= 8) {  // QueryExtension: its name
        const size_t n = u16(&toServer_[4]);
        if (8 + n <= length) r.name.assign(reinterpret_cast<const char*>(&toServer_[8]), n);
      }
      requests_[static_cast<uint16_t>(sequence_)] = r;
      const auto ext = extensions_.find(r.major);
      if (mode_ == "count" && !framed_ &&
          (r.major == 72 || (ext != extensions_.end() && ext->second == "MIT-SHM" && r.minor == 3))) {
        framed_ = true;
        std::printf("round trips before the first frame: %d:%s\n", waits_, waited_.c_str());
        std::fflush(stdout);
      }
      toServer_.erase(toServer_.begin(), toServer_.begin() + static_cast<long>(length));
    }
  }

  bool parsePackets() {
    if (!setupRead_) {
      if (fromServer_.size() < 8) return true;
      const size_t need = 8 + u16(&fromServer_[6]) * 4u;
      if (fromServer_.size() < need) return true;
      if (!emit(Bytes(fromServer_.begin(), fromServer_.begin() + static_cast<long>(need)))) return false;
      fromServer_.erase(fromServer_.begin(), fromServer_.begin() + static_cast<long>(need));
      setupRead_ = true;
    }
    for (;;) {
      if (fromServer_.size() < 32) return true;
      size_t length = 32;
      const uint8_t type = fromServer_[0] & 0x7F;
      if (type == 1 || type == 35) length += u32(&fromServer_[4]) * 4u;
      if (fromServer_.size() < length) return true;
      Bytes packet(fromServer_.begin(), fromServer_.begin() + static_cast<long>(length));
      fromServer_.erase(fromServer_.begin(), fromServer_.begin() + static_cast<long>(length));
      if (!damage(packet)) continue;  // dropped
      if (!emit(packet)) return false;
    }
  }

  // Changes the packet as the mode says; false drops it.
  bool damage(Bytes& p) {
    const uint8_t type = p[0] & 0x7F;
    if (type == 28 && mode_ == "no-property-notify") return false;
    if (type != 1) return true;
    const auto it = requests_.find(u16(&p[2]));
    if (it == requests_.end()) return true;
    const Request r = it->second;
    // The client sent nothing since this request: it waits for the answer.
    if (mode_ == "count" && !framed_ && static_cast<uint16_t>(sequence_) == u16(&p[2])) {
      ++waits_;
      waited_ += " " + std::to_string(r.major) + (extensions_.count(r.major) ? "." + std::to_string(r.minor) : "");
    }
    requests_.erase(it);
    if (r.major == 98) {  // QueryExtension: remember, or hide, the extension
      const bool hide = (r.name == "XKEYBOARD" && mode_ == "core-keymap-255") ||
                        (r.name == "MIT-SHM" && mode_ == "image-depth");
      if (hide) p[8] = 0;
      if (p[8]) extensions_[p[9]] = r.name;
      return true;
    }
    const auto ext = extensions_.find(r.major);
    const std::string extension = ext == extensions_.end() ? "" : ext->second;
    if (mode_ == "shm-image-extra" && extension == "MIT-SHM" && r.minor == 4) {
      put32(&p[4], u32(&p[4]) + 2);
      p.insert(p.end(), 8, 0);
    } else if (mode_ == "property-overlong" && r.major == 20 && p.size() >= 20) {
      put32(&p[16], u32(&p[16]) * 2 + 1);
    } else if (mode_ == "xkb-keycodes-swapped" && extension == "XKEYBOARD" && r.minor == 8) {
      std::swap(p[10], p[11]);
    } else if (mode_ == "core-keymap-255" && r.major == 101) {
      p[1] = 255;
    } else if (mode_ == "length-out-of-step" && r.major == 16 && !errorSent_) {
      errorSent_ = true;  // once: from then on nothing is where the client looks
      put32(&p[4], u32(&p[4]) + 1);
    } else if (mode_ == "image-depth" && r.major == 73) {
      p[1] = p[1] == 24 ? 16 : 24;
    }
    if (mode_ == "error-unsent" && !errorSent_) {
      errorSent_ = true;
      Bytes error(32, 0);
      error[1] = 3;  // BadWindow
      error[2] = static_cast<uint8_t>(sequence_ + 100);
      error[3] = static_cast<uint8_t>((sequence_ + 100) >> 8);
      error[10] = 8;  // MapWindow
      if (!emit(error)) return false;
    }
    return true;
  }

  bool emit(Bytes packet) {
    if (mode_ != "slow") return writeAll(client_, packet.data(), packet.size());
    late_.emplace_back(Clock::now() + std::chrono::milliseconds(100), std::move(packet));
    return true;
  }

  struct Request {
    uint8_t major, minor;
    std::string name;  // QueryExtension's
  };
  std::string mode_;
  int client_, server_;
  Bytes toServer_, fromServer_;
  bool setupSent_ = false, setupRead_ = false, errorSent_ = false, framed_ = false;
  int waits_ = 0;
  std::string waited_;  // the requests waited for, major(.minor) each
  uint32_t sequence_ = 0;
  std::map<uint16_t, Request> requests_;
  std::map<uint8_t, std::string> extensions_;  // major opcode: name
  std::deque<std::pair<Clock::time_point, Bytes>> late_;
  Clock::time_point born_ = Clock::now();
};

int listenOn(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  unlink(path.c_str());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) return -1;
  return fd;
}

int connectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  bool known = false;
  for (const Mode& m : kModes) known = known || mode == m.name;
  if (argc != 4 || !known) {
    std::fprintf(stderr, "usage: damage_proxy MODE DISPLAY_NUMBER SERVER_SOCKET\nmodes:\n");
    for (const Mode& m : kModes) std::fprintf(stderr, "  %-22s %s\n", m.name, m.what);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string path = std::string("/tmp/.X11-unix/X") + argv[2];
  const int listener = listenOn(path);
  if (listener < 0) {
    std::perror("damage_proxy: listen");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::vector<std::unique_ptr<Link>> links;
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    int timeout = -1;
    for (auto& l : links) {
      fds.push_back({l->client(), POLLIN, 0});
      fds.push_back({l->server(), POLLIN, 0});
      int due = l->sendDue();
      if (mode == "cut") due = due < 0 ? 100 : std::min(due, 100);
      if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) continue;
    const size_t polled = links.size();
    if (fds[0].revents & POLLIN) {
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 ? connectTo(argv[3]) : -1;
      if (server >= 0)
        links.push_back(std::make_unique<Link>(mode, client, server));
      else if (client >= 0)
        close(client);
    }
    for (size_t i = 0; i < polled; ++i) {
      const pollfd& c = fds[1 + 2 * i];
      const pollfd& s = fds[2 + 2 * i];
      bool alive = true;
      if (c.revents) alive = links[i]->fromClient();
      if (alive && s.revents) alive = links[i]->fromServer();
      if (alive) alive = links[i]->sendDue() != -2 && !links[i]->cutNow();
      if (!alive) links[i].reset();
    }
    std::erase(links, nullptr);
  }
}
