// Other clients that misbehave on purpose (tests/unit/x11/hostile): an
// owner that pastes slowly or hugely, a storm of maps over the panel, a
// window that raises itself whenever it is covered. The backend must give
// up or hold back, and go on answering at once.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <sstream>
#include <thread>

namespace tw::testing_x11 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The hostile client as a process of its own, on the test's display.
class Hostile {
 public:
  explicit Hostile(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      std::vector<char*> argv{const_cast<char*>(TW_HOSTILE_X)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TW_HOSTILE_X, argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
  }
  ~Hostile() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  // The next line it prints, "" when none came in time; `meanwhile` runs
  // while waiting (the backend answering its events).
  std::string line(std::chrono::milliseconds limit,
                   const std::function<void()>& meanwhile = [] { std::this_thread::sleep_for(1ms); }) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        char buf[256];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return "";
        buffer_.append(buf, static_cast<size_t>(n));
      }
      meanwhile();
    }
    return "";
  }
  // The number after `word` in its closing line, -1 without one.
  long count(const std::string& word, std::chrono::milliseconds limit,
             const std::function<void()>& meanwhile = [] { std::this_thread::sleep_for(1ms); }) {
    std::istringstream in(line(limit, meanwhile));
    std::string w;
    long n = -1;
    in >> w >> n;
    return w == word ? n : -1;
  }

 private:
  int pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

constexpr auto kDeadline = std::chrono::milliseconds(display::x11::Clipboard::kFetchTimeoutMs);

class HostileTest : public X11Test {
 protected:
  // The backend still answers: another client's close request reaches it.
  bool answersAClose(WindowId w, std::chrono::milliseconds limit) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xid(w);
    close.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
    XSendEvent(peer_, xid(w), False, NoEventMask, &close);
    XSync(peer_, False);
    return nextEvent([w](const Event& e) { return e.type == ev::closeRequest && e.window == w; }, nullptr, limit);
  }
};

TEST_F(HostileTest, APasteTooSlowOrTooLargeIsAbandonedAndYieldsNothing) {
  const WindowId w = showWindow(panelSpec());
  struct Case {
    std::vector<std::string> args;
    long mostSent;  // what the owner got to send before we gave up
  };
  const Case cases[] = {
      {{"incr-slow"}, 10},                          // a byte each 300 ms for far longer than the deadline
      // 512 MB that claims to be 4 bytes: cut at the cap, the owner a chunk
      // or two ahead of what we read.
      {{"incr-huge"}, (1 << 20) + 2 * 256 * 1024},
      {{"incr-huge", "536870912"}, 256 * 1024},     // 512 MB said honestly: refused at once
      {{"big-property"}, 8 << 20},                  // 8 MB in one property: left unread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Hostile owner(c.args);
    ASSERT_EQ(owner.line(5s), "ready");
    const auto start = Clock::now();
    std::string text = "unchanged";
    EXPECT_FALSE(backend_->fetchClipboardText(text));
    EXPECT_TRUE(text.empty());
    // A liveness bound, not a measurement: bench/x11/hostile.sh has the figures.
    EXPECT_LT(Clock::now() - start, 3 * kDeadline);
    EXPECT_TRUE(answersAClose(w, 3 * kDeadline));
    // The owner sees the transfer's window go: it sends nothing more.
    const long sent = owner.count("sent", 5s);
    EXPECT_GE(sent, 0);
    EXPECT_LE(sent, c.mostSent);
  }
}

TEST_F(HostileTest, AStormOfMapsOverThePanelLeavesItAnsweringAndShown) {
  const WindowId w = showPanelOf(0x00FF00);
  Hostile storm({"storm", "280", "280", "150", "150", "3"});
  ASSERT_EQ(storm.line(5s), "ready");
  Event e;
  const long maps = storm.count("maps", 10s, [&] { backend_->waitEvent(e, 2); });
  ASSERT_GT(maps, 1000);
  EXPECT_TRUE(answersAClose(w, 2s)) << "after " << maps << " maps";
  pump(50ms);
  x11_->sync();
  EXPECT_EQ(peerRead(Rect::fromSize(320, 320, 1, 1)), std::vector<uint32_t>{0x00FF00});
}

TEST_F(HostileTest, WhatWaitsForTheDrainedQueueGoesOutBeforeTheBackendBlocks) {
  // The restack over a newly shown window and the answer to the exposure
  // it leaves are made once the queue is drained, just before the wait
  // blocks: they must reach the server then, not with the next event.
  showPanelOf(0x00FF00);
  pump(50ms);
  peerWindow(Rect::fromSize(250, 250, 200, 200), 0xFF0000);
  auto waiting = std::async(std::launch::async, [&] {
    Event e;
    while (backend_->waitEvent(e, 1500)) {
    }
  });
  EXPECT_TRUE(eventually([&] { return peerRead(Rect::fromSize(320, 320, 1, 1)) == std::vector<uint32_t>{0x00FF00}; },
                         1s));
  waiting.get();
}

TEST_F(HostileTest, AWindowThatRaisesItselfIsNotFoughtForLong) {
  const WindowId w = showPanelOf(0x00FF00);
  Hostile raiser({"raiser", "250", "250", "200", "200", "3"});
  ASSERT_EQ(raiser.line(5s), "ready");
  Event e;
  const long raises = raiser.count("raises", 10s, [&] { backend_->waitEvent(e, 2); });
  // A few restacks at once and two a second after: each is answered by one
  // raise at most.
  EXPECT_GE(raises, 1);
  EXPECT_LE(raises, 5 + 2 * 3 + 2);
  EXPECT_TRUE(answersAClose(w, 2s));
}

}  // namespace
}  // namespace tw::testing_x11
