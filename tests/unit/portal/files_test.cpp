// The files the portal routes touch: the restore token they keep and the
// screenshot file another program leaves for them.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/screen/portal/config_store.h"
#include "display/screen/portal/screenshot_file.h"
#include "test_png.h"

using namespace tw::display::screen::portal;

namespace {

class Folder : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw-portal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  static bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
  }
  static int mode(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }

  std::string dir;
};

}  // namespace

using RestoreToken = Folder;

TEST_F(RestoreToken, IsKeptForTheUserAloneAndReplacedWhole) {
  const std::string folder = dir + "/config/tintwell";  // neither exists yet
  EXPECT_FALSE(loadRestoreToken(folder));
  ASSERT_TRUE(saveRestoreToken(folder, "first-token"));
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(folder + "/screencast-restore-token"), 0600);
  EXPECT_EQ(loadRestoreToken(folder).value_or(""), "first-token");
  ASSERT_TRUE(saveRestoreToken(folder, "second-token"));
  EXPECT_EQ(loadRestoreToken(folder).value_or(""), "second-token");
  // Nothing but the token file: no temporary left behind.
  EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) = 1").c_str()), 0);
  clearRestoreToken(folder);
  EXPECT_FALSE(loadRestoreToken(folder));
}

TEST_F(RestoreToken, RefusesTokensThatAreNotPlainText) {
  const std::string folder = dir + "/tintwell";
  for (const std::string& bad : {std::string(""), std::string("two words"),
                                std::string("line\nbreak"), std::string(600, 'a'),
                                std::string("caf\xC3\xA9")}) {
    SCOPED_TRACE(bad.substr(0, 20));
    EXPECT_FALSE(saveRestoreToken(folder, bad));
  }
  // Nor does it read one planted there, or follow a link to one.
  mkdir(folder.c_str(), 0700);
  write("tintwell/screencast-restore-token", std::string(2000, 'a'));
  EXPECT_FALSE(loadRestoreToken(folder));
  const std::string elsewhere = write("elsewhere", "good-token\n");
  unlink((folder + "/screencast-restore-token").c_str());
  ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "/screencast-restore-token").c_str()), 0);
  EXPECT_FALSE(loadRestoreToken(folder));
}

TEST(ConfigFolder, FollowsTheXdgVariableThenHome) {
  setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(configFolder(), "/x/cfg/tintwell");
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // ignored, as the XDG rules say
  EXPECT_EQ(configFolder(), "/home/u/.config/tintwell");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(configFolder(), "/home/u/.config/tintwell");
  unsetenv("HOME");
  EXPECT_EQ(configFolder(), "");
}

TEST(FileUri, NamesOnlyLocalAbsolutePaths) {
  struct Case {
    const char* uri;
    const char* path;  // null: refused
  } cases[] = {
      {"file:///tmp/out.png", "/tmp/out.png"},
      {"file://localhost/tmp/out.png", "/tmp/out.png"},
      {"file:///home/u/Pictures/Screenshot%20from%202026.png", "/home/u/Pictures/Screenshot from 2026.png"},
      {"file:///tmp/%C3%A9.png", "/tmp/\xC3\xA9.png"},
      {"file://otherhost/tmp/out.png", nullptr},
      {"file:relative.png", nullptr},
      {"http:///tmp/out.png", nullptr},
      {"file:///tmp/a%00b.png", nullptr},
      {"file:///tmp/a%2", nullptr},
      {"file:///tmp/a%zz", nullptr},
      {"file:///tmp/out.png?x=1", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto path = pathFromFileUri(c.uri);
    if (c.path) {
      ASSERT_TRUE(path);
      EXPECT_EQ(*path, c.path);
    } else {
      EXPECT_FALSE(path);
    }
  }
}

using TakeFile = Folder;

namespace {

timespec secondsFromNow(int s) {
  timespec t = fileClockNow();
  t.tv_sec += s;
  return t;
}

}  // namespace

TEST_F(TakeFile, ReadsTheShotJustMadeAndDeletesIt) {
  const std::string shot = png(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(6, 0x336699));
  const timespec asked = fileClockNow();
  const std::string path = write("out.png", shot);
  std::vector<uint8_t> bytes;
  std::string why;
  ASSERT_TRUE(takeFile(path, asked, bytes, why)) << why;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), shot);
  EXPECT_FALSE(exists(path));
}

TEST_F(TakeFile, LeavesAloneWhatIsNotSurelyTheShot) {
  const std::string shot = png(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(6, 0x336699));
  const std::string target = write("precious.png", shot);
  const std::string link = dir + "/link.png";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string fifo = dir + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir + "/folder.png";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string empty = write("empty.png", "");
  const std::string huge = write("huge.png", "");
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxPngBytes) + 1), 0);  // sparse
  const std::string notes = write("notes.txt", "the user's notes");
  const std::string linked = write("linked.png", shot);
  ASSERT_EQ(::link(linked.c_str(), (dir + "/second-name.png").c_str()), 0);
  struct Case {
    std::string path;
    timespec notBefore;
    const char* why;
  } cases[] = {
      {link, fileClockNow(), "cannot open"},
      {fifo, fileClockNow(), "not a regular file"},
      {folder, fileClockNow(), "not a regular file"},
      {empty, fileClockNow(), "empty"},
      {huge, fileClockNow(), "too large"},
      {notes, fileClockNow(), "not a PNG"},
      {linked, fileClockNow(), "other names"},
      // A PNG of ours from before the shot was asked for.
      {target, secondsFromNow(2), "older"},
      {dir + "/missing.png", fileClockNow(), "cannot open"},
      {"relative.png", fileClockNow(), "not an absolute path"},
      {dir + "/", fileClockNow(), "not an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(takeFile(c.path, c.notBefore, bytes, why));  // a FIFO must not block either
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_TRUE(bytes.empty());
  }
  for (const std::string& p : {target, link, fifo, folder, empty, huge, notes, linked})
    EXPECT_TRUE(exists(p)) << p;
}

TEST(DecodePng, ReadsEveryColourTypeAsOurPixels) {
  const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF,
                                         0x336699, 0x000000, 0xFFFFFF};
  struct Case {
    const char* name;
    int type, depth;
  } cases[] = {{"RGB", PNG_COLOR_TYPE_RGB, 8},
               {"RGBA", PNG_COLOR_TYPE_RGBA, 8},
               {"palette", PNG_COLOR_TYPE_PALETTE, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = png(c.type, c.depth, colours);
    ScreenFrame f;
    std::string why;
    ASSERT_TRUE(decodePng(std::vector<uint8_t>(file.begin(), file.end()), f, why)) << why;
    ASSERT_EQ(f.width, 3);
    ASSERT_EQ(f.height, 2);
    EXPECT_EQ(f.pixels, colours);
  }
  // 16-bit grey: each level becomes r = g = b.
  const std::string grey = png(PNG_COLOR_TYPE_GRAY, 16, {0x10, 0x20, 0x30, 0x40, 0x50, 0xFF0000});
  ScreenFrame f;
  std::string why;
  ASSERT_TRUE(decodePng(std::vector<uint8_t>(grey.begin(), grey.end()), f, why)) << why;
  EXPECT_EQ(f.pixels[0], 0x000000u);
  EXPECT_EQ(f.pixels[5], 0xFFFFFFu);
}

TEST(DecodePng, RefusesDamagedAndOversizedImages) {
  const std::string good = png(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  // A header that claims 10000x10000: refused before any pixel memory.
  std::string big = good;
  const unsigned char dims[8] = {0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10};
  big.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(big.data() + 12), 17);
  for (int i = 0; i < 4; ++i) big[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"not a PNG", "GIF89a..."},
               {"truncated", good.substr(0, good.size() / 2)},
               {"a damaged CRC", good.substr(0, 30) + "\x7f" + good.substr(31)},
               {"too large", big}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    std::string why;
    EXPECT_FALSE(decodePng(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), f, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(f.pixels.empty());
  }
}
