/*
 * Turns the statuses a RecordingSyncTarget recorded into short texts for tests to compare, one
 * text for each status, in the order they were shown.
 */
#include "reports/sync_fakes.h"

namespace zv {

std::vector<std::string> RecordingSyncTarget::StatusTexts() const {
  std::vector<std::string> texts;
  for (const SyncStatus& s : statuses) {
    if (s.kind == SyncStatus::Kind::Hidden && !s.reason.empty()) {
      texts.push_back(s.reason);  // the store's refusals, noted by ShowStoreRefusals
      continue;
    }
    switch (s.kind) {
      case SyncStatus::Kind::Hidden:
        texts.push_back("hidden");
        break;
      case SyncStatus::Kind::Checking:
        texts.push_back("Checking...");
        break;
      case SyncStatus::Kind::Fetching:
        // With remaining 3 and reason "slow", this gives "3 slow". An empty reason leaves just the
        // count.
        texts.push_back(std::to_string(s.remaining) + (s.reason.empty() ? "" : " " + s.reason));
        break;
      case SyncStatus::Kind::Failed:
        // A reason of "denied" gives "failed:denied", with no blank after the colon.
        texts.push_back(s.reason.empty() ? "failed" : "failed:" + s.reason);
        break;
    }
  }
  return texts;
}

}  // namespace zv
