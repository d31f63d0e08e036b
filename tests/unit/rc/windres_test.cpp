// windres is the Windows build's resource compiler: for every script, our
// compiler must produce the same resources, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "script.h"
#include "template_reader.h"

namespace {

using namespace rctest;
namespace fs = std::filesystem;

class SameBytesAsWindres : public testing::TestWithParam<const char*> {};

TEST_P(SameBytesAsWindres, ForEveryResource) {
  if (std::string(TW_WINDRES).empty()) GTEST_SKIP() << "windres is not installed";
  std::string script = std::string(TW_SOURCE_DIR) + "/" + GetParam();
  fs::path out = fs::path(TW_BINARY_DIR) / "tests/unit/rc" / (fs::path(script).stem().string() + ".windres.res");
  fs::create_directories(out.parent_path());
  fs::remove(out);
  std::string command = std::string("'") + TW_WINDRES + "' -O res '" + script + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "windres rejected " << GetParam();

  Bytes theirsFile = readFile(out.string());
  Bytes oursFile = tw::rc::writeRes(tw::rc::compileFile(script));
  ResMap theirs = parseRes(theirsFile), ours = parseRes(oursFile);
  for (const auto& [key, bytes] : theirs) {
    SCOPED_TRACE("type " + std::to_string(key.first) + ", resource " + std::to_string(key.second));
    auto it = ours.find(key);
    ASSERT_NE(it, ours.end()) << "missing from ours";
    EXPECT_EQ(it->second, bytes);
  }
  for (const auto& [key, bytes] : ours)
    EXPECT_TRUE(theirs.count(key)) << "type " << key.first << ", resource " << key.second << " only in ours";
  // Headers, order and padding as well.
  EXPECT_EQ(oursFile, theirsFile);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SameBytesAsWindres,
                         testing::Values("resources/tintwell.rc", "tests/unit/rc/fixtures/coverage.rc"));

}  // namespace
