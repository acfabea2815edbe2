// Any bytes as the results store's answers: up to the first NUL byte the "check" answer, then one "get"
// answer per NUL-separated part, each for the session the synchronisation asks for next. The fetched
// results go into a real results database, as the Reports page stores them.
#include <cstddef>
#include <cstdint>
#include <algorithm>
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
  void CheckQuiz(const std::string&, const std::string&, const std::string&) override {}
  void GetSession(const std::string&, const std::string&, const std::string& session, const std::string&) override {
    sessions.push_back(session);
  }
  void Cancel() override {}
  void Answer(const std::string& command, const std::string& argument) { Deliver(command, argument); }
  std::vector<std::string> sessions;  // asked for, in order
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
  const std::size_t nul = rest.find('\0');
  const std::string check(rest.substr(0, nul));
  rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  ScriptedTransport transport;
  zv::RecordingSyncTarget target;
  target.db = &store.db;
  zv::SyncController sync(transport, target);
  sync.Check();
  transport.Answer("check", check);
  // One "get" answer for each session asked for; each request follows the answer before it.
  for (std::size_t answered = 0; answered < transport.sessions.size(); ++answered) {
    const std::size_t end = rest.find('\0');
    transport.Answer("get", std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  // Only sessions the "check" answer named are asked for, and each answer was stored.
  const std::vector<std::string> named = zv::SyncController::ParseCheckAnswer(check);
  for (const std::string& session : transport.sessions) {
    if (std::find(named.begin(), named.end(), session) == named.end()) std::abort();
  }
  if (target.stored.size() != transport.sessions.size()) std::abort();
  return 0;
}
