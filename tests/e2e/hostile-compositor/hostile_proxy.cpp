// A hostile compositor, made of a real one: a Wayland proxy between its
// clients and the compositor that passes every message through, decoded by
// the protocols' own tables, and rewrites or adds what the mode says:
//
//   pass           nothing (the proxy itself is shown to be faithful)
//   output-churn   each capture asked for is followed by the removal of
//                  its output (wl_registry.global_remove), announced again
//                  a moment later, as a monitor unplugged and plugged back
//   odd-layout     output positions and sizes (wl_output, xdg_output) near
//                  the limits of int, negative or zero, by turns
//   odd-buffers    capture buffers (screencopy's buffer event) of huge,
//                  zero or odd sizes, strides and formats, by turns
//   truncate-pool  each shm pool's file is cut to nothing before the
//                  capture's ready event goes to the client
//
//   tw_hostile_proxy MODE NAME
// listens on $XDG_RUNTIME_DIR/NAME and connects each client to
// $WAYLAND_DISPLAY; it prints one line per hostile act, and "listening".
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "screencopy-client.h"
#include "xdg-output-client.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { Pass, OutputChurn, OddLayout, OddBuffers, TruncatePool };

const wl_interface* const kInterfaces[] = {
    &wl_display_interface, &wl_registry_interface, &wl_callback_interface, &wl_compositor_interface,
    &wl_shm_pool_interface, &wl_shm_interface, &wl_buffer_interface, &wl_output_interface,
    &wl_seat_interface, &wl_surface_interface, &wl_region_interface,
    &zwlr_screencopy_manager_v1_interface, &zwlr_screencopy_frame_v1_interface,
    &zxdg_output_manager_v1_interface, &zxdg_output_v1_interface};

const wl_interface* interfaceNamed(const std::string& name) {
  for (const wl_interface* i : kInterfaces)
    if (name == i->name) return i;
  return nullptr;
}

int opcodeOf(const wl_interface* iface, bool event, const char* name) {
  const int n = event ? iface->event_count : iface->method_count;
  const wl_message* m = event ? iface->events : iface->methods;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(m[i].name, name) == 0) return i;
  return -1;
}

uint32_t word(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void setWord(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// One direction of one connection: bytes and descriptors as they came.
struct Stream {
  int from = -1, to = -1;
  std::vector<uint8_t> bytes;
  std::vector<int> fds;
};

struct Message {
  uint32_t id;
  int opcode;
  std::vector<uint8_t> bytes;  // the whole message, header included
  std::vector<int> fds;
};

struct Connection {
  Stream up, down;  // client to compositor, compositor to client
  std::map<uint32_t, const wl_interface*> objects{{1, &wl_display_interface}};
  uint32_t registry = 0;
  struct Global {
    std::string iface;
    uint32_t version;
  };
  std::map<uint32_t, Global> globals;     // by name, as the compositor announced them
  std::map<uint32_t, uint32_t> outputs;   // wl_output object id -> global name
  std::vector<int> pools;                 // duplicates of the shm pools' files
  struct Due {
    Clock::time_point at;
    uint32_t name;
  };
  std::vector<Due> readd;
  std::vector<Message> inject;  // to the client, after the current message
  bool closed = false;
};

Mode mode;
int turn = 0;  // the hostile values are taken by turns

// Reads what is there into s; false at the end of the stream.
bool fill(Stream& s) {
  uint8_t buf[65536];
  char control[CMSG_SPACE(sizeof(int) * 28)];
  iovec io{buf, sizeof buf};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  const ssize_t n = recvmsg(s.from, &m, MSG_CMSG_CLOEXEC);
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
      const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      const int* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
      s.fds.insert(s.fds.end(), fds, fds + count);
    }
  s.bytes.insert(s.bytes.end(), buf, buf + n);
  return true;
}

bool send(int to, const Message& msg) {
  char control[CMSG_SPACE(sizeof(int) * 28)] = {};
  iovec io{const_cast<uint8_t*>(msg.bytes.data()), msg.bytes.size()};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  if (!msg.fds.empty()) {
    m.msg_control = control;
    m.msg_controllen = CMSG_SPACE(sizeof(int) * msg.fds.size());
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * msg.fds.size());
    std::memcpy(CMSG_DATA(c), msg.fds.data(), sizeof(int) * msg.fds.size());
  }
  size_t sent = 0;
  while (sent < msg.bytes.size()) {
    io.iov_base = const_cast<uint8_t*>(msg.bytes.data()) + sent;
    io.iov_len = msg.bytes.size() - sent;
    const ssize_t n = sendmsg(to, &m, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{to, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
    m.msg_control = nullptr;  // the descriptors went with the first bytes
    m.msg_controllen = 0;
  }
  for (int fd : msg.fds) close(fd);
  return true;
}

Message event(uint32_t id, int opcode, const std::vector<uint8_t>& args) {
  std::vector<uint8_t> bytes(8 + args.size());
  setWord(bytes, 0, id);
  setWord(bytes, 4, static_cast<uint32_t>(bytes.size()) << 16 | static_cast<uint32_t>(opcode));
  std::copy(args.begin(), args.end(), bytes.begin() + 8);
  return {id, opcode, std::move(bytes), {}};
}

void putWord(std::vector<uint8_t>& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  setWord(b, at, v);
}

void putString(std::vector<uint8_t>& b, const std::string& s) {
  putWord(b, static_cast<uint32_t>(s.size() + 1));
  const size_t at = b.size();
  b.resize(at + ((s.size() + 1 + 3) & ~size_t{3}), 0);
  std::memcpy(b.data() + at, s.data(), s.size());
}

// Walks a message's arguments: records the objects it makes and takes its
// descriptors. False when it does not read as its signature says.
bool decode(Connection& c, Stream& s, Message& msg, bool isEvent) {
  auto it = c.objects.find(msg.id);
  if (it == c.objects.end() || !it->second) return true;  // unknown: passed as it is
  const wl_interface* iface = it->second;
  const int count = isEvent ? iface->event_count : iface->method_count;
  if (msg.opcode >= count) return false;
  const wl_message& m = (isEvent ? iface->events : iface->methods)[msg.opcode];
  size_t at = 8;
  int arg = 0;
  std::string lastString;
  for (const char* p = m.signature; *p; ++p) {
    if (*p == '?' || (*p >= '0' && *p <= '9')) continue;
    const wl_interface* type = m.types ? m.types[arg] : nullptr;
    ++arg;
    if (*p == 'h') {
      if (s.fds.empty()) return false;
      msg.fds.push_back(s.fds.front());
      s.fds.erase(s.fds.begin());
      continue;
    }
    if (at + 4 > msg.bytes.size()) return false;
    const uint32_t v = word(msg.bytes, at);
    at += 4;
    if (*p == 's' || *p == 'a') {
      const size_t len = (v + 3) & ~uint32_t{3};
      if (at + len > msg.bytes.size()) return false;
      if (*p == 's' && v > 0) lastString.assign(reinterpret_cast<const char*>(msg.bytes.data() + at), v - 1);
      at += len;
    } else if (*p == 'n') {
      c.objects[v] = type ? type : interfaceNamed(lastString);
    }
  }
  return true;
}

void act(Connection& c, Message& msg, bool isEvent) {
  auto it = c.objects.find(msg.id);
  const wl_interface* iface = it == c.objects.end() ? nullptr : it->second;
  if (!iface) return;
  const std::vector<uint8_t>& b = msg.bytes;
  if (!isEvent) {
    if (iface == &wl_display_interface && msg.opcode == opcodeOf(iface, false, "get_registry"))
      c.registry = word(b, 8);
    if (iface == &wl_registry_interface && msg.opcode == opcodeOf(iface, false, "bind")) {
      const uint32_t name = word(b, 8);
      auto g = c.globals.find(name);
      if (g != c.globals.end() && g->second.iface == "wl_output")
        c.outputs[word(b, b.size() - 4)] = name;
    }
    if (iface == &wl_shm_interface && msg.opcode == opcodeOf(iface, false, "create_pool") &&
        mode == Mode::TruncatePool && !msg.fds.empty())
      c.pools.push_back(fcntl(msg.fds[0], F_DUPFD_CLOEXEC, 0));
    const bool capture = iface == &zwlr_screencopy_manager_v1_interface &&
                         (msg.opcode == opcodeOf(iface, false, "capture_output_region") ||
                          msg.opcode == opcodeOf(iface, false, "capture_output"));
    if (capture && mode == Mode::OutputChurn && c.registry) {
      auto o = c.outputs.find(word(b, 16));  // new_id, overlay_cursor, output
      if (o != c.outputs.end() && ++turn % 2 == 0) {  // the first, which proves the route, passes
        const uint32_t name = o->second;
        c.outputs.erase(o);
        std::vector<uint8_t> args;
        putWord(args, name);
        c.inject.push_back(event(c.registry, opcodeOf(&wl_registry_interface, true, "global_remove"), args));
        c.readd.push_back({Clock::now() + std::chrono::milliseconds(200 + 150 * (turn % 3)), name});
        std::printf("removed output %u during a capture\n", name);
      }
    }
    return;
  }
  if (iface == &wl_registry_interface && msg.opcode == opcodeOf(iface, true, "global")) {
    const uint32_t len = word(b, 12);
    const std::string name(reinterpret_cast<const char*>(b.data() + 16), len ? len - 1 : 0);
    c.globals[word(b, 8)] = {name, word(b, b.size() - 4)};
  }
  if (iface == &wl_display_interface && msg.opcode == opcodeOf(iface, true, "delete_id"))
    c.objects.erase(word(b, 8));
  static const int32_t kOdd[][4] = {{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
                                    {INT_MIN, INT_MIN + 1, 100, 100},
                                    {-5, -5, -640, -480},
                                    {0, 0, 0, 0},
                                    {1 << 30, -(1 << 30), 1 << 30, 1 << 30}};
  if (mode == Mode::OddLayout) {
    const int32_t* v = kOdd[turn % 5];
    bool hit = true;
    if (iface == &zxdg_output_v1_interface && msg.opcode == opcodeOf(iface, true, "logical_position"))
      setWord(msg.bytes, 8, v[0]), setWord(msg.bytes, 12, v[1]);
    else if (iface == &zxdg_output_v1_interface && msg.opcode == opcodeOf(iface, true, "logical_size"))
      setWord(msg.bytes, 8, v[2]), setWord(msg.bytes, 12, v[3]);
    else if (iface == &wl_output_interface && msg.opcode == opcodeOf(iface, true, "geometry"))
      setWord(msg.bytes, 8, v[0]), setWord(msg.bytes, 12, v[1]);
    else if (iface == &wl_output_interface && msg.opcode == opcodeOf(iface, true, "mode"))
      setWord(msg.bytes, 12, v[2]), setWord(msg.bytes, 16, v[3]);
    else
      hit = false;
    if (hit) {
      std::printf("output event %s rewritten (%d %d %d %d)\n",
                  iface->events[msg.opcode].name, v[0], v[1], v[2], v[3]);
      ++turn;
    }
  }
  // The first buffer, of the capture that proves the route, is left as it is.
  if (iface == &zwlr_screencopy_frame_v1_interface && msg.opcode == opcodeOf(iface, true, "buffer") &&
      mode == Mode::OddBuffers && turn++ > 0) {
    // format, width, height, stride
    const uint32_t w = word(b, 12), h = word(b, 16), stride = word(b, 20);
    const uint32_t odd[][4] = {{word(b, 8), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                               {word(b, 8), 0, h, stride},
                               {word(b, 8), w, h, 0},
                               {word(b, 8), w, h, w * 4 - 4},
                               {0x20203852u /* R8, one byte a pixel */, w, h, stride},
                               {word(b, 8), 16385, 16385, 16385 * 4},
                               {word(b, 8), w, h, 0x7FFFFFFFu},
                               {word(b, 8), w, 0x7FFFFFFFu, stride}};
    const uint32_t* v = odd[turn % 8];
    for (int i = 0; i < 4; ++i) setWord(msg.bytes, 8 + 4 * i, v[i]);
    std::printf("buffer rewritten: format %#x, %ux%u, stride %u\n", v[0], v[1], v[2], v[3]);
  }
  if (iface == &zwlr_screencopy_frame_v1_interface && msg.opcode == opcodeOf(iface, true, "ready") &&
      mode == Mode::TruncatePool) {
    for (int fd : c.pools) {
      if (fd < 0) continue;
      if (ftruncate(fd, 0) == 0)
        std::printf("pool truncated before ready\n");
      else
        std::printf("pool truncation refused: %s\n", std::strerror(errno));
    }
  }
}

// Passes whole messages from s on, decoded and perhaps rewritten.
bool pump(Connection& c, Stream& s, bool isEvent) {
  if (!fill(s)) return false;
  size_t at = 0;
  while (s.bytes.size() - at >= 8) {
    const uint32_t head = word(s.bytes, at + 4);
    const size_t size = head >> 16;
    if (size < 8) return false;
    if (s.bytes.size() - at < size) break;
    Message msg{word(s.bytes, at), static_cast<int>(head & 0xFFFF),
                std::vector<uint8_t>(s.bytes.begin() + at, s.bytes.begin() + at + size), {}};
    at += size;
    if (!decode(c, s, msg, isEvent)) {
      std::fprintf(stderr, "tw_hostile_proxy: a message that does not read as its signature\n");
      return false;
    }
    act(c, msg, isEvent);
    if (!send(s.to, msg)) return false;
    for (const Message& m : c.inject)
      if (!send(c.down.to, m)) return false;
    c.inject.clear();
  }
  s.bytes.erase(s.bytes.begin(), s.bytes.begin() + at);
  // Descriptors that came ahead of their message stay for it.
  return true;
}

void announceDue(Connection& c) {
  const auto now = Clock::now();
  for (size_t i = 0; i < c.readd.size();) {
    if (c.readd[i].at > now) {
      ++i;
      continue;
    }
    const uint32_t name = c.readd[i].name;
    auto g = c.globals.find(name);
    if (g != c.globals.end()) {
      std::vector<uint8_t> args;
      putWord(args, name);
      putString(args, g->second.iface);
      putWord(args, g->second.version);
      send(c.down.to, event(c.registry, opcodeOf(&wl_registry_interface, true, "global"), args));
      std::printf("announced output %u again\n", name);
    }
    c.readd.erase(c.readd.begin() + static_cast<long>(i));
  }
}

int connectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const char* upstream = std::getenv("WAYLAND_DISPLAY");
  if (argc != 3 || !run || !upstream) {
    std::fprintf(stderr, "usage: tw_hostile_proxy pass|output-churn|odd-layout|odd-buffers|truncate-pool NAME\n"
                         "(XDG_RUNTIME_DIR and WAYLAND_DISPLAY name the compositor)\n");
    return 2;
  }
  const std::string m = argv[1];
  mode = m == "pass" ? Mode::Pass : m == "output-churn" ? Mode::OutputChurn : m == "odd-layout" ? Mode::OddLayout
       : m == "odd-buffers" ? Mode::OddBuffers : m == "truncate-pool" ? Mode::TruncatePool : static_cast<Mode>(-1);
  if (static_cast<int>(mode) < 0) {
    std::fprintf(stderr, "tw_hostile_proxy: unknown mode %s\n", argv[1]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string up = upstream[0] == '/' ? upstream : std::string(run) + "/" + upstream;
  const std::string path = std::string(run) + "/" + argv[2];
  unlink(path.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 8) != 0) {
    std::perror("tw_hostile_proxy: listen");
    return 1;
  }
  std::printf("listening\n");
  std::vector<std::unique_ptr<Connection>> conns;
  for (;;) {
    std::vector<pollfd> p{{listener, POLLIN, 0}};
    for (auto& c : conns) {
      p.push_back({c->up.from, POLLIN, 0});
      p.push_back({c->down.from, POLLIN, 0});
    }
    int timeout = -1;
    for (auto& c : conns)
      if (!c->readd.empty()) timeout = 50;
    if (poll(p.data(), p.size(), timeout) < 0 && errno != EINTR) return 1;
    if (p[0].revents & POLLIN) {
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 ? connectTo(up) : -1;
      if (server >= 0) {
        auto c = std::make_unique<Connection>();
        c->up = {client, server, {}, {}};
        c->down = {server, client, {}, {}};
        conns.push_back(std::move(c));
      } else if (client >= 0) {
        close(client);
      }
    }
    for (size_t i = 0; i < conns.size(); ++i) {
      Connection& c = *conns[i];
      if (i * 2 + 2 < p.size()) {
        if ((p[i * 2 + 1].revents & (POLLIN | POLLHUP | POLLERR)) && !pump(c, c.up, false)) c.closed = true;
        if ((p[i * 2 + 2].revents & (POLLIN | POLLHUP | POLLERR)) && !pump(c, c.down, true)) c.closed = true;
      }
      announceDue(c);
    }
    for (size_t i = 0; i < conns.size();) {
      if (!conns[i]->closed) {
        ++i;
        continue;
      }
      Connection& c = *conns[i];
      close(c.up.from);
      close(c.down.from);
      for (int fd : c.up.fds) close(fd);
      for (int fd : c.down.fds) close(fd);
      for (int fd : c.pools)
        if (fd >= 0) close(fd);
      conns.erase(conns.begin() + static_cast<long>(i));
    }
  }
}
