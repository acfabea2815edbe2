// Named locks between real processes: the instance lock tells exactly one first instance, also
// when several start at once, and a project lock is held by one process only, whatever its session.
#include "platform/named_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "scratch_folder.h"

namespace {

class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    old_ = old ? old : "";
    had_old_ = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  // Runs `body` in a child process and returns its exit code.
  template <typename F>
  static int InChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The instance lock's file, in the folder it guards.
  std::string Instance() const { return runtime_.str() + "instance.lock"; }

  zv_test::ScratchFolder runtime_{"lock"};
  std::string old_;
  bool had_old_ = false;
};

TEST_F(NamedLockTest, SecondProcessIsNotFirstUntilTheFirstEnds) {
  auto child_is_first = [this] {
    bool first = true;
    zv::NamedLock lock = zv::NamedLock::AcquireInstance(Instance(), first);
    return first ? 1 : 0;
  };
  {
    bool first = false;
    int work_runs = 0;
    zv::NamedLock lock = zv::NamedLock::AcquireInstance(Instance(), first, [&] { ++work_runs; });
    EXPECT_TRUE(first);
    EXPECT_EQ(work_runs, 1);
    EXPECT_EQ(InChild(child_is_first), 0);
    EXPECT_EQ(InChild(child_is_first), 0);
  }
  EXPECT_EQ(InChild(child_is_first), 1);  // released when the holder went away
}

TEST_F(NamedLockTest, InstancesStartingTogetherGetExactlyOneFirst) {
  const std::string marker = runtime_.str() + "cleaned";
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 6; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) < 0) ::_exit(9);
      bool first = false;
      zv::NamedLock lock = zv::NamedLock::AcquireInstance(Instance(), first, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a slow clean-up
        std::ofstream(marker) << "x";
      });
      // Every later instance must pass only after the first one's clean-up has finished.
      const bool cleaned = std::filesystem::exists(marker);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // hold it while others start
      ::_exit(!cleaned ? 8 : first ? 1 : 0);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // end of file wakes every child at once
  int firsts = 0;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 8) << "an instance ran before the clean-up ended";
    ASSERT_NE(WEXITSTATUS(status), 9);
    firsts += WEXITSTATUS(status);
  }
  EXPECT_EQ(firsts, 1);
}

TEST_F(NamedLockTest, ProjectLockIsHeldByOneProcessOnly) {
  const std::string name = "PZV : |home|user|my quizzes|a.pzv";
  auto child_gets_it = [&] { return zv::NamedLock::TryExclusive(name).has_value() ? 1 : 0; };
  // A copy started from another session has a runtime folder of its own and must still meet the lock.
  zv_test::ScratchFolder other_runtime{"lock-other"};
  auto other_session_gets_it = [&] {
    ::setenv("XDG_RUNTIME_DIR", other_runtime.path().c_str(), 1);
    return zv::NamedLock::TryExclusive(name).has_value() ? 1 : 0;
  };
  {
    auto lock = zv::NamedLock::TryExclusive(name);
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(InChild(child_gets_it), 0);
    EXPECT_EQ(InChild(other_session_gets_it), 0);
    // Another project is independent.
    EXPECT_EQ(InChild([] { return zv::NamedLock::TryExclusive("PZV : |b.pzv").has_value() ? 1 : 0; }), 1);
  }
  EXPECT_EQ(InChild(child_gets_it), 1);
}

}  // namespace
