#pragma once
// A results database stand-in that counts how the project save releases and reconnects it.

#include <optional>
#include <string>
#include <vector>

#include "document/model/database_link.h"

namespace zv_test {

class FakeDatabaseLink : public zv::DatabaseLink {
 public:
  int last_revision = 0;
  // What CheckedRevision answers: none stands for a database not open.
  std::optional<int> checked_revision;
  bool suspended = false;
  std::vector<std::string> calls;

  int GetLastRevision() override { return last_revision; }
  std::optional<int> CheckedRevision() override { return checked_revision; }
  void SuspendDatabase() override {
    calls.push_back("Suspend");
    suspended = true;
  }
  void ResumeDatabase() override {
    calls.push_back("Resume");
    suspended = false;
  }
};

}  // namespace zv_test
