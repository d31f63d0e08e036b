// The committed .ico, .cur and .bmp files are what their pixel maps make,
// and the maps' mistakes are reported with their lines.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <functional>

#include "pixmap.h"
#include "template_reader.h"

namespace {

namespace fs = std::filesystem;

// Every pixel map (.txt) in a folder of resources/, parsed and given to
// check with its path; how many there were.
int forEachMap(const char* folder, const std::function<void(const fs::path&, const tw::pixmap::Pixmap&)>& check) {
  int maps = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "resources" / folder)) {
    if (entry.path().extension() != ".txt") continue;
    ++maps;
    SCOPED_TRACE(entry.path().filename().string());
    rctest::Bytes text = rctest::readFile(entry.path().string());
    tw::pixmap::ParseError err;
    auto map = tw::pixmap::parse(std::string(text.begin(), text.end()), err);
    if (map)
      check(entry.path(), *map);
    else
      ADD_FAILURE() << err.line << ": " << err.message;
  }
  return maps;
}

TEST(Pixmaps, CommittedImagesMatchTheirMaps) {
  const int maps = forEachMap("images", [](const fs::path& path, const tw::pixmap::Pixmap& map) {
    fs::path image = path;
    image.replace_extension(tw::pixmap::extensionFor(map.kind));
    ASSERT_TRUE(fs::exists(image)) << image;
    EXPECT_EQ(rctest::readFile(image.string()), tw::pixmap::encode(map))
        << image.filename() << " is stale: build the tw_pixmaps target";
  });
  EXPECT_GE(maps, 10) << "the maps of the catalogue's images";
}

// The desktop's icons: the larger drawings of the program's icon are maps
// of the size their names say, as PNG files an independent decoder reads
// back pixel for pixel, transparency included.
TEST(Pixmaps, DesktopIconsDecodeAsTheirMapsSay) {
  const int maps = forEachMap("icons", [](const fs::path& path, const tw::pixmap::Pixmap& map) {
    EXPECT_EQ(map.kind, tw::pixmap::Kind::Icon);
    EXPECT_EQ(path.stem().string(), "tintwell-" + std::to_string(map.width));
    EXPECT_EQ(map.width, map.height);
  });
  EXPECT_EQ(maps, 3) << "48, 64 and 128 pixels";

  tw::pixmap::ParseError err;
  auto map = tw::pixmap::parse(
      "kind icon\nsize 3 2\ncolour . transparent\ncolour R red\ncolour N navy\ncolour W white\n"
      "pixels\nR.N\nWNR\n",
      err);
  ASSERT_TRUE(map) << err.message;
  std::vector<uint8_t> file = tw::pixmap::encodePng(*map);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  const std::vector<uint8_t> want = {255, 0, 0, 255,   0, 0, 0, 0,    0, 0, 128, 255,
                                     255, 255, 255, 255, 0, 0, 128, 255, 255, 0, 0, 255};
  EXPECT_EQ(pixels, want);

  // A large map needs more than one stored block.
  std::string big = "kind bitmap\nsize 256 256\ncolour Y yellow\npixels\n";
  for (int y = 0; y < 256; ++y) big += std::string(256, 'Y') + "\n";
  map = tw::pixmap::parse(big, err);
  ASSERT_TRUE(map) << err.message;
  file = tw::pixmap::encodePng(*map);
  png_image large{};
  large.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&large, file.data(), file.size())) << large.message;
  large.format = PNG_FORMAT_RGB;
  pixels.assign(PNG_IMAGE_SIZE(large), 0);
  ASSERT_TRUE(png_image_finish_read(&large, nullptr, pixels.data(), 0, nullptr)) << large.message;
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[pixels.size() - 1], 0);  // blue of the last yellow pixel
  EXPECT_EQ(pixels[pixels.size() - 2], 255);

  map = tw::pixmap::parse("kind cursor\nsize 1 1\nhotspot 0 0\ncolour K black\npixels\nK\n", err);
  ASSERT_TRUE(map) << err.message;
  EXPECT_TRUE(tw::pixmap::encodePng(*map).empty()) << "cursors have no PNG form";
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
