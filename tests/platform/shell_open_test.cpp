// The opener passes its target as one argument to xdg-open and refuses foreign schemes.
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_folder.h"
#include "test_time.h"

namespace {

TEST(ShellOpen, OnlyWebSchemesAndPlainPaths) {
  const std::pair<const char*, bool> cases[] = {
      {"http://example.com/a?b=c", true},    {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true},  {"ftp://files.example.com/x", true},
      {"/home/user/My Quizzes/a.pzv", true}, {"relative/file.html", true},
      {"javascript:alert(1)", false},        {"file:///etc/passwd", false},
      {"smb://host/share", false},           {"", false},
  };
  for (auto [target, ok] : cases) EXPECT_EQ(zv::IsOpenableTarget(target), ok) << target;
}

class ShellOpenRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string script = bin_.str() + "xdg-open";
    // A stand-in opener that records how many arguments it got and what they were, and adds its first
    // argument to the list of every run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << runs() << "'\nprintf '%s\\n' \"$#\" \"$@\" > '"
                          << out() << ".tmp'\nmv '" << out() << ".tmp' '" << out() << "'\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (bin_.str() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  std::string out() const { return bin_.str() + "args.txt"; }
  std::string runs() const { return bin_.str() + "runs.txt"; }

  std::string WaitForOutput() {
    if (!zv_test::PollUntil([&] { return std::filesystem::exists(out()); }, 30000, "a run of the opener")) {
      ADD_FAILURE() << "the opener never ran";
    }
    std::ifstream in(out());
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(out());
    return ss.str();
  }

  zv_test::ScratchFolder bin_{"open"};
  std::string old_path_;
};

TEST_F(ShellOpenRun, TargetIsOneArgumentWithoutShell) {
  const std::string tricky = "/tmp/a b;touch " + bin_.str() + "pwned$(id).html";
  ASSERT_TRUE(zv::OpenWithShell(tricky));
  EXPECT_EQ(WaitForOutput(), "1\n" + tricky + "\n");
  for (const auto& entry : std::filesystem::directory_iterator(bin_.path())) {
    EXPECT_NE(entry.path().filename().string().rfind("pwned", 0), 0u) << "the target ran through a shell";
  }

  ASSERT_TRUE(zv::OpenWithShell("-rf"));  // never read as an option
  EXPECT_EQ(WaitForOutput(), "1\n./-rf\n");
}

TEST_F(ShellOpenRun, RefusedSchemeRunsNothing) {
  EXPECT_FALSE(zv::OpenWithShell("javascript:alert(1)"));
  // An accepted target opened after it: once its run is recorded, a run of the refused one, started
  // first, would be too.
  ASSERT_TRUE(zv::OpenWithShell("https://example.com/after"));
  EXPECT_EQ(WaitForOutput(), "1\nhttps://example.com/after\n");
  std::ifstream in(runs());
  std::stringstream ran;
  ran << in.rdbuf();
  EXPECT_EQ(ran.str(), "https://example.com/after\n");
}

}  // namespace
