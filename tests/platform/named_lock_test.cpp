// Locks between real processes: the instance lock tells exactly one first instance, also when
// several start at once, and a project lock file is held by one process only, whatever its session.
#include "platform/named_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/project_lock_file.h"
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
  constexpr int kInstances = 6;
  int go[2], started[2], end[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(end), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kInstances; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      ::close(started[0]);
      ::close(end[1]);
      char c;
      if (::read(go[0], &c, 1) < 0) ::_exit(9);
      bool first = false;
      zv::NamedLock lock = zv::NamedLock::AcquireInstance(Instance(), first, [&] {
        // A clean-up that takes a while, so that the others are surely waiting while it runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(marker) << "x";
      });
      // Every later instance must pass only after the first one's clean-up has finished.
      const bool cleaned = std::filesystem::exists(marker);
      // Each instance keeps what it got until every one of them has started: the first one's hold then spans
      // the others' start, however slowly they come.
      if (::write(started[1], "s", 1) != 1) ::_exit(9);
      if (::read(end[0], &c, 1) < 0) ::_exit(9);
      ::_exit(!cleaned ? 8 : first ? 1 : 0);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(started[1]);
  ::close(end[0]);
  ::close(go[1]);  // end of file wakes every child at once
  char c;
  for (int i = 0; i < kInstances; ++i) ASSERT_EQ(::read(started[0], &c, 1), 1) << "an instance never started";
  ::close(started[0]);
  ::close(end[1]);  // end of file lets them all go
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

// A copy of the program started elsewhere: its own temporary, runtime and home folders.
void BecomeOtherSession(const std::string& base) {
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", "HOME"}) {
    const std::string folder = base + name;
    std::filesystem::create_directories(folder);
    ::setenv(name, folder.c_str(), 1);
  }
}

TEST_F(NamedLockTest, ProjectLockIsHeldByOneProcessOnly) {
  using Outcome = zv::ProjectLockFile::Outcome;
  const std::string lock_path = runtime_.str() + ".~lock.a.pzv#";
  const zv::LockHolder self = zv::LockHolder::Self();
  // 1: the other copy was refused and told who holds the project.
  auto other_copy_is_refused = [&] {
    BecomeOtherSession(runtime_.str() + "other/");
    std::optional<zv::ProjectLockFile> lock;
    zv::LockHolder holder;
    const Outcome outcome = zv::ProjectLockFile::Take(lock_path, false, lock, holder);
    return outcome == Outcome::Held && !lock && holder == self ? 1 : 0;
  };
  auto other_copy_takes = [&](const std::string& path) {
    BecomeOtherSession(runtime_.str() + "other/");
    std::optional<zv::ProjectLockFile> lock;
    zv::LockHolder holder;
    return zv::ProjectLockFile::Take(path, false, lock, holder) == Outcome::Taken ? 1 : 0;
  };
  {
    std::optional<zv::ProjectLockFile> lock;
    zv::LockHolder holder;
    ASSERT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::Taken);
    EXPECT_EQ(InChild(other_copy_is_refused), 1);
    // A second lock in this very process is refused as well.
    std::optional<zv::ProjectLockFile> again;
    EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, again, holder), Outcome::Held);
    // Another project is independent.
    EXPECT_EQ(InChild([&] { return other_copy_takes(runtime_.str() + ".~lock.b.pzv#"); }), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(lock_path)) << "a released lock leaves no file behind";
  EXPECT_EQ(InChild([&] { return other_copy_takes(lock_path); }), 1);
}

TEST_F(NamedLockTest, StaleProjectLockIsTakenOverAndOneOfAnotherComputerOnlyWhenBroken) {
  using Outcome = zv::ProjectLockFile::Outcome;
  const std::string lock_path = runtime_.str() + ".~lock.a.pzv#";
  // A copy that ended without letting go (killed): its lock file stays behind, naming it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    BecomeOtherSession(runtime_.str() + "other/");
    std::optional<zv::ProjectLockFile> lock;
    zv::LockHolder holder;
    if (zv::ProjectLockFile::Take(lock_path, false, lock, holder) != Outcome::Taken) ::_exit(1);
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(std::filesystem::exists(lock_path));
  zv::LockHolder holder;
  {
    std::optional<zv::ProjectLockFile> lock;
    EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::Taken);
  }

  // Written on another computer: refused with its holder named, taken only when broken.
  std::ofstream(lock_path) << "user=ann\nhost=far-away\npid=" << ::getpid() << "\nstarted=1\n";
  std::optional<zv::ProjectLockFile> lock;
  EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::OtherComputer);
  EXPECT_FALSE(lock);
  EXPECT_EQ(holder.user, "ann");
  EXPECT_EQ(holder.host, "far-away");
  EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, true, lock, holder), Outcome::Taken);
  ASSERT_TRUE(lock);
  EXPECT_EQ(InChild([&] {
              std::optional<zv::ProjectLockFile> other;
              zv::LockHolder who;
              return zv::ProjectLockFile::Take(lock_path, true, other, who) == Outcome::Held ? 1 : 0;
            }),
            1);
}

// On a file system without flock, the holder a lock file names decides alone: a live process of this computer
// holds it (also one of another session or user name), while a lock of a process gone, or of a process id now used
// by a process started at another time, is taken over.
TEST_F(NamedLockTest, WithoutAnFlockTheNamedProcessDecides) {
  using Outcome = zv::ProjectLockFile::Outcome;
  const std::string lock_path = runtime_.str() + ".~lock.a.pzv#";
  // A copy of the program that wrote its name into the lock file and holds no flock on it, alive until told.
  int told[2], wrote[2];
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(wrote), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(told[1]);
    const zv::LockHolder me = zv::LockHolder::Self();
    std::ofstream(lock_path) << "user=ann\nhost=" << me.host << "\npid=" << me.pid << "\nstarted=" << me.started
                             << "\n";
    char c = 0;
    if (::write(wrote[1], "w", 1) != 1) ::_exit(1);
    while (::read(told[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(told[0]);
  ::close(wrote[1]);
  char c = 0;
  ASSERT_EQ(::read(wrote[0], &c, 1), 1) << "the other copy did not write its lock";
  zv::LockHolder holder;
  {
    std::optional<zv::ProjectLockFile> lock;
    EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::Held);
    EXPECT_FALSE(lock);
    EXPECT_EQ(holder.pid, pid);
    EXPECT_EQ(holder.user, "ann");
  }
  ::close(told[1]);  // the other copy ends
  int status = 0;
  ::waitpid(pid, &status, 0);
  {
    std::optional<zv::ProjectLockFile> lock;
    EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::Taken);
  }

  // A live process id, but the lock names another start: the id was used again.
  std::ofstream(lock_path) << "user=ann\nhost=" << zv::LockHolder::Self().host << "\npid=" << ::getppid()
                           << "\nstarted=1\n";
  std::optional<zv::ProjectLockFile> lock;
  EXPECT_EQ(zv::ProjectLockFile::Take(lock_path, false, lock, holder), Outcome::Taken);
}

}  // namespace
