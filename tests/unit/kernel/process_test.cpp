#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel_testing.h"
#include "kernel/process.h"
#include "winapi.h"

namespace {

TEST(StartupInfo, ShowStateFromTheEnvironment) {
  struct Case {
    const char* value;  // null: unset
    DWORD flags;
    WORD show;
  } cases[] = {
      {nullptr, 0, 0}, {"7", STARTF_USESHOWWINDOW, 7}, {"2", STARTF_USESHOWWINDOW, 2},
      {"", 0, 0},      {"min", 0, 0},                  {"-1", 0, 0},
      {"70000", 0, 0},
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("TINTWELL_SHOWWINDOW", c.value, 1);
    else
      unsetenv("TINTWELL_SHOWWINDOW");
    STARTUPINFOA info;
    std::memset(&info, 0xCC, sizeof info);
    GetStartupInfoA(&info);
    EXPECT_EQ(info.cb, sizeof info);
    EXPECT_EQ(info.dwFlags, c.flags) << (c.value ? c.value : "unset");
    EXPECT_EQ(info.wShowWindow, c.show) << (c.value ? c.value : "unset");
    EXPECT_EQ(info.lpTitle, nullptr);
  }
  unsetenv("TINTWELL_SHOWWINDOW");
}

TEST(Module, HandleAndRealPath) {
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), self);
  char a[MAX_PATH], b[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, a, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(GetModuleFileNameA(self, b, MAX_PATH), n);
  EXPECT_STREQ(a, b);
  std::string path(a, n);
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "unit_kernel");
  EXPECT_EQ(access(a, X_OK), 0);

  EXPECT_EQ(GetModuleHandleA("shell32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // user32 is always there, by either name, and never unloaded.
  HMODULE user32 = GetModuleHandleA("USER32.DLL");
  ASSERT_NE(user32, nullptr);
  EXPECT_EQ(GetModuleHandleA("user32"), user32);
  EXPECT_TRUE(FreeLibrary(user32));
  EXPECT_EQ(GetModuleHandleA("user32.dll"), user32);
  EXPECT_EQ(GetProcAddress(user32, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  int local = 0;
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&local), a, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Module, PathIsCutToTheBufferLikeWin32) {
  tw::kernel::setModulePathForTest("/x/App.Data/picker");  // 18 characters
  struct Case {
    DWORD size, result;
    const char* text;
    DWORD error;
  } cases[] = {
      {260, 18, "/x/App.Data/picker", 0},
      {19, 18, "/x/App.Data/picker", 0},
      {18, 18, "/x/App.Data/picke", ERROR_INSUFFICIENT_BUFFER},
      {4, 4, "/x/", ERROR_INSUFFICIENT_BUFFER},
      {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.size + 1, '?');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf.data(), c.size), c.result) << c.size;
    EXPECT_STREQ(buf.data(), c.text) << c.size;
    EXPECT_EQ(buf[c.size], '?') << "wrote past the buffer of " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  tw::kernel::setModulePathForTest(nullptr);
  char buf[MAX_PATH];
  GetModuleFileNameA(nullptr, buf, MAX_PATH);
  EXPECT_NE(std::string(buf), "/x/App.Data/picker");
}

std::jmp_buf exitJump;

TEST(ExitProcess, RunsHooksLastFirstThenTheExitHandler) {
  std::vector<std::string> events;
  tw::kernel::onShutdown([&] { events.push_back("display"); });
  tw::kernel::onShutdown([&] { events.push_back("help"); });
  tw::kernel::setExitHandler([&](unsigned code) {
    events.push_back("exit " + std::to_string(code));
    std::longjmp(exitJump, 1);
  });
  if (setjmp(exitJump) == 0) ExitProcess(3);
  EXPECT_EQ(events, (std::vector<std::string>{"help", "display", "exit 3"}));

  // The hooks ran once; a second exit finds none.
  events.clear();
  if (setjmp(exitJump) == 0) ExitProcess(0);
  EXPECT_EQ(events, (std::vector<std::string>{"exit 0"}));
  tw::kernel::setExitHandler({});
}

TEST(ExitProcess, EndsTheProcessWithTheCode) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tw::kernel::onShutdown([&] { (void)!write(fds[1], "h", 1); });
    ExitProcess(42);
  }
  close(fds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  char c = 0;
  EXPECT_EQ(read(fds[0], &c, 1), 1);
  EXPECT_EQ(c, 'h');
}

}  // namespace
