#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "kernel/kernel_testing.h"
#include "kernel/process.h"
#include "temp_folder.h"
#include "winapi.h"

namespace {

HANDLE open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(CreateFile, FailuresReportTheErrorWindowsGives) {
  TempFolder dir;
  std::string file = dir.write("file", "x");
  std::string readOnly = dir.write("readonly", "keep");
  chmod(readOnly.c_str(), 0444);
  struct Case {
    const char* what;
    std::string path;
    DWORD access, disposition, error;
  } cases[] = {
      {"missing file", dir / "missing", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"missing folder", dir / "nowhere/file", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"path through a file", file + "/x", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      // Refused even to root, as the read-only attribute is on Windows.
      {"read-only file", readOnly, GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"read-only file kept", readOnly, GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"a folder", dir.path(), GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"new over existing", file, GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {"bad disposition", file, GENERIC_WRITE, 9, ERROR_INVALID_PARAMETER},
      {"empty path", "", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(open(c.path, c.access, 0, c.disposition), INVALID_HANDLE_VALUE) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(readAll(readOnly), "keep");
}

TEST(CreateFile, FolderWithoutWritePermissionIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempFolder dir;
  std::string locked = dir / "locked";
  mkdir(locked.c_str(), 0555);
  EXPECT_EQ(open(locked + "/new.bmp", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(CreateFile, DispositionsOnExistingAndNewFiles) {
  TempFolder dir;
  std::string path = dir.write("f", "old contents");

  // OPEN_ALWAYS keeps the data and says the file was there.
  HANDLE h = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  char buf[32] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "old contents");
  EXPECT_TRUE(CloseHandle(h));

  // CREATE_ALWAYS truncates, succeeds, and says so too.
  h = open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 0u);
  EXPECT_EQ(high, 0u);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "new", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(readAll(path), "new");

  // A new file: no "already exists".
  SetLastError(12345);
  h = open(dir / "fresh", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(h));

  // Made read-only: this handle writes, later writers are refused.
  std::string sealed = dir / "sealed";
  h = CreateFileA(sealed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteFile(h, "s", 1, &written, nullptr));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(GetFileAttributesA(sealed.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(open(sealed, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);

  // TRUNCATE_EXISTING needs the file.
  EXPECT_EQ(open(dir / "absent", GENERIC_WRITE, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(CreateFile, ShareModesBetweenOpeners) {
  TempFolder dir;
  std::string path = dir.write("shared", "data");
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},          // the first shares no writing
      {W, SR | SW, R, SR, false},          // the second would forbid the first's writing
      {W, SR | SW, W, SR | SW, true},
      {R, 0, R, SR | SW, false},           // exclusive
      {W, SR, R, SR | SW, true},
      {0, 0, W, 0, true},                  // an open without access holds nothing back
  };
  for (const Case& c : cases) {
    HANDLE first = open(path, c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = open(path, c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second)
        << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (second != INVALID_HANDLE_VALUE)
      CloseHandle(second);
    else
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(first);
  }
}

TEST(CreateFile, RefusedCreateAlwaysLeavesTheHoldersData) {
  TempFolder dir;
  std::string path = dir.write("held", "precious");
  HANDLE holder = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(readAll(path), "precious");
  CloseHandle(holder);
}

TEST(CreateFile, ExclusiveHolderInAnotherProcess) {
  TempFolder dir;
  std::string path = dir.write("held", "theirs");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE h = open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
    char ok = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    (void)!read(release[0], &ok, 1);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  EXPECT_EQ(open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  (void)!write(release[1], &ok, 1);
  int status = 0;
  waitpid(child, &status, 0);
  // Once the holder is gone, the file is free again.
  HANDLE h = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(WriteFile, FileSizeLimitIsADiskFull) {
  TempFolder dir;
  std::string path = dir / "big";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tw::kernel::setUpProcess();  // as the layer's main does
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE h = open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    char data[150] = {};
    DWORD written = 0;
    BOOL ok = WriteFile(h, data, sizeof data, &written, nullptr);
    DWORD error = GetLastError();
    CloseHandle(h);
    _exit(!ok && written == 100 && error == ERROR_DISK_FULL ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed, not refused";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 100u);
}

TEST(WriteFile, InjectedFaultWritesWhatFitsThenFails) {
  TempFolder dir;
  std::string path = dir / "f";
  HANDLE h = open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  tw::kernel::failWritesAfter(10);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abcd", 4, &written, nullptr));
  EXPECT_FALSE(WriteFile(h, "efghijklmn", 10, &written, nullptr));
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_FALSE(WriteFile(h, "o", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  tw::kernel::clearWriteFault();
  EXPECT_TRUE(WriteFile(h, "!", 1, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(readAll(path), "abcdefghij!");
}

TEST(FileHandles, BadHandlesFailCleanly) {
  TempFolder dir;
  HANDLE h = open(dir / "f", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[4];
  DWORD n = 99;
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(h));

  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  int local = 0;
  for (HANDLE bad : {h, INVALID_HANDLE_VALUE, HANDLE{}, HANDLE(memory), HANDLE(&local)}) {
    SetLastError(0);
    EXPECT_FALSE(WriteFile(bad, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FlushFileBuffers(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  GlobalFree(memory);
}

// A writer's flush forces its data out; a reader has nothing to flush and
// is refused, as Win32 asks for write access.
TEST(FlushFileBuffers, NeedsAWriterAndKeepsTheData) {
  TempFolder dir;
  std::string path = dir / "f";
  HANDLE w = open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, "data", 4, &n, nullptr));
  EXPECT_TRUE(FlushFileBuffers(w));
  HANDLE r = open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(FlushFileBuffers(r));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(r));
  EXPECT_TRUE(CloseHandle(w));
  EXPECT_EQ(readAll(path), "data");
}

// Injected late write errors: the flush fails and keeps the handle; the
// close fails and has closed it all the same.
TEST(FlushFileBuffers, InjectedFaultsReportTheirErrorAndTheCloseStillCloses) {
  TempFolder dir;
  HANDLE h = open(dir / "f", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  tw::kernel::failFlushWith(ERROR_WRITE_FAULT);
  tw::kernel::failCloseWith(ERROR_DISK_FULL);
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "x", 1, &n, nullptr)) << "a failed flush leaves the handle open";
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  tw::kernel::clearWriteFault();
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The file itself is no longer held: it can be opened without sharing.
  HANDLE again = open(dir / "f", GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST(MoveFileEx, ReplacesOnlyWhenAsked) {
  TempFolder dir;
  std::string from = dir.write("from", "new"), to = dir.write("to", "old");
  EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(readAll(to), "old");
  EXPECT_EQ(readAll(from), "new");

  EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(readAll(to), "new");
  EXPECT_FALSE(std::filesystem::exists(from));

  EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // A read-only target is not replaced.
  std::string other = dir.write("other", "x");
  chmod(to.c_str(), 0444);
  EXPECT_FALSE(MoveFileExA(other.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readAll(to), "new");
}

TEST(DeleteFile, Errors) {
  TempFolder dir;
  EXPECT_FALSE(DeleteFileA((dir / "missing").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA((dir / "no/such").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(dir.path().c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Open without FILE_SHARE_DELETE in this process: not deleted until closed.
  std::string path = dir.write("open", "x");
  HANDLE h = open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(GetTempFileName, MakesAUniqueFileInTheFolder) {
  TempFolder dir;
  char first[MAX_PATH], second[MAX_PATH];
  UINT a = GetTempFileNameA(dir.path().c_str(), "twxyz", 0, first);
  UINT b = GetTempFileNameA(dir.path().c_str(), "twxyz", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::string(first), std::string(second));
  for (const char* name : {first, second}) {
    std::filesystem::path p(name);
    EXPECT_EQ(p.parent_path().string(), dir.path());
    EXPECT_EQ(p.filename().string().substr(0, 3), "twx");  // three characters of the prefix
    EXPECT_EQ(p.extension().string(), ".tmp");
    EXPECT_TRUE(std::filesystem::is_regular_file(p));
  }
  // A number given builds the name only.
  char named[MAX_PATH];
  EXPECT_EQ(GetTempFileNameA(dir.path().c_str(), "tw", 0x1A2B, named), 0x1A2Bu);
  EXPECT_EQ(std::string(named), dir / "tw1A2B.tmp");
  EXPECT_FALSE(std::filesystem::exists(named));

  EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "tw", 0, named), 0u);
}

TEST(FileAttributes, KindsAndReadOnly) {
  TempFolder dir;
  std::string file = dir.write("f", "x"), readOnly = dir.write("r", "x");
  chmod(readOnly.c_str(), 0444);
  EXPECT_EQ(GetFileAttributesA(dir.path().c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), 0u);
  EXPECT_TRUE(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA((dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA((dir / "no/such").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
