// What the compiler refuses: each error names the file and line and says
// what was expected, and the tool writes no output then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "script.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own: the cases run as parallel processes, and one
// rewriting a fixture while another reads it made cases fail at random.
fs::path scratch() {
  fs::path dir = fs::path(TW_BINARY_DIR) / "tests/unit/rc/errors" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  std::ofstream(dir / "ids.h") << "#define IDM_ONE 1\n#define BAD_NAME 70000\n";
  std::ofstream(dir / "short.ico", std::ios::binary) << std::string("\0\0\1\0\1\0", 6);
  return dir;
}

struct Case {
  const char* what;
  const char* script;
  int line;
  const char* message;
};

const Case kCases[] = {
    {"unknown resource type", "#include <windows.h>\n\n1 VERSIONINFO\n", 3, "unsupported resource type 'VERSIONINFO'"},
    {"undefined resource name", "#include \"ids.h\"\nIDM_TWO MENU\nBEGIN\nEND\n", 2, "unknown name 'IDM_TWO'"},
    {"number out of range", "#include \"ids.h\"\nBAD_NAME MENU\n", 2, "from 1 to 65535"},
    {"missing comma in a menu item", "1 MENU\nBEGIN\n POPUP \"&A\"\n BEGIN\n  MENUITEM \"x\" 5\n END\nEND\n", 5,
     "expected ','"},
    {"menu item options", "1 MENU\nBEGIN\n POPUP \"&A\"\n BEGIN\n  MENUITEM \"x\", 5, GRAYED\n END\nEND\n", 5,
     "options"},
    {"menu cut off", "1 MENU\nBEGIN\n POPUP \"&A\"\n BEGIN\n  MENUITEM \"x\", 5\n", 5, "got the end of the file"},
    {"unterminated string", "STRINGTABLE\nBEGIN\n 1 \"abc\nEND\n", 3, "closing quote"},
    {"unknown escape", "STRINGTABLE\nBEGIN\n 1 \"a\\qb\"\nEND\n", 3, "unknown escape"},
    {"ambiguous hex escape", "STRINGTABLE\nBEGIN\n 1 \"\\x414\"\nEND\n", 3, "ambiguous"},
    {"non-ASCII text", "STRINGTABLE\nBEGIN\n 1 \"caf\xe9\"\nEND\n", 3, "only ASCII"},
    {"string defined twice", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 4, "defined twice"},
    {"SHIFT on a character key", "1 ACCELERATORS\nBEGIN\n \"a\", 1, ASCII, SHIFT\nEND\n", 3, "VIRTKEY"},
    {"caret key", "1 ACCELERATORS\nBEGIN\n \"^C\", 1\nEND\n", 3, "read differently"},
    {"lower-case virtual key", "1 ACCELERATORS\nBEGIN\n \"x\", 1, VIRTKEY\nEND\n", 3, "upper-case"},
    {"unknown accelerator option", "1 ACCELERATORS\nBEGIN\n \"a\", 1, ALT, WIN\nEND\n", 3,
     "expected ASCII, VIRTKEY"},
    {"style constant without windows.h", "1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP\nBEGIN\nEND\n", 2,
     "unknown name 'WS_POPUP'"},
    {"unknown style constant", "#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_FANCY\nBEGIN\nEND\n",
     3, "unknown name 'WS_FANCY'"},
    {"unsupported control", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n PUSHBUTTON \"x\", 1, 0, 0, 1, 1\nEND\n", 3,
     "expected LTEXT, DEFPUSHBUTTON, ICON, CONTROL or END"},
    {"ICON control with a size", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n ICON 1, 2, 3, 4, 20, 20\nEND\n", 3,
     "CONTROL"},
    {"DS_SETFONT without FONT", "#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n", 2,
     "no FONT"},
    {"coordinate too large", "1 DIALOGEX 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "16 bits"},
    {"missing image", "\n1 ICON \"nothere.ico\"\n", 2, "cannot find the image file"},
    {"truncated icon file", "1 ICON \"short.ico\"\n", 1, "directory is cut off"},
    {"missing include", "#include \"nothere.h\"\n", 1, "cannot find the included file"},
    {"unknown system header", "#include <commctrl.h>\n", 1, "unknown system header"},
    {"#if", "#if 1\n#endif\n", 1, "not supported"},
    {"unclosed #ifdef", "#ifdef X\n1 MENU\n", 3, "expected #endif"},
    {"macro with parameters", "#define F(x) x\n", 1, "parameters"},
    {"string in raw data", "1 14\nBEGIN\n 0, \"abc\"\nEND\n", 3, "a number of the raw data"},
    {"raw WORD too large", "1 300\nBEGIN\n 1,\n 65536\nEND\n", 4, "L suffix"},
    {"raw data type 0", "1 0 BEGIN 1 END\n", 1, "type number must be from 1"},
    {"resource defined twice", "1 MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\n1 MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\n", 5,
     "defined twice"},
};

TEST(CompilerErrors, NameTheLineAndWhatWasExpected) {
  fs::path dir = scratch();
  std::string path = (dir / "test.rc").string();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    try {
      tw::rc::compileText(path, c.script);
      ADD_FAILURE() << "compiled without an error";
    } catch (const tw::rc::CompileError& e) {
      EXPECT_EQ(e.where().line, c.line) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(e.where().file + ":" + std::to_string(c.line) + ": ", 0), 0u);
    }
  }
}

TEST(CompilerErrors, AnErrorInAnIncludedFileNamesThatFile) {
  fs::path dir = scratch();
  std::ofstream(dir / "broken.h") << "#define A 1\n#bogus\n";
  try {
    tw::rc::compileText((dir / "test.rc").string(), "#include \"broken.h\"\n");
    FAIL() << "compiled without an error";
  } catch (const tw::rc::CompileError& e) {
    EXPECT_EQ(fs::path(e.where().file).filename(), "broken.h");
    EXPECT_EQ(e.where().line, 2);
  }
}

TEST(CompilerErrors, TheToolFailsAndWritesNothing) {
  fs::path dir = scratch();
  fs::path script = dir / "tool.rc", out = dir / "tool.cpp", log = dir / "tool.log";
  std::ofstream(script) << "1 MENU\nBEGIN\n MENUITEM \"a\" 1\nEND\n";
  fs::remove(out);
  std::string command = std::string("'") + TW_RC_TOOL + "' '" + script.string() + "' -o '" + out.string() +
                        "' 2> '" + log.string() + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_FALSE(fs::exists(out));
  std::ifstream in(log);
  std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("tool.rc:3: expected ','"), std::string::npos) << message;
}

}  // namespace

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string chainedDefines(int n) {
  std::string s = "#define A0 1\n";
  for (int i = 1; i <= n; ++i) s += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "\n";
  return s + "A" + std::to_string(n) + " MENU\n";
}

// Each level doubles the tokens before: 2^40 of them at the end.
std::string doublingDefines(const char* first) {
  std::string s = std::string("#define D0 ") + first + "\n";
  for (int i = 1; i <= 40; ++i)
    s += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + "\n";
  return s + "D40\n";
}

struct HostileCase {
  const char* what;
  std::string script;
  int line;
  const char* message;
};

// Scripts that once crashed the tool or ran it out of memory: each must end
// in one "file:line: message" and exit code 1 like any other error.
TEST(CompilerErrors, HostileScriptsEndInOneErrorLine) {
  fs::path dir = scratch();
  fs::create_directories(dir / "folder.ico");
  fs::create_directories(dir / "folder.h");
  fs::remove(dir / "fifo.h");
  ASSERT_EQ(mkfifo((dir / "fifo.h").c_str(), 0600), 0);
  const int deep = 100000;
  const HostileCase cases[] = {
      {"image named by empty quotes", "1 ICON \"\"\n", 1, "file name"},
      {"image that is a folder", "\n1 ICON \"folder.ico\"\n", 2, "names a folder"},
      {"include of empty quotes", "#include \"\"\n", 1, "file name"},
      {"include of a folder", "\n\n#include \"folder.h\"\n", 3, "names a folder"},
      {"include of a FIFO nobody writes", "#include \"fifo.h\"\n", 1, "not a regular file"},
      {"include of an endless device", "#include \"/dev/zero\"\n", 1, "not a regular file"},
      {"image from an endless device", "1 BITMAP \"/dev/zero\"\n", 1, "not a regular file"},
      {"image name with a line break", "1 ICON \"a\\nb\"\n", 1, "\"a\\x0Ab\""},
      {"escaped line break", "STRINGTABLE\nBEGIN\n 1 \"a\\\nb\"\nEND\n", 3, "closing quote"},
      {"control character after a backslash", "STRINGTABLE\nBEGIN\n 1 \"a\\\x01\"\nEND\n", 3, "\\x01"},
      {"50000 chained #defines", chainedDefines(50000), 50002, "nested deeper"},
      {"doubling macros", doublingDefines("x"), 42, "more than 500000 tokens"},
      {"doubling empty macros", doublingDefines(""), 42, "more than 500000 tokens"},
      {"100000 nested popups",
       "1 MENU\nBEGIN\n" + repeat("POPUP \"p\"\nBEGIN\n", deep) + repeat("END\n", deep) + "END\n", 131, "nested deeper"},
      {"100000 nested parentheses", "1 DIALOGEX " + repeat("(", deep) + "0" + repeat(")", deep) + ", 0, 1, 1\n", 1,
       "nested deeper"},
      {"100000 unary minus signs", "1 DIALOGEX " + repeat("-", deep) + "0, 0, 1, 1\n", 1, "nested deeper"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path script = dir / "hostile.rc", out = dir / "hostile.cpp", log = dir / "hostile.log";
    std::ofstream(script, std::ios::binary) << c.script;
    fs::remove(out);
    std::string command = std::string("'") + TW_RC_TOOL + "' '" + script.string() + "' -o '" + out.string() +
                          "' 2> '" + log.string() + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_FALSE(fs::exists(out));
    std::ifstream in(log);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string prefix = script.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}

TEST(CompilerErrors, AScriptThatIsAFolderIsAnError) {
  fs::path dir = scratch();
  fs::create_directories(dir / "folder.rc");
  try {
    tw::rc::compileFile((dir / "folder.rc").string());
    FAIL() << "compiled without an error";
  } catch (const tw::rc::CompileError& e) {
    EXPECT_NE(e.message().find("names a folder"), std::string::npos) << e.what();
  }
}

}  // namespace
