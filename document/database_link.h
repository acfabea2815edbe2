#pragma once
// What the quiz asks of the results database that the Reports page keeps open on "storage.abs":
// the newest revision number for the quiz XML, and the release of the file around the project
// save's zip step. The results library implements it; tests use a fake.

namespace zv {

class DatabaseLink {
 public:
  virtual ~DatabaseLink() = default;

  // The highest stored revision number, 0 when there is none.
  virtual int GetLastRevision() = 0;
  // Closes the database so its file can be archived complete; ResumeDatabase reconnects.
  virtual void SuspendDatabase() = 0;
  virtual void ResumeDatabase() = 0;
};

}  // namespace zv
