#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "temp_folder.h"
#include "winapi.h"

namespace {

// Every name a search finds, with a "/" after folders.
std::set<std::string> findAll(const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(std::string(data.cFileName) + (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "/" : ""));
  } while (FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return names;
}

TEST(FindFiles, AQuestionMarkTakesOneCharacterOfAnyLength) {
  TempFolder dir;
  for (const char* name : {"\xC3\xBC.bmp", "\xE6\xBC\xA2.bmp", "\xF0\x9F\x98\x80.bmp", "ab.bmp", "\xFC.bmp",
                           "\xC3\xBC\xC3\xBC.bmp"})
    dir.write(name, "");
  using Names = std::set<std::string>;
  // One character each: ü, 漢, 😀 and a Latin-1 byte that is no UTF-8.
  EXPECT_EQ(findAll(dir / "?.bmp"),
            (Names{"\xC3\xBC.bmp", "\xE6\xBC\xA2.bmp", "\xF0\x9F\x98\x80.bmp", "\xFC.bmp"}));
  EXPECT_EQ(findAll(dir / "??.bmp"), (Names{"ab.bmp", "\xC3\xBC\xC3\xBC.bmp"}));
  EXPECT_EQ(findAll(dir / "*?\xC3\xBC.bmp"), (Names{"\xC3\xBC\xC3\xBC.bmp"}));
}

TEST(FindFiles, PatternsMatchWithoutRegardToCase) {
  TempFolder dir;
  dir.write("a.bmp", "12345");
  dir.write("B.BMP", "");
  dir.write("c.txt", "");
  dir.write("noext", "");
  mkdir((dir / "sub.bmp").c_str(), 0755);
  using Names = std::set<std::string>;
  EXPECT_EQ(findAll(dir / "*.bmp"), (Names{"a.bmp", "B.BMP", "sub.bmp/"}));
  EXPECT_EQ(findAll(dir / "*"), (Names{"./", "../", "a.bmp", "B.BMP", "c.txt", "noext", "sub.bmp/"}));
  EXPECT_EQ(findAll(dir / "*.*"), findAll(dir / "*"));
  EXPECT_EQ(findAll(dir / "?.TXT"), (Names{"c.txt"}));
  EXPECT_EQ(findAll(dir / "A.BMP"), (Names{"a.bmp"}));

  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((dir / "a.bmp").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(h);
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FindFiles, NothingFound) {
  TempFolder dir;
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((dir / "*.bmp").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((dir / "missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Folders, CurrentFolderAndFullPaths) {
  TempFolder dir;
  ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
  ASSERT_GT(n, 0u);
  // Through any link in the temporary folder's own path, the same folder.
  std::string cwd(buf, n);
  struct stat a, b;
  ASSERT_EQ(stat(cwd.c_str(), &a), 0);
  ASSERT_EQ(stat(dir.path().c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  // Too small: the size needed, terminator included, and nothing written.
  char tiny[2] = {'?', '?'};
  EXPECT_EQ(GetCurrentDirectoryA(2, tiny), n + 1);
  EXPECT_EQ(tiny[0], '?');

  struct Case {
    std::string in, out, filePart;
  } cases[] = {
      {"pick.bmp", cwd + "/pick.bmp", "pick.bmp"},
      {"sub/../x/./pick.bmp", cwd + "/x/pick.bmp", "pick.bmp"},
      {"/a/b/../../c", "/c", "c"},
      {"/../..", "/", ""},
      {"/a/b/", "/a/b/", ""},
  };
  for (const Case& c : cases) {
    char* part = nullptr;
    DWORD len = GetFullPathNameA(c.in.c_str(), MAX_PATH, buf, &part);
    EXPECT_EQ(std::string(buf, len), c.out) << c.in;
    EXPECT_EQ(part ? std::string(part) : std::string(), c.filePart) << c.in;
  }
  EXPECT_EQ(GetFullPathNameA("/abc", 4, buf, nullptr), 5u);

  EXPECT_FALSE(SetCurrentDirectoryA((dir / "missing").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::string file = dir.write("file", "");
  EXPECT_FALSE(SetCurrentDirectoryA(file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  chdir("/");
}

}  // namespace
