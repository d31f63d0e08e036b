// Replies of the portal are read within limits, and the Start response's
// stream is found only where it has the types it should.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <functional>
#include <string>

#include "display/screen/portal/dbus_value.h"
#include "display/screen/portal/screencast_reply.h"

using namespace tw;
using namespace tw::display::screen::portal;

namespace {

const DBusLib& lib() {
  const DBusLib* l = dbusLib();
  EXPECT_NE(l, nullptr);
  return *l;
}

// A signal whose arguments fill() appends.
struct Msg {
  DBusMessage* m = dbus_message_new_signal("/t", "t.T", "S");
  ~Msg() { dbus_message_unref(m); }
};

using Fill = std::function<void(DBusMessageIter*)>;

void variant(DBusMessageIter* it, const char* sig, const Fill& fill) {
  DBusMessageIter v;
  dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, sig, &v);
  fill(&v);
  dbus_message_iter_close_container(it, &v);
}

void entry(DBusMessageIter* dict, const char* key, const char* sig, const Fill& fill) {
  DBusMessageIter e;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
  dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
  variant(&e, sig, fill);
  dbus_message_iter_close_container(dict, &e);
}

void dict(DBusMessageIter* it, const Fill& entries) {
  DBusMessageIter d;
  dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "{sv}", &d);
  entries(&d);
  dbus_message_iter_close_container(it, &d);
}

Fill pair(int32_t a, int32_t b) {
  return [=](DBusMessageIter* it) {
    DBusMessageIter s;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
    dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &a);
    dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &b);
    dbus_message_iter_close_container(it, &s);
  };
}

Fill u32(uint32_t v) {
  return [=](DBusMessageIter* it) { dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &v); };
}

// A Start response's results: streams a(ua{sv}) with one stream of node 42
// and the properties props adds.
DBusValue startResults(const Fill& props) {
  Msg msg;
  DBusMessageIter it;
  dbus_message_iter_init_append(msg.m, &it);
  dict(&it, [&](DBusMessageIter* d) {
    entry(d, "streams", "a(ua{sv})", [&](DBusMessageIter* v) {
      DBusMessageIter arr, st;
      dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(ua{sv})", &arr);
      dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st);
      uint32_t node = 42;
      dbus_message_iter_append_basic(&st, DBUS_TYPE_UINT32, &node);
      dict(&st, props);
      dbus_message_iter_close_container(&arr, &st);
      dbus_message_iter_close_container(v, &arr);
    });
    entry(d, "restore_token", "s", [](DBusMessageIter* v) {
      const char* t = "0f6e1f0e-token";
      dbus_message_iter_append_basic(v, DBUS_TYPE_STRING, &t);
    });
  });
  std::vector<DBusValue> args;
  EXPECT_TRUE(readArguments(lib(), msg.m, args));
  return args.empty() ? DBusValue{} : args[0];
}

}  // namespace

TEST(StartResponse, GivesTheStreamNodeAndItsPlaceOnTheRoot) {
  struct Case {
    const char* name;
    Fill props;
    Rect area;
  } cases[] = {
      {"position and size",
       [](DBusMessageIter* d) {
         entry(d, "position", "(ii)", pair(1024, -200));
         entry(d, "size", "(ii)", pair(1920, 1080));
       },
       Rect::fromSize(1024, -200, 1920, 1080)},
      {"size only: at the origin",
       [](DBusMessageIter* d) { entry(d, "size", "(ii)", pair(800, 600)); },
       Rect::fromSize(0, 0, 800, 600)},
      {"nothing: the buffer decides", [](DBusMessageIter*) {}, Rect{}},
      {"a size of the wrong type",
       [](DBusMessageIter* d) { entry(d, "size", "u", u32(800)); }, Rect{}},
      {"a size beyond our limits",
       [](DBusMessageIter* d) { entry(d, "size", "(ii)", pair(100000, 10)); }, Rect{}},
      {"a negative size",
       [](DBusMessageIter* d) { entry(d, "size", "(ii)", pair(-5, 10)); }, Rect{}},
      {"a position far off: ignored",
       [](DBusMessageIter* d) {
         entry(d, "position", "(ii)", pair(2000000000, 0));
         entry(d, "size", "(ii)", pair(640, 480));
       },
       Rect::fromSize(0, 0, 640, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DBusValue results = startResults(c.props);
    uint32_t node = 0;
    Rect area{1, 1, 2, 2};
    ASSERT_TRUE(firstStream(results, node, area));
    EXPECT_EQ(node, 42u);
    EXPECT_EQ(area, c.area);
    const DBusValue* token = results.find("restore_token", 's');
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->text, "0f6e1f0e-token");
    EXPECT_EQ(results.find("restore_token", 'u'), nullptr) << "a lookup checks the type";
  }
}

TEST(StartResponse, WithoutAWellFormedStreamThereIsNone) {
  struct Case {
    const char* name;
    Fill fill;
  } cases[] = {
      {"no streams", [](DBusMessageIter*) {}},
      {"streams of the wrong type",
       [](DBusMessageIter* d) { entry(d, "streams", "u", u32(42)); }},
      {"an empty list",
       [](DBusMessageIter* d) {
         entry(d, "streams", "a(ua{sv})", [](DBusMessageIter* v) {
           DBusMessageIter arr;
           dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(ua{sv})", &arr);
           dbus_message_iter_close_container(v, &arr);
         });
       }},
      {"a stream without its node",
       [](DBusMessageIter* d) {
         entry(d, "streams", "a(ii)", [](DBusMessageIter* v) {
           DBusMessageIter arr;
           dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(ii)", &arr);
           pair(1, 2)(&arr);
           dbus_message_iter_close_container(v, &arr);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Msg msg;
    DBusMessageIter it;
    dbus_message_iter_init_append(msg.m, &it);
    dict(&it, c.fill);
    std::vector<DBusValue> args;
    ASSERT_TRUE(readArguments(lib(), msg.m, args));
    uint32_t node = 0;
    Rect area;
    EXPECT_FALSE(firstStream(args[0], node, area));
  }
}

TEST(ReadArguments, RefusesMessagesBeyondItsLimits) {
  // Variants within variants, 40 deep.
  Msg deep;
  DBusMessageIter it;
  dbus_message_iter_init_append(deep.m, &it);
  std::function<void(DBusMessageIter*, int)> nest = [&](DBusMessageIter* at, int n) {
    if (n == 0) return u32(1)(at);
    variant(at, n == 1 ? "u" : "v", [&](DBusMessageIter* v) { nest(v, n - 1); });
  };
  nest(&it, 40);
  std::vector<DBusValue> args;
  EXPECT_FALSE(readArguments(lib(), deep.m, args));
  EXPECT_TRUE(args.empty());

  // One long string.
  Msg longText;
  dbus_message_iter_init_append(longText.m, &it);
  const std::string big(20000, 'x');
  const char* s = big.c_str();
  dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
  EXPECT_FALSE(readArguments(lib(), longText.m, args));

  // Many small values.
  Msg many;
  dbus_message_iter_init_append(many.m, &it);
  DBusMessageIter arr;
  dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "u", &arr);
  for (uint32_t i = 0; i < 5000; ++i) dbus_message_iter_append_basic(&arr, DBUS_TYPE_UINT32, &i);
  dbus_message_iter_close_container(&it, &arr);
  EXPECT_FALSE(readArguments(lib(), many.m, args));
  EXPECT_TRUE(readArguments(lib(), many.m, args, DBusReadLimits{16, 6000, 100}));
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].items.size(), 5000u);
}

TEST(ReadArguments, ClosesFileDescriptorsItIsNotAskedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Msg msg;
  DBusMessageIter it;
  dbus_message_iter_init_append(msg.m, &it);
  ASSERT_TRUE(dbus_message_iter_append_basic(&it, DBUS_TYPE_UNIX_FD, &fds[0]));
  close(fds[0]);  // the message holds its own duplicate
  const int before = dup(fds[1]);
  close(before);
  std::vector<DBusValue> args;
  ASSERT_TRUE(readArguments(lib(), msg.m, args));
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].type, 'h');
  // The duplicate the reader got is closed again: the next fd is the same.
  const int after = dup(fds[1]);
  EXPECT_EQ(after, before);
  close(after);
  close(fds[1]);
}
