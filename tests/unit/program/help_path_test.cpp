// The help file's path from the executable's: the last "." of the file's
// name starts the extension that becomes "chm"; on Windows, whose module
// paths hold no "/", that is the last "." anywhere in the path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "help/help.h"

namespace {

// Runs makeHelpPath on text in a buffer of the given capacity; returns the
// result path, or "(none)" when no path fits.
std::string helpPathOf(const std::string& text, int capacity = MAX_PATH) {
  char buffer[MAX_PATH + 8];
  std::memset(buffer, 'X', sizeof buffer);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  if (!makeHelpPath(buffer, (int)text.size(), capacity)) return "(none)";
  EXPECT_LT(std::strlen(buffer), (size_t)capacity) << text;
  return buffer;
}

TEST(MakeHelpPath, ReplacesWhateverFollowsTheLastDotOfTheName) {
  const struct {
    const char* program;
    const char* help;
  } cases[] = {
      // Windows module paths: the last dot anywhere.
      {"D:\\Tools\\picker.exe", "D:\\Tools\\picker.chm"},
      {"D:\\Tools\\picker.ex", "D:\\Tools\\picker.chm"},
      {"D:\\Tools\\picker.exe1", "D:\\Tools\\picker.chm"},
      {"C:\\a.b\\picker.tar.exe", "C:\\a.b\\picker.tar.chm"},
      {"D:\\App.Data\\picker", "D:\\App.chm"},
      // Linux paths: a dot in a folder's name is not the name's.
      {"/opt/tintwell-1.0/bin/tintwell", "/opt/tintwell-1.0/bin/tintwell.chm"},
      {"/home/u/.local/lib/tintwell/tintwell", "/home/u/.local/lib/tintwell/tintwell.chm"},
      {"/tmp/tmp.Xy12/main/build/tintwell", "/tmp/tmp.Xy12/main/build/tintwell.chm"},
      {"/opt/a.b/picker.bin", "/opt/a.b/picker.chm"},
      {"/opt/a\\b.c/picker", "/opt/a\\b.c/picker.chm"},  // a backslash is a plain character there
      // A name that begins with a dot is hidden, not an extension.
      {"/opt/x/.picker", "/opt/x/.picker.chm"},
      {"/opt/x.y/.picker.bin", "/opt/x.y/.picker.chm"},
      // No dot at all: the extension is appended; a trailing dot stays.
      {"/usr/bin/tintwell", "/usr/bin/tintwell.chm"},
      {"/opt/x/picker.", "/opt/x/picker.chm"},
      {"picker", "picker.chm"},
      {"picker.", "picker.chm"},
      {".", ".chm"},
  };
  for (const auto& c : cases) EXPECT_EQ(helpPathOf(c.program), c.help) << c.program;
}

TEST(MakeHelpPath, RefusesAPathThatDoesNotFit) {
  // "chm" and the NUL must fit after the dot.
  std::string folder(250, 'f');
  EXPECT_EQ(helpPathOf("C:\\" + folder + ".e"), "C:\\" + folder + ".chm");  // dot at 253
  std::string deep(252, 'f');
  EXPECT_EQ(helpPathOf("C:\\" + deep + ".exe"), "C:\\" + deep + ".chm");    // dot at 255, NUL at 259
  std::string deeper(253, 'f');
  EXPECT_EQ(helpPathOf("C:\\" + deeper + ".exe"), "(none)");                // dot at 256
  // Appending ".chm" to a long path without a dot.
  EXPECT_EQ(helpPathOf(std::string(255, 'p')), std::string(255, 'p') + ".chm");
  EXPECT_EQ(helpPathOf(std::string(256, 'p')), "(none)");
  // On Linux only the name's own dot counts, even where a folder's would fit.
  std::string name(251, 'n');
  EXPECT_EQ(helpPathOf("/a.b/" + name), "(none)");  // ".chm" from 256, its NUL at 260
  EXPECT_EQ(helpPathOf("/a.b/" + name.substr(1)), "/a.b/" + name.substr(1) + ".chm");
  // A length that fills the buffer is a path the module call cut short.
  EXPECT_EQ(helpPathOf(std::string(MAX_PATH, 'p')), "(none)");
}

}  // namespace
