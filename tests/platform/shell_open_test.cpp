// The opener passes its target as one argument to xdg-open and refuses foreign schemes.
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "scratch_folder.h"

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
    // A stand-in opener that records how many arguments it got and what they were.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out() << ".tmp'\nmv '" << out()
                          << ".tmp' '" << out() << "'\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (bin_.str() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  std::string out() const { return bin_.str() + "args.txt"; }

  std::string WaitForOutput() {
    for (int i = 0; i < 200 && !std::filesystem::exists(out()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
