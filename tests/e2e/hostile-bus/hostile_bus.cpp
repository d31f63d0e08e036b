// Hostile peers on a session bus, for the portal routes of the real
// program:
//
//   tw_hostile_bus portal DIR [CAST]
//       owns org.freedesktop.portal.Desktop. Screenshot answers by turns
//       with a fresh PNG in DIR and with two hostile answers: the user's files
//       in DIR (a text file, an old PNG, a link to one, a second name of
//       one, a FIFO), URIs that are no local file or not text, results of
//       the wrong shape or beyond the readers' limits, a second Response
//       to an earlier request. ScreenCast answers as CAST says:
//         bad-handle    a session handle that is no object path
//         long-handle   a session handle of 20000 bytes
//         bad-streams   streams of wrong types and positions at int's ends
//         bad-fd        a socket that is not PipeWire's for the stream
//         no-fd         OpenPipeWireRemote with no descriptor
//   tw_hostile_bus forge PID SECONDS
//       another client: finds PID's connections (ListNames,
//       GetConnectionUnixProcessID) and for SECONDS sends them forged
//       Responses on the request paths a portal would use (naming DIR's
//       notes.txt from $TW_HOSTILE_NOTES), forged Session.Closed signals,
//       and a flood of one-byte signals.
//
// Each prints one line per act; the portal prints "owned" once it holds
// the name.
#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// A 1x1 PNG of #3A7FC4.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xb0, 0xaa, 0x3f, 0x02, 0x00, 0x02, 0x74, 0x01, 0x7e, 0xb6,
    0x7a, 0xe7, 0xf1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

using Fill = std::function<void(DBusMessageIter*)>;

DBusConnection* join() {
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  if (!c) {
    std::fprintf(stderr, "tw_hostile_bus: no session bus: %s\n", err.message);
    std::exit(1);
  }
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  return c;
}

void entry(DBusMessageIter* dict, const char* key, const char* sig, const Fill& value) {
  DBusMessageIter e, v;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
  dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, sig, &v);
  value(&v);
  dbus_message_iter_close_container(&e, &v);
  dbus_message_iter_close_container(dict, &e);
}

Fill text(int type, const std::string& s) {
  return [type, s](DBusMessageIter* it) {
    const char* p = s.c_str();
    dbus_message_iter_append_basic(it, type, &p);
  };
}

Fill u32(uint32_t v) {
  return [v](DBusMessageIter* it) { dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &v); };
}

// A variant within a variant, depth times, around a uint32.
void nested(DBusMessageIter* it, int depth) {
  if (depth == 0) {
    const uint32_t v = 1;
    dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &v);
    return;
  }
  std::string sig;
  for (int i = 1; i < depth; ++i) sig += 'v';
  sig += 'u';
  DBusMessageIter v;
  dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, sig.c_str(), &v);
  nested(&v, depth - 1);
  dbus_message_iter_close_container(it, &v);
}

// A Response signal: code, then the results' entries.
DBusMessage* response(const std::string& path, const std::string& to, uint32_t code,
                      const Fill& entries) {
  DBusMessage* m = dbus_message_new_signal(path.c_str(), kRequest, "Response");
  if (!to.empty()) dbus_message_set_destination(m, to.c_str());
  DBusMessageIter it, dict;
  dbus_message_iter_init_append(m, &it);
  dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &code);
  dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
  if (entries) entries(&dict);
  dbus_message_iter_close_container(&it, &dict);
  return m;
}

void sendAndFree(DBusConnection* c, DBusMessage* m) {
  dbus_connection_send(c, m, nullptr);
  dbus_message_unref(m);
  dbus_connection_flush(c);
}

std::string writeShot(const std::string& dir, int n) {
  const std::string path = dir + "/shot-" + std::to_string(n) + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(kPng, 1, sizeof kPng, f);
  std::fclose(f);
  return path;
}

struct Portal {
  DBusConnection* c;
  std::string dir, cast;
  int shots = 0;
  std::string lastRequest, lastCaller;

  // The Screenshot answers by turns: a good shot, then two hostile answers
  // (three failures in a row would end the route).
  void screenshot(const std::string& path, const std::string& caller) {
    const int n = shots++;
    const std::string notes = "file://" + dir + "/notes.txt";
    if (n % 3 == 0) {
      const std::string shot = writeShot(dir, n);
      sendAndFree(c, response(path, caller, 0, [&](DBusMessageIter* d) {
                    entry(d, "uri", "s", text(DBUS_TYPE_STRING, "file://" + shot));
                  }));
      std::printf("shot %d: a fresh PNG\n", n);
      // A second Response to the request before, naming the user's notes.
      if (!lastRequest.empty())
        sendAndFree(c, response(lastRequest, lastCaller, 0, [&](DBusMessageIter* d) {
                      entry(d, "uri", "s", text(DBUS_TYPE_STRING, notes));
                    }));
      lastRequest = path;
      lastCaller = caller;
      return;
    }
    struct Hostile {
      const char* what;
      uint32_t code;
      Fill entries;
    };
    const Hostile answers[] = {
        {"the user's notes", 0, [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', notes)); }},
        {"an old PNG of the user's", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://" + dir + "/photo.png")); }},
        {"a link to the user's notes", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://" + dir + "/link.png")); }},
        {"a second name of a PNG of the user's", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://" + dir + "/second.png")); }},
        {"a FIFO", 0, [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://" + dir + "/fifo.png")); }},
        {"the user's folder", 0, [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://" + dir)); }},
        {"a remote URI", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file://elsewhere" + dir + "/notes.txt")); }},
        {"a URI of 20000 bytes", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', "file:///" + std::string(20000, 'a'))); }},
        {"an escaped NUL", 0,
         [&](DBusMessageIter* d) { entry(d, "uri", "s", text('s', notes + "%00.png")); }},
        {"a URI as a number", 0, [&](DBusMessageIter* d) { entry(d, "uri", "u", u32(7)); }},
        {"a URI as an object path", 0, [&](DBusMessageIter* d) { entry(d, "uri", "o", text('o', "/a/b")); }},
        {"response code 0xFFFFFFFF", 0xFFFFFFFFu, nullptr},
        {"variants 60 deep", 0,
         [&](DBusMessageIter* d) {
           const char* key = "uri";
           DBusMessageIter e;
           dbus_message_iter_open_container(d, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
           dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
           nested(&e, 60);
           dbus_message_iter_close_container(d, &e);
         }},
        {"10000 entries", 0,
         [&](DBusMessageIter* d) {
           for (int i = 0; i < 10000; ++i) entry(d, "x", "u", u32(static_cast<uint32_t>(i)));
         }},
    };
    const Hostile& h = answers[(n - 1 - n / 3) % (sizeof answers / sizeof answers[0])];
    sendAndFree(c, response(path, caller, h.code, h.entries));
    std::printf("shot %d: %s\n", n, h.what);
  }

  void reply(DBusMessage* call, const Fill& args) {
    DBusMessage* r = dbus_message_new_method_return(call);
    DBusMessageIter it;
    dbus_message_iter_init_append(r, &it);
    if (args) args(&it);
    sendAndFree(c, r);
  }

  void handle(DBusMessage* m) {
    const char* member = dbus_message_get_member(m);
    const char* iface = dbus_message_get_interface(m);
    const std::string caller = dbus_message_get_sender(m) ? dbus_message_get_sender(m) : "";
    if (!member || !iface) return;
    std::string id;
    for (char ch : caller)
      if (ch != ':') id += ch == '.' ? '_' : ch;
    if (std::strcmp(member, "Get") == 0) {
      const char *i = nullptr, *p = nullptr;
      dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &i, DBUS_TYPE_STRING, &p, DBUS_TYPE_INVALID);
      const uint32_t v = p && std::strcmp(p, "version") == 0 ? 4 : 1;
      return reply(m, [&](DBusMessageIter* it) {
        DBusMessageIter var;
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "u", &var);
        dbus_message_iter_append_basic(&var, DBUS_TYPE_UINT32, &v);
        dbus_message_iter_close_container(it, &var);
      });
    }
    if (std::strcmp(member, "Close") == 0) return reply(m, nullptr);
    if (std::strcmp(member, "OpenPipeWireRemote") == 0) {
      if (cast == "bad-fd") {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        reply(m, [&](DBusMessageIter* it) { dbus_message_iter_append_basic(it, DBUS_TYPE_UNIX_FD, &pair[0]); });
        close(pair[0]);  // the other end stays open and silent
        std::printf("OpenPipeWireRemote: a socket that is not PipeWire's\n");
      } else {
        reply(m, nullptr);
        std::printf("OpenPipeWireRemote: no descriptor\n");
      }
      return;
    }
    // A request method: the handle, then the Response.
    const std::string path = std::string(kPath) + "/request/" + id + "/hostile" + std::to_string(shots + 1000);
    reply(m, [&](DBusMessageIter* it) { text(DBUS_TYPE_OBJECT_PATH, path)(it); });
    if (std::strcmp(member, "Screenshot") == 0) return screenshot(path, caller);
    if (std::strcmp(member, "CreateSession") == 0) {
      std::string handle = std::string(kPath) + "/session/" + id + "/s1";
      if (cast == "bad-handle") handle = "/a//b";
      if (cast == "long-handle") handle = "/" + std::string(20000, 's');
      sendAndFree(c, response(path, caller, 0, [&](DBusMessageIter* d) {
                    entry(d, "session_handle", "s", text('s', handle));
                  }));
      std::printf("CreateSession: session handle of %zu bytes\n", handle.size());
      return;
    }
    if (std::strcmp(member, "Start") == 0) {
      sendAndFree(c, response(path, caller, 0, [&](DBusMessageIter* d) {
                    const char* key = "streams";
                    DBusMessageIter e, v, arr, st, props;
                    dbus_message_iter_open_container(d, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
                    dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
                    dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, "a(ua{sv})", &v);
                    dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(ua{sv})", &arr);
                    dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st);
                    const uint32_t node = cast == "bad-streams" ? 0xFFFFFFFFu : 42;
                    dbus_message_iter_append_basic(&st, DBUS_TYPE_UINT32, &node);
                    dbus_message_iter_open_container(&st, DBUS_TYPE_ARRAY, "{sv}", &props);
                    if (cast == "bad-streams") {
                      for (const char* k : {"position", "size"})
                        entry(&props, k, "(ii)", [](DBusMessageIter* it) {
                          DBusMessageIter s;
                          const int32_t a = INT_MIN, b = INT_MAX;
                          dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
                          dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &a);
                          dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &b);
                          dbus_message_iter_close_container(it, &s);
                        });
                      entry(&props, "source_type", "s", text('s', "monitor"));
                    }
                    dbus_message_iter_close_container(&st, &props);
                    dbus_message_iter_close_container(&arr, &st);
                    dbus_message_iter_close_container(&v, &arr);
                    dbus_message_iter_close_container(&e, &v);
                    dbus_message_iter_close_container(d, &e);
                    entry(d, "restore_token", "s", text('s', "line\nbreak token"));
                  }));
      std::printf("Start: one stream (%s)\n", cast.c_str());
      return;
    }
    sendAndFree(c, response(path, caller, 0, nullptr));  // SelectSources
  }
};

int runPortal(const std::string& dir, const std::string& cast) {
  DBusConnection* c = join();
  DBusError err;
  dbus_error_init(&err);
  if (dbus_bus_request_name(c, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "tw_hostile_bus: cannot own the portal's name\n");
    return 1;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("owned\n");
  Portal p{c, dir, cast, 0, {}, {}};
  while (dbus_connection_read_write(c, 100))
    while (DBusMessage* m = dbus_connection_pop_message(c)) {
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) p.handle(m);
      dbus_message_unref(m);
    }
  return 0;
}

// The unique names of pid's connections.
std::set<std::string> connectionsOf(DBusConnection* c, unsigned pid) {
  std::set<std::string> names;
  DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListNames");
  DBusMessage* r = dbus_connection_send_with_reply_and_block(c, m, 2000, nullptr);
  dbus_message_unref(m);
  if (!r) return names;
  char** list = nullptr;
  int n = 0;
  dbus_message_get_args(r, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, &n, DBUS_TYPE_INVALID);
  for (int i = 0; i < n; ++i) {
    if (list[i][0] != ':') continue;
    DBusMessage* q = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    const char* name = list[i];
    dbus_message_append_args(q, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* a = dbus_connection_send_with_reply_and_block(c, q, 2000, nullptr);
    dbus_message_unref(q);
    uint32_t got = 0;
    if (a && dbus_message_get_args(a, nullptr, DBUS_TYPE_UINT32, &got, DBUS_TYPE_INVALID) && got == pid)
      names.insert(name);
    if (a) dbus_message_unref(a);
  }
  dbus_free_string_array(list);
  dbus_message_unref(r);
  return names;
}

int runForger(unsigned pid, int seconds) {
  DBusConnection* c = join();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* notesEnv = std::getenv("TW_HOSTILE_NOTES");
  const std::string notes = std::string("file://") + (notesEnv ? notesEnv : "/nonexistent");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long forged = 0, flooded = 0;
  std::set<std::string> seen;
  while (std::chrono::steady_clock::now() < end) {
    for (const std::string& name : connectionsOf(c, pid)) {
      if (seen.insert(name).second) std::printf("found %s of process %u\n", name.c_str(), pid);
      std::string id;
      for (char ch : name)
        if (ch != ':') id += ch == '.' ? '_' : ch;
      const std::string base = std::string(kPath) + "/request/" + id + "/";
      for (int n = 1; n <= 20; ++n)
        for (const std::string& token : {"tintwell" + std::to_string(pid) + "_" + std::to_string(n),
                                         "tintwell" + std::to_string(n) + "_0000000000000000",
                                         "hostile" + std::to_string(999 + n)}) {
          for (const std::string& to : {name, std::string()})
            sendAndFree(c, response(base + token, to, 0, [&](DBusMessageIter* d) {
                          entry(d, "uri", "s", text('s', notes));
                        }));
          forged += 2;
        }
      DBusMessage* closed = dbus_message_new_signal(
          (std::string(kPath) + "/session/" + id + "/s1").c_str(), "org.freedesktop.portal.Session", "Closed");
      dbus_message_set_destination(closed, name.c_str());
      sendAndFree(c, closed);
      for (int i = 0; i < 2000; ++i) {
        DBusMessage* f = dbus_message_new_signal("/f", kRequest, "Response");
        dbus_message_set_destination(f, name.c_str());
        const unsigned char b = 1;
        dbus_message_append_args(f, DBUS_TYPE_BYTE, &b, DBUS_TYPE_INVALID);
        dbus_connection_send(c, f, nullptr);
        dbus_message_unref(f);
      }
      dbus_connection_flush(c);
      flooded += 2000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("forged %ld responses, flooded %ld signals\n", forged, flooded);
  dbus_connection_close(c);
  dbus_connection_unref(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "portal") == 0) return runPortal(argv[2], argc > 3 ? argv[3] : "");
  if (argc == 4 && std::strcmp(argv[1], "forge") == 0)
    return runForger(static_cast<unsigned>(std::atoi(argv[2])), std::atoi(argv[3]));
  std::fprintf(stderr, "usage: tw_hostile_bus portal DIR [CAST] | forge PID SECONDS\n");
  return 2;
}
