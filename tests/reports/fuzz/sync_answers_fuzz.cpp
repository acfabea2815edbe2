// Any bytes as the results store's answers: NUL bytes separate them. The first is the "check" answer;
// each later one answers the request the synchronisation makes next ("get" for one session, "batch"
// for several, "check" again when the first named a time past the server's clock). The fetched results go into a real
// results database, as the Reports page stores them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "reports/reports_fakes.h"
#include "reports/results_database.h"
#include "reports/sync_controller.h"
#include "reports/sync_fakes.h"

namespace {

class ScriptedTransport : public zv::SyncTransport {
 public:
  void CheckQuiz(const std::string&, const std::string&, const std::string&, std::int64_t,
                 const zv::StorePosition&) override {
    next = "check";
  }
  void GetSession(const std::string&, const std::string&, const std::string& session, const std::string&) override {
    asked.push_back(session);
    next = "get";
  }
  void GetSessions(const std::string&, const std::string&, const std::vector<std::string>& sessions,
                   const std::string&) override {
    asked.insert(asked.end(), sessions.begin(), sessions.end());
    next = "batch";
  }
  void Cancel() override { next.clear(); }
  // Answers the outstanding request; false when there is none.
  bool Answer(const std::string& argument) {
    if (next.empty()) return false;
    const std::string command = next;
    next.clear();
    if (command == "check") checks.push_back(argument);
    Deliver(command, argument);
    return true;
  }
  void Fail() {
    if (next.empty()) return;
    next.clear();
    Deliver("failed", "");
  }
  std::string next;                 // the answer the outstanding request expects
  std::vector<std::string> asked;   // sessions asked for, in order
  std::vector<std::string> checks;  // the answers taken as "check" (a round may check again from the start)
};

struct Store {
  zv::TempFolder folder;
  zv::FakeQuiz quiz;
  zv::FakeHost host;
  zv::ResultsDatabase db{quiz, host};
  int runs = 0;
  Store() { db.OpenDatabase(folder.path()); }
  // A fresh database now and then, so the runs stay quick.
  void Renew() {
    if (++runs % 500 != 0) return;
    db.CloseDatabase();
    std::filesystem::remove(folder.path() / "storage.abs");
    db.OpenDatabase(folder.path());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Store store;
  store.Renew();
  if (!store.db.Connected()) std::abort();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> answers;
  while (!rest.empty() && answers.size() < 64) {
    const std::size_t end = rest.find('\0');
    answers.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  ScriptedTransport transport;
  zv::RecordingSyncTarget target;
  target.db = &store.db;
  zv::SyncController sync(transport, target);
  sync.Check();
  for (const std::string& answer : answers) {
    if (!transport.Answer(answer)) break;
  }
  // The inputs ran out with a request outstanding: the connection fails, as a server that went away.
  transport.Fail();

  // Only sessions a "check" answer named are ever asked for.
  std::vector<zv::SyncController::CheckEntry> named;
  for (const std::string& check : transport.checks) {
    const auto entries = zv::SyncController::ParseCheckAnswer(check);
    named.insert(named.end(), entries.begin(), entries.end());
  }
  for (const std::string& session : transport.asked) {
    if (std::none_of(named.begin(), named.end(), [&](const auto& e) { return e.session == session; })) std::abort();
  }
  return 0;
}
