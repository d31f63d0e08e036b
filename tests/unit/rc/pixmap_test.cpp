// The committed .ico, .cur and .bmp files are what their pixel maps make,
// and the maps' mistakes are reported with their lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "pixmap.h"
#include "template_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(Pixmaps, CommittedImagesMatchTheirMaps) {
  int maps = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "resources/images")) {
    if (entry.path().extension() != ".txt") continue;
    ++maps;
    SCOPED_TRACE(entry.path().filename().string());
    rctest::Bytes text = rctest::readFile(entry.path().string());
    tw::pixmap::ParseError err;
    auto map = tw::pixmap::parse(std::string(text.begin(), text.end()), err);
    ASSERT_TRUE(map) << err.line << ": " << err.message;
    fs::path image = entry.path();
    image.replace_extension(tw::pixmap::extensionFor(map->kind));
    ASSERT_TRUE(fs::exists(image)) << image;
    EXPECT_EQ(rctest::readFile(image.string()), tw::pixmap::encode(*map))
        << image.filename() << " is stale: build the tw_pixmaps target";
  }
  EXPECT_GE(maps, 10) << "the maps of the catalogue's images";
}

TEST(Pixmaps, MistakesInAMapAreReported) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"kind icon\nsize 2 1\ncolour . transparent\npixels\n...\n", 5, "expected 2 pixels"},
      {"kind icon\nsize 2 1\ncolour . transparent\npixels\n.x\n", 5, "not in the legend"},
      {"kind icon\nsize 2 2\ncolour . transparent\npixels\n..\n", 5, "expected 2 rows"},
      {"kind icon\nsize 2 1\ncolour . invert\npixels\n..\n", 4, "only cursors invert"},
      {"kind cursor\nsize 2 1\nhotspot 2 0\ncolour . transparent\npixels\n..\n", 5, "outside"},
      {"kind cursor\nsize 2 1\nhotspot 0 0\ncolour R red\npixels\nRR\n", 5, "black and white"},
      {"kind bitmap\nsize 2 1\ncolour . transparent\npixels\n..\n", 4, "no transparent"},
      {"kind icon\nsize 2 1\ncolour . pink\n", 3, "unknown colour"},
      {"kind icon\nsize 0 1\n", 2, "from 1 to 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tw::pixmap::ParseError err;
    EXPECT_FALSE(tw::pixmap::parse(c.text, err));
    EXPECT_EQ(err.line, c.line);
    EXPECT_NE(err.message.find(c.message), std::string::npos) << err.message;
  }
}

}  // namespace
