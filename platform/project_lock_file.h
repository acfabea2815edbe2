#pragma once
// The lock of a project file: a small file beside the project naming who holds it (user, computer,
// process), so every copy of the program that reaches the project meets it, whatever its session,
// temporary folder or home. The holder keeps an flock on it for as long as it lives, so a lock
// whose process has gone is known stale at once on the same computer; a lock written on another
// computer cannot be tested from here and is broken only when the author says so.
//
// The project's folder may be shared and writable by others, so whatever has the lock file's name
// is reached without following a link and without waiting (a pipe would wait for a writer), and
// only a regular file of this user with one name counts as a lock: anything else is left alone
// and reported, never written, so a planted name neither hangs the program nor lets it overwrite
// another file or open the project unlocked.

#include <optional>
#include <string>

namespace zv {

// Who holds a project lock, as written into its file.
struct LockHolder {
  std::string user;
  std::string host;
  long pid = 0;
  // The process's start time in clock ticks since boot, so a process id used again is not
  // mistaken for the holder.
  unsigned long long started = 0;

  // The running process.
  static LockHolder Self();
  bool operator==(const LockHolder&) const = default;
};

class ProjectLockFile {
 public:
  enum class Outcome {
    Taken,          // the lock is ours
    Held,           // a live process holds it
    OtherComputer,  // written on another computer: whether its holder lives cannot be told from here
    Unavailable,    // no lock file can be made beside the project (a read-only folder)
    NotALock,       // something else has the lock file's name: a link, a folder, a pipe, a file
                    // with more than one name or another user's file that no live process locks
  };

  ProjectLockFile(ProjectLockFile&& other) noexcept;
  ProjectLockFile& operator=(ProjectLockFile&& other) noexcept;
  ProjectLockFile(const ProjectLockFile&) = delete;
  ProjectLockFile& operator=(const ProjectLockFile&) = delete;
  // Removes the lock file and lets go of it.
  ~ProjectLockFile();

  // Takes the lock held through the file `lock_path`. A lock of a process gone from this
  // computer is taken over; one of another computer only with `break_other_computer`. A holder of
  // this computer lives while its process id names a process started when the lock says (a lock
  // that gives no start time: while the id names any process). Apart from Taken, `lock` stays
  // empty and `holder` names who holds it (as far as its file tells).
  static Outcome Take(const std::string& lock_path, bool break_other_computer, std::optional<ProjectLockFile>& lock,
                      LockHolder& holder);

  const std::string& Path() const { return path_; }

 private:
  ProjectLockFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Drop();

  int fd_ = -1;
  std::string path_;
};

}  // namespace zv
