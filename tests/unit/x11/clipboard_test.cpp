// The clipboard as other programs see it: xclip and clients of the test's
// own asking for our contents, our paste reading theirs, and the hand-over
// to a clipboard manager at exit.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "selection_owner.h"

namespace tw::testing_x11 {
namespace {

using namespace std::chrono_literals;

struct Reply {
  bool ok = false;
  Atom type = None;
  int format = 0;
  std::string bytes;
  std::vector<long> longs;
};

Reply readReply(Display* d, ::Window w, Atom property) {
  Reply r;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &r.type, &r.format, &n, &after,
                         &data) != Success)
    return r;
  r.ok = r.type != None;
  if (data && r.format == 8) r.bytes.assign(reinterpret_cast<char*>(data), n);
  if (data && r.format == 32) r.longs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
  if (data) XFree(data);
  return r;
}

#define SKIP_WITHOUT_XCLIP()                                              \
  do {                                                                    \
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)             \
      GTEST_SKIP() << "xclip is not installed";                           \
  } while (0)

class ClipboardTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window_ = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 1, 1, 0, 0, 0);
  }
  Atom atom(const char* name) { return XInternAtom(peer_, name, False); }

  // Runs a command while the backend answers the clipboard's requests.
  int serve(const std::string& command, std::string* out = nullptr) {
    auto done = std::async(std::launch::async, [&] { return run(command, out); });
    while (done.wait_for(0ms) != std::future_status::ready) {
      Event e;
      backend_->waitEvent(e, 5);
    }
    return done.get();
  }
  std::string xclipOut(const std::string& target, int* status = nullptr) {
    std::string out;
    const int s = serve("timeout 5 xclip -selection clipboard -o -t '" + target + "' 2>&1", &out);
    if (status) *status = s;
    return out;
  }
  // One conversion asked by the test's own client; None property = refused.
  Reply request(Atom target, Atom property, Time time = CurrentTime) {
    XConvertSelection(peer_, atom("CLIPBOARD"), target, property, window_, time);
    XFlush(peer_);
    XEvent e;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
      Event ignored;
      backend_->waitEvent(ignored, 5);
      if (XCheckTypedWindowEvent(peer_, window_, SelectionNotify, &e)) {
        if (e.xselection.property == None) return {};
        return readReply(peer_, window_, e.xselection.property);
      }
    }
    ADD_FAILURE() << "no SelectionNotify";
    return {};
  }
  void offerText(const std::string& text) {
    display::ClipboardOffer o;
    o.hasText = true;
    o.text = text;
    backend_->offerClipboard(o);
  }

  ::Window window_ = 0;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ClipboardTest, TextIsOfferedInTheDesktopsTextForms) {
  SKIP_WITHOUT_XCLIP();
  offerText("caf\xC3\xA9 #1A");  // CF_TEXT is UTF-8
  EXPECT_EQ(lines(xclipOut("TARGETS")),
            (std::vector<std::string>{"MULTIPLE", "SAVE_TARGETS", "STRING", "TARGETS", "TEXT", "TIMESTAMP",
                                      "UTF8_STRING", "text/plain", "text/plain;charset=utf-8"}));
  struct Case {
    const char* target;
    const char* bytes;
    const char* type;
  };
  const Case cases[] = {
      {"UTF8_STRING", "caf\xC3\xA9 #1A", "UTF8_STRING"},
      {"text/plain;charset=utf-8", "caf\xC3\xA9 #1A", "text/plain;charset=utf-8"},
      {"STRING", "caf\xE9 #1A", "STRING"},
      {"TEXT", "caf\xE9 #1A", "STRING"},  // TEXT is never a reply type
      {"text/plain", "caf\xE9 #1A", "text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(xclipOut(c.target), c.bytes);
    Reply r = request(atom(c.target), atom("TW_TEST"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.type, atom(c.type));
    EXPECT_EQ(r.format, 8);
    EXPECT_EQ(r.bytes, c.bytes);
  }
  // Whatever we do not hold is refused, images included.
  for (const char* target : {"image/png", "image/gif"}) {
    int status = 0;
    EXPECT_EQ(xclipOut(target, &status), std::string("Error: target ") + target + " not available\n");
    EXPECT_NE(status, 0);
  }
  // An empty text is still a text.
  offerText("");
  Reply empty = request(atom("UTF8_STRING"), atom("TW_TEST"));
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.bytes, "");
}

// PNG decoded by libpng's own reader, as RGB.
std::vector<uint32_t> decodePng(const std::string& file, int* w, int* h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  *w = static_cast<int>(img.width);
  *h = static_cast<int>(img.height);
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) out.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return out;
}

uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

TEST_F(ClipboardTest, AnImageIsOfferedAsPngAndBmpFiles) {
  SKIP_WITHOUT_XCLIP();
  display::ClipboardOffer o;
  o.hasImage = true;
  o.image = Surface(3, 2);
  const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  for (int i = 0; i < 6; ++i) o.image.setPixel(i % 3, i / 3, pixels[i]);
  backend_->offerClipboard(o);

  EXPECT_EQ(lines(xclipOut("TARGETS")), (std::vector<std::string>{"MULTIPLE", "SAVE_TARGETS", "TARGETS",
                                                                   "TIMESTAMP", "image/bmp", "image/png"}));
  int w = 0, h = 0;
  EXPECT_EQ(decodePng(xclipOut("image/png"), &w, &h), std::vector<uint32_t>(pixels, pixels + 6));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);

  const std::string bmp = xclipOut("image/bmp");
  ASSERT_EQ(bmp.size(), 14u + 40u + 2 * 12);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le(bmp, 2, 4), bmp.size());
  EXPECT_EQ(le(bmp, 10, 4), 54u);
  EXPECT_EQ(le(bmp, 14, 4), 40u);
  EXPECT_EQ(le(bmp, 18, 4), 3u);
  EXPECT_EQ(le(bmp, 22, 4), 2u);  // positive: bottom-up
  EXPECT_EQ(le(bmp, 28, 2), 24u);
  EXPECT_EQ(le(bmp, 30, 4), 0u);  // BI_RGB
  for (int i = 0; i < 6; ++i) {
    const int x = i % 3, y = i / 3;
    EXPECT_EQ(le(bmp, 54 + (1 - y) * 12 + x * 3, 3), pixels[i]) << x << "," << y;
  }
  int status = 0;
  xclipOut("UTF8_STRING", &status);
  EXPECT_NE(status, 0);
}

TEST_F(ClipboardTest, MultipleConvertsEachPairAndMarksTheFailedOnes) {
  offerText("#00FF7F");
  // The last but one names a property by an atom the server never made.
  const long pairs[] = {static_cast<long>(atom("UTF8_STRING")), static_cast<long>(atom("P1")),
                        static_cast<long>(atom("image/gif")),   static_cast<long>(atom("P2")),
                        static_cast<long>(atom("UTF8_STRING")), 0x1FFFFFFF,
                        static_cast<long>(XA_STRING),           static_cast<long>(atom("P3"))};
  XChangeProperty(peer_, window_, atom("PAIRS"), atom("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs), 8);
  XSync(peer_, False);
  // Read P1 and P3 before the reply property: readReply deletes what it reads.
  XConvertSelection(peer_, atom("CLIPBOARD"), atom("MULTIPLE"), atom("PAIRS"), window_, CurrentTime);
  XFlush(peer_);
  XEvent e;
  ASSERT_TRUE(eventually([&] {
    Event ignored;
    backend_->waitEvent(ignored, 5);
    return XCheckTypedWindowEvent(peer_, window_, SelectionNotify, &e);
  }));
  ASSERT_EQ(e.xselection.property, atom("PAIRS"));
  EXPECT_EQ(readReply(peer_, window_, atom("P1")).bytes, "#00FF7F");
  EXPECT_EQ(readReply(peer_, window_, atom("P3")).bytes, "#00FF7F");
  EXPECT_FALSE(readReply(peer_, window_, atom("P2")).ok);
  const Reply back = readReply(peer_, window_, atom("PAIRS"));
  ASSERT_EQ(back.longs.size(), 8u);
  EXPECT_EQ(back.longs[1], static_cast<long>(atom("P1")));
  EXPECT_EQ(back.longs[3], static_cast<long>(None));
  EXPECT_EQ(back.longs[5], static_cast<long>(None));
  EXPECT_EQ(back.longs[7], static_cast<long>(atom("P3")));

  // MULTIPLE without a property to read the pairs from is refused.
  EXPECT_FALSE(request(atom("MULTIPLE"), None).ok);
}

TEST_F(ClipboardTest, RequestsFromBeforeTheOwnershipAreRefused) {
  offerText("#123456");
  const Reply stamp = request(atom("TIMESTAMP"), atom("TW_TEST"));
  ASSERT_TRUE(stamp.ok);
  ASSERT_EQ(stamp.longs.size(), 1u);
  EXPECT_EQ(stamp.type, XA_INTEGER);
  const Time owned = static_cast<Time>(stamp.longs[0]);
  ASSERT_GT(owned, 1u);
  EXPECT_FALSE(request(atom("UTF8_STRING"), atom("TW_TEST"), owned - 1).ok);
  EXPECT_TRUE(request(atom("UTF8_STRING"), atom("TW_TEST"), owned).ok);
}

TEST_F(ClipboardTest, ACopyAfterAnotherProgramsLaterCopyStillTakesTheClipboard) {
  SKIP_WITHOUT_XCLIP();
  // Our last input is older than the other program's ownership.
  const WindowId w = showWindow(panelSpec());
  XTestFakeMotionEvent(peer_, -1, 350, 400, CurrentTime);
  XTestFakeButtonEvent(peer_, 1, True, CurrentTime);
  XTestFakeButtonEvent(peer_, 1, False, CurrentTime);
  XSync(peer_, False);
  ASSERT_TRUE(nextEvent([&](const Event& e) { return e.type == ev::buttonRelease && e.window == w; }));
  std::this_thread::sleep_for(20ms);
  XSetSelectionOwner(peer_, atom("CLIPBOARD"), window_, CurrentTime);
  XSync(peer_, False);
  offerText("#010203");
  EXPECT_EQ(XGetSelectionOwner(peer_, atom("CLIPBOARD")), x11_->clipboardWindow());
  EXPECT_EQ(xclipOut("UTF8_STRING"), "#010203");
}

TEST_F(ClipboardTest, PasteReadsTheTextOfOtherOwnersAsUtf8) {
  SKIP_WITHOUT_XCLIP();
  struct Case {
    const char* command;
    const char* utf8;
  };
  const Case cases[] = {
      // UTF-8, with a character Latin-1 lacks: it arrives unchanged.
      {"printf 'gr\\303\\274\\303\\237e \\342\\202\\254' | xclip -selection clipboard -i",
       "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      // An owner that has STRING only: Latin-1, made UTF-8.
      {"printf 'caf\\351' | xclip -selection clipboard -t STRING -i", "caf\xC3\xA9"},
  };
  const std::string large(600000, 'a');  // more than one request holds: INCR
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"head -c 600000 /dev/zero | tr '\\0' a | xclip -selection clipboard -i", large.c_str()});
  for (const Case& c : all) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(run(std::string(c.command) + " >/dev/null 2>&1"), 0);
    std::string got;
    // xclip takes the selection from its background process.
    EXPECT_TRUE(eventually([&] { return backend_->fetchClipboardText(got) && got == c.utf8; }, 5s))
        << got.substr(0, 40) << " (" << got.size() << " bytes)";
  }
  offerText("#ABCDEF");
  std::string own;
  EXPECT_TRUE(backend_->fetchClipboardText(own));
  EXPECT_EQ(own, "#ABCDEF");
}

// An owner that sends its text in INCR chunks, as owners of large data do,
// on its own connection and thread.
class IncrOwner {
 public:
  IncrOwner(const std::string& display, std::string utf8, size_t chunk)
      : text_(std::move(utf8)), chunk_(chunk), thread_([this, display] { run(display); }) {
    while (!ready_) std::this_thread::sleep_for(1ms);
  }
  ~IncrOwner() {
    stop_ = true;
    thread_.join();
  }
  int chunksSent() const { return chunks_; }

 private:
  void run(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
    XSync(d, False);
    ready_ = true;
    ::Window requestor = 0;
    Atom property = None;
    size_t sent = 0;
    bool finished = false;
    while (!stop_) {
      if (!XPending(d)) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 10);
        continue;
      }
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest && e.xselectionrequest.target == utf8 && !requestor) {
        requestor = e.xselectionrequest.requestor;
        property = e.xselectionrequest.property;
        beginIncr(d, e.xselectionrequest, static_cast<long>(text_.size()));
      } else if (e.type == SelectionRequest) {
        answerRequest(d, e.xselectionrequest, None);
      } else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
                 e.xproperty.state == PropertyDelete && !finished) {
        // Each deletion asks for the next chunk; an empty one ends the transfer.
        const size_t n = std::min(chunk_, text_.size() - sent);
        XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data() + sent), static_cast<int>(n));
        XFlush(d);
        sent += n;
        if (n == 0) finished = true;
        else ++chunks_;
      }
    }
    XCloseDisplay(d);
  }

  std::string text_;
  size_t chunk_;
  std::atomic<bool> ready_{false}, stop_{false};
  std::atomic<int> chunks_{0};
  std::thread thread_;
};

TEST_F(ClipboardTest, PasteFollowsAnIncrementalTransfer) {
  std::string utf8;
  for (int i = 0; i < 1000; ++i) utf8 += "caf\xC3\xA9 ";  // the two bytes of é fall across chunks
  IncrOwner owner(server_.name(), utf8, 333);
  std::string got;
  ASSERT_TRUE(backend_->fetchClipboardText(got));
  EXPECT_EQ(got, utf8);
  EXPECT_GT(owner.chunksSent(), 10);
}

TEST_F(ClipboardTest, APasteFromAnOwnerThatNeverAnswersGivesUpAndLosesNoEvents) {
  const WindowId w = showWindow(panelSpec());
  XSetSelectionOwner(peer_, atom("CLIPBOARD"), window_, CurrentTime);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = xid(w);
  close.xclient.message_type = atom("WM_PROTOCOLS");
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  XSendEvent(peer_, xid(w), False, NoEventMask, &close);
  XSync(peer_, False);
  std::string text;
  EXPECT_FALSE(backend_->fetchClipboardText(text));
  EXPECT_TRUE(nextEvent([](const Event& e) { return e.type == ev::closeRequest; }));
}

// A clipboard manager of the test's own, on its own connection and thread:
// owns CLIPBOARD_MANAGER and, asked for SAVE_TARGETS, copies every target
// listed with one MULTIPLE request, as the freedesktop managers do.
class FakeManager {
 public:
  explicit FakeManager(const std::string& display) : thread_([this, display] { run(display); }) {
    while (!ready_) std::this_thread::sleep_for(1ms);
  }
  ~FakeManager() {
    stop_ = true;
    thread_.join();
  }
  std::map<std::string, std::string> saved() {
    std::lock_guard<std::mutex> lock(m_);
    return saved_;
  }
  std::vector<std::string> listed() {
    std::lock_guard<std::mutex> lock(m_);
    return listed_;
  }

 private:
  bool next(Display* d, XEvent& e) {
    while (!stop_) {
      if (XPending(d)) {
        XNextEvent(d, &e);
        return true;
      }
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 10);
    }
    return false;
  }
  void run(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD_MANAGER", False), w, CurrentTime);
    XSync(d, False);
    ready_ = true;
    XEvent e;
    while (next(d, e)) {
      if (e.type != SelectionRequest) continue;
      const XSelectionRequestEvent r = e.xselectionrequest;
      const bool kept = r.target == XInternAtom(d, "SAVE_TARGETS", False) && save(d, w, r);
      answerRequest(d, r, kept ? r.property : None);
    }
    XCloseDisplay(d);
  }
  bool save(Display* d, ::Window w, const XSelectionRequestEvent& r) {
    const Reply targets = readReply(d, r.requestor, r.property);
    std::vector<long> pairs;
    std::vector<std::string> names;
    for (long t : targets.longs) {
      char* n = XGetAtomName(d, static_cast<Atom>(t));
      names.push_back(n);
      pairs.push_back(t);
      pairs.push_back(static_cast<long>(XInternAtom(d, ("SAVED_" + names.back()).c_str(), False)));
      XFree(n);
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      listed_ = names;
    }
    const Atom list = XInternAtom(d, "SAVE_LIST", False);
    XChangeProperty(d, w, list, XInternAtom(d, "ATOM_PAIR", False), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "MULTIPLE", False), list, w, r.time);
    XFlush(d);
    XEvent e;
    while (next(d, e))
      if (e.type == SelectionNotify && e.xselection.requestor == w) break;
    if (e.type != SelectionNotify || e.xselection.property == None) return false;
    std::lock_guard<std::mutex> lock(m_);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
      saved_[names[i / 2]] = readReply(d, w, static_cast<Atom>(pairs[i + 1])).bytes;
    return true;
  }

  std::atomic<bool> ready_{false}, stop_{false};
  std::mutex m_;
  std::map<std::string, std::string> saved_;
  std::vector<std::string> listed_;
  std::thread thread_;
};

TEST_F(ClipboardTest, AtExitTheContentsGoToTheClipboardManager) {
  FakeManager manager(server_.name());
  offerText("caf\xC3\xA9");
  backend_->shutdown();
  EXPECT_EQ(manager.listed(), (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                                        "TEXT", "text/plain"}));
  const auto saved = manager.saved();
  EXPECT_EQ(saved.count("UTF8_STRING") ? saved.at("UTF8_STRING") : "", "caf\xC3\xA9");
  EXPECT_EQ(saved.count("STRING") ? saved.at("STRING") : "", "caf\xE9");
  // The display is closed: the backend owns nothing any more.
  EXPECT_EQ(XGetSelectionOwner(peer_, atom("CLIPBOARD")), static_cast<::Window>(None));
}

}  // namespace
}  // namespace tw::testing_x11
