#pragma once
// What the quiz asks of the results database that the Reports page keeps open on "storage.abs":
// the newest revision number for the quiz XML, and the release of the file around the project
// save's zip step. The results library implements it; tests use a fake.

#include <optional>

namespace zv {

// Where the working folder's "storage.abs" came from, which decides how closely it is checked.
enum class DatabaseOrigin {
  Loose,    // not from the project file: made in this session, or the quiz has no project file yet
  OwnSave,  // unpacked whole from an entry this program's save wrote from a database it had checked
  Other,    // unpacked whole from an entry another program (or an older version) wrote
  Damaged,  // the entry could not be unpacked whole; the project file keeps it as it is
};

class DatabaseLink {
 public:
  virtual ~DatabaseLink() = default;

  // The highest stored revision number, 0 when there is none.
  virtual int GetLastRevision() = 0;
  // The highest stored revision when the database is open and passed its checks; none while it is
  // not open (not needed yet, or unreadable). Never opens it.
  virtual std::optional<int> CheckedRevision() = 0;
  // Closes the database so its file can be archived complete; ResumeDatabase reconnects.
  virtual void SuspendDatabase() = 0;
  virtual void ResumeDatabase() = 0;
};

}  // namespace zv
