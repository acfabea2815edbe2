#include "reports/sync_controller.h"

// In this file, in order: id checks; starting a check; parsing the store's check and batch answers;
// OnAnswer, which drives a round; taking pages, asking again for fewer, storing what arrived and
// requesting the next batch; ending the round and the refusals noted in it.

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>

#include "document/text/text_helpers.h"
#include "reports/xml_text.h"

namespace zv {

namespace {

bool IsSessionId(std::string_view id) {
  if (id.empty() || id.size() > 40) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The id of a store's index as the store takes it back: 1 to 18 digits, leading zeros and all.
bool IsIndexId(std::string_view id) {
  return !id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

SyncController::SyncController(SyncTransport& transport, SyncTarget& target) : transport_(transport), target_(target) {
  transport_.SetReceiver(
      [this](const std::string& command, const std::string& argument) { OnAnswer(command, argument); });
}

SyncController::~SyncController() {
  transport_.Cancel();
  transport_.SetReceiver(nullptr);
}

void SyncController::Check() {
  pending_.clear();
  in_flight_.clear();
  busy_ = true;
  rechecked_ = false;
  slow_ = false;
  round_total_ = 0;
  round_entries_.clear();
  round_end_ = 0;
  paging_ = false;
  reindexed_ = false;
  target_.ShowSyncStatus({SyncStatus::Kind::Checking, 0, {}});
  round_stamp_ = target_.SyncStamp();
  round_position_ = {target_.SyncText("index"), target_.SyncValue("number")};
  transport_.CheckQuiz(target_.PipeUrl(), target_.QuizId(), target_.ReadKey(), round_stamp_, round_position_);
}

std::vector<SyncController::CheckEntry> SyncController::ParseCheckAnswer(const std::string& text) {
  std::vector<CheckEntry> entries;
  const std::string trimmed = TrimText(text);
  if (trimmed.empty() || AsciiLower(trimmed.substr(0, 3)) != "<q>") return entries;
  pugi::xml_document doc;
  if (!doc.load_buffer(trimmed.data(), trimmed.size())) return entries;
  std::unordered_set<std::string> seen;
  for (pugi::xml_node child : doc.document_element().children()) {
    if (entries.size() >= kMaxCheckSessions) break;
    if (child.type() != pugi::node_element) continue;
    std::string id = TrimText(NodeText(child));
    if (!IsSessionId(id) || !seen.insert(id).second) continue;
    const auto number = [&](const char* name) {
      const std::string_view text = child.attribute(name).value();
      std::int64_t value = 0;
      if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() || value < 0) value = 0;
      return value;
    };
    entries.push_back({std::move(id), number("t"), child.attribute("v").value(), number("n")});
  }
  return entries;
}

SyncController::CheckExtras SyncController::ParseCheckExtras(const std::string& text) {
  CheckExtras extras;
  const std::string trimmed = TrimText(text);
  if (trimmed.empty() || AsciiLower(trimmed.substr(0, 3)) != "<q>") return extras;
  pugi::xml_document doc;
  if (!doc.load_buffer(trimmed.data(), trimmed.size())) return extras;
  const auto number = [](std::string_view text, std::int64_t& value) {
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc() && value >= 0;
  };
  const pugi::xml_node root = doc.document_element();
  std::int64_t now = 0;
  if (number(root.child("now").attribute("t").value(), now)) extras.now = now;
  const pugi::xml_node last = root.child("last");
  extras.last.index = last.attribute("index").value();
  extras.numbered = last && number(last.attribute("n").value(), extras.last.number) && IsIndexId(extras.last.index);
  if (!extras.numbered) extras.last.index.clear();
  if (extras.numbered && !number(last.attribute("end").value(), extras.end)) extras.end = 0;
  for (pugi::xml_node node : root.children("refusals")) {
    std::int64_t total = 0;
    const std::string code = node.attribute("code").value();
    if (!code.empty() && code.size() <= 20 && number(node.attribute("total").value(), total)) {
      extras.refusal_totals.emplace_back(code, total);
    }
  }
  for (pugi::xml_node node : root.children("refused")) {
    Refusal refusal;
    std::int64_t count = 0;
    refusal.code = node.attribute("code").value();
    if (!number(node.attribute("t").value(), refusal.stamp) || !number(node.attribute("n").value(), count) ||
        refusal.code.empty() || refusal.code.size() > 20 || count > 1000000000) {
      continue;
    }
    refusal.count = static_cast<int>(count);
    extras.refusals.push_back(std::move(refusal));
  }
  return extras;
}

std::vector<SyncController::BatchEntry> SyncController::ParseBatchAnswer(const std::string& text, bool* cut) {
  std::vector<BatchEntry> entries;
  std::size_t at = 0;
  if (cut) *cut = false;
  while (at < text.size()) {
    const std::size_t line_end = text.find('\n', at);
    if (line_end == std::string::npos) {
      // The start of an entry's line, "<session>" and maybe " <length>", then nothing.
      const std::string_view rest(text.data() + at, text.size() - at);
      const std::size_t blank = rest.find(' ');
      const std::string_view tail = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
      if (cut) {
        *cut = IsSessionId(rest.substr(0, std::min(blank, std::size_t{40}))) &&
               tail.find_first_not_of("0123456789-") == std::string_view::npos;
      }
      break;
    }
    const std::string_view line(text.data() + at, line_end - at);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || !IsSessionId(line.substr(0, blank))) break;
    BatchEntry entry{std::string(line.substr(0, blank)), false, {}};
    const std::string_view size_text = line.substr(blank + 1);
    at = line_end + 1;
    if (size_text != "-") {
      std::size_t size = 0;
      const auto parsed = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
      if (parsed.ec != std::errc() || parsed.ptr != size_text.data() + size_text.size()) break;
      if (size >= text.size() - at) {
        if (cut) *cut = true;  // the result, or the line break after it, is missing
        break;
      }
      if (text[at + size] != '\n') break;
      entry.stored = true;
      entry.result = text.substr(at, size);
      at += size + 1;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void SyncController::OnAnswer(const std::string& command, const std::string& argument) {
  if (!busy_) return;
  if (!target_.DatabaseConnected()) {
    // The round cannot go on without the database; the next check starts a new one.
    busy_ = false;
    pending_.clear();
    in_flight_.clear();
    return;
  }
  if (command == "check") {
    const CheckExtras extras = ParseCheckExtras(argument);
    numbered_ = extras.numbered;
    if (!numbered_ && extras.now > 0 && round_stamp_ > extras.now && !rechecked_) {
      // The last round's time lies past the server's own clock (a result stamped in the future set
      // it): what was stored since would never be listed, so this round asks for everything.
      rechecked_ = true;
      round_stamp_ = 0;
      transport_.CheckQuiz(target_.PipeUrl(), target_.QuizId(), target_.ReadKey(), 0, round_position_);
      return;
    }
    if (numbered_) {
      NoteRefusalTotals(extras.refusal_totals);
    } else {
      NoteRefusals(extras.refusals);
    }
    std::vector<CheckEntry> entries = ParseCheckAnswer(argument);
    if (numbered_ && !TakeCheckPage(extras, entries)) return;
    const std::unordered_set<std::string> final_sessions = target_.FinalSessions();
    listed_versions_.clear();
    for (CheckEntry& entry : entries) {
      if (!numbered_) {
        // The next round starts at the latest time listed, but never past the server's clock: a
        // result stamped in the future would hide everything stored until then.
        const std::int64_t stamp = extras.now > 0 ? std::min(entry.stamp, extras.now) : entry.stamp;
        round_stamp_ = std::max(round_stamp_, stamp);
      }
      if (final_sessions.count(entry.session)) continue;
      // An in-progress result is fetched again only when the store has another one.
      std::string version;
      if (numbered_ && entry.number > 0) {
        version = "#" + round_position_.index + "/" + std::to_string(entry.number);
      } else if (!numbered_ && entry.stamp > 0) {
        version = std::to_string(entry.stamp) + "/" + entry.version;
      }
      const auto fetched = fetched_versions_.find(entry.session);
      if (!version.empty() && fetched != fetched_versions_.end() && fetched->second == version) continue;
      listed_versions_[entry.session] = version;
      pending_.push_back(std::move(entry.session));
    }
    round_total_ = pending_.size();
    RequestNext();
  } else if (command == "get") {
    if (in_flight_.size() != 1 || in_flight_batch_) return;
    StoreAnswer({{in_flight_.front(), true, argument}});
    RequestNext();
  } else if (command == "batch") {
    if (in_flight_.empty() || !in_flight_batch_) return;
    bool cut = false;
    const std::vector<BatchEntry> entries = ParseBatchAnswer(argument, &cut);
    if (cut && (entries.empty() || entries.front().session != in_flight_.front())) {
      // The connection closed inside the first result, and the server did not say how long its
      // answer was: as for a cut the transport saw.
      OnAnswer("failed", kFailedClosed);
      return;
    }
    if (entries.empty() || entries.front().session != in_flight_.front()) {
      // An answer that holds nothing asked for would ask the same again for ever.
      OnAnswer("failed", kFailedNotStore);
      return;
    }
    const std::size_t asked = in_flight_.size();
    StoreAnswer(entries);
    // A cut answer keeps what came whole; the rest goes in smaller batches.
    batch_limit_ = cut ? std::max<std::size_t>(1, asked / 4) : std::min(kBatchSessions, batch_limit_ * 2);
    RequestNext();
  } else if (command == "failed") {
    if (in_flight_batch_ && (argument == kFailedSlow || argument == kFailedClosed) && in_flight_.size() > 1) {
      // A busy server, or one that cuts long answers: the same sessions are asked again in smaller
      // batches, and the page says at once that the server is slow.
      if (argument == kFailedSlow) slow_ = true;
      AskAgainSmaller();
      return;
    }
    if (in_flight_batch_ && argument == kFailedBadRequest && !in_flight_.empty()) {
      // A store deployed before batches existed: the rest of the round goes one result at a time.
      batches_ = false;
      pending_.insert(pending_.end(), in_flight_.rbegin(), in_flight_.rend());
      in_flight_.clear();
      RequestNext();
      return;
    }
    const int remaining = static_cast<int>(pending_.size() + in_flight_.size());
    in_flight_.clear();
    EndRound(false);
    target_.ShowSyncStatus({SyncStatus::Kind::Failed, remaining, argument, static_cast<int>(round_total_)});
  }
}

bool SyncController::TakeCheckPage(const CheckExtras& extras, std::vector<CheckEntry>& entries) {
  const StorePosition asked = round_position_;
  bool last_page = false;
  if (paging_ && extras.last.index != asked.index) {
    // The store made its index again between two pages: the new one lists everything from its
    // start, what the earlier pages listed included. Made again twice, the round takes what it has.
    round_entries_.clear();
    last_page = reindexed_;
    reindexed_ = true;
  }
  // Where the index ended when its first page was read: the round lists at least that far.
  if (!paging_ || extras.last.index != asked.index) round_end_ = extras.end;
  // The next page, or round, asks after the last number read; when the list was longer than the
  // page takes, after the last number it took (the store lists by number, lowest first).
  round_position_ = extras.last;
  const bool cut = entries.size() >= kMaxCheckSessions;
  if (cut) {
    round_position_.number = 0;
    for (const CheckEntry& entry : entries) round_position_.number = std::max(round_position_.number, entry.number);
  }
  round_entries_.insert(round_entries_.end(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
  // Every session the store had numbered when the round began is listed within the round: a store
  // that lists a page at a time (or a list longer than the page takes) is asked for the next page,
  // as long as each page moves on.
  const bool moved_on = round_position_.index != asked.index || round_position_.number > asked.number;
  if (!last_page && moved_on && (cut || round_position_.number < round_end_)) {
    paging_ = true;
    transport_.CheckQuiz(target_.PipeUrl(), target_.QuizId(), target_.ReadKey(), round_stamp_, round_position_);
    return false;
  }
  // Each session once, at its latest listing.
  std::unordered_set<std::string> seen;
  entries.clear();
  for (auto it = round_entries_.rbegin(); it != round_entries_.rend(); ++it) {
    if (seen.insert(it->session).second) entries.push_back(std::move(*it));
  }
  std::reverse(entries.begin(), entries.end());
  round_entries_.clear();
  paging_ = false;
  return true;
}

void SyncController::AskAgainSmaller() {
  batch_limit_ = std::max<std::size_t>(1, in_flight_.size() / 4);
  pending_.insert(pending_.end(), in_flight_.rbegin(), in_flight_.rend());
  in_flight_.clear();
  RequestNext();
}

void SyncController::ShowFetching() {
  target_.ShowSyncStatus({SyncStatus::Kind::Fetching, static_cast<int>(pending_.size()),
                          slow_ ? kFailedSlow : std::string(), static_cast<int>(round_total_)});
}

void SyncController::StoreAnswer(const std::vector<BatchEntry>& entries) {
  // The answer holds the sessions asked, in the order asked, up to where the store stopped.
  std::size_t answered = 0;
  while (answered < entries.size() && answered < in_flight_.size() &&
         entries[answered].session == in_flight_[answered]) {
    ++answered;
  }
  // The sessions the answer left out are asked next, in the same order.
  pending_.insert(pending_.end(), in_flight_.rbegin(), in_flight_.rend() - static_cast<std::ptrdiff_t>(answered));
  const std::size_t remaining_after = pending_.size();
  target_.BeginFetchedResults();
  for (std::size_t i = 0; i < answered; ++i) {
    const BatchEntry& entry = entries[i];
    if (i > 0) {
      target_.ShowSyncStatus({SyncStatus::Kind::Fetching, static_cast<int>(remaining_after + answered - i),
                              slow_ ? kFailedSlow : std::string(), static_cast<int>(round_total_)});
    }
    if (!entry.stored) continue;
    if (target_.StoreFetchedResult(entry.result) >= 0) {
      unsaved_ = true;
    } else {
      AddRefused(SyncTarget::kNotImported, 1);
    }
    const auto listed = listed_versions_.find(entry.session);
    if (listed != listed_versions_.end() && !listed->second.empty()) fetched_versions_[entry.session] = listed->second;
  }
  in_flight_.clear();
  target_.EndFetchedResults(pending_.empty());
}

void SyncController::RequestNext() {
  if (pending_.empty()) {
    EndRound(true);
    return;
  }
  ShowFetching();
  const std::size_t count = batches_ ? std::min(batch_limit_, pending_.size()) : 1;
  in_flight_.assign(pending_.rbegin(), pending_.rbegin() + static_cast<std::ptrdiff_t>(count));
  pending_.resize(pending_.size() - count);
  in_flight_batch_ = batches_;
  if (batches_) {
    transport_.GetSessions(target_.PipeUrl(), target_.QuizId(), in_flight_, target_.ReadKey());
  } else {
    transport_.GetSession(target_.PipeUrl(), target_.QuizId(), in_flight_.front(), target_.ReadKey());
  }
}

void SyncController::EndRound(bool complete) {
  busy_ = false;
  pending_.clear();
  if (complete) {
    // Everything the store listed up to its latest stamp is in: the next check starts there (which
    // is earlier than before after a round that asked again from the start).
    if (round_stamp_ != target_.SyncStamp()) target_.SetSyncStamp(round_stamp_);
    if (numbered_) {
      std::vector<std::pair<std::string, std::int64_t>> values = {{"number", round_position_.number}};
      for (const auto& [code, total] : refusal_totals_seen_) values.emplace_back("refused " + code, total);
      target_.SetSyncValues(values, {{"index", round_position_.index}});
    }
    if (refused_.empty()) {
      target_.ShowSyncStatus({SyncStatus::Kind::Hidden, 0, {}});
    } else {
      target_.ShowStoreRefusals(refused_);
    }
  }
  if (unsaved_) {
    unsaved_ = false;
    target_.SaveFetchedResults();
  }
}

void SyncController::NoteRefusals(const std::vector<Refusal>& refusals) {
  // A second is listed again by the next check while it is that check's `since`: only what it
  // holds beyond what was counted is new.
  for (const Refusal& refusal : refusals) {
    int& seen = refusals_seen_[{refusal.stamp, refusal.code}];
    if (refusal.count <= seen) continue;
    const int added = refusal.count - seen;
    seen = refusal.count;
    AddRefused(refusal.code, added);
  }
}

void SyncController::NoteRefusalTotals(const std::vector<std::pair<std::string, std::int64_t>>& totals) {
  // The store counts each refused attempt once in a running total per reason: what it holds beyond
  // the total last seen is new. A total that went down belongs to a store that started again.
  for (const auto& [code, total] : totals) {
    auto seen = refusal_totals_seen_.find(code);
    if (seen == refusal_totals_seen_.end()) {
      seen = refusal_totals_seen_.emplace(code, target_.SyncValue("refused " + code)).first;
    }
    if (total > seen->second) AddRefused(code, total - seen->second);
    seen->second = total;
  }
}

void SyncController::AddRefused(const std::string& code, std::int64_t added) {
  if (added <= 0) return;
  const int count = static_cast<int>(std::min<std::int64_t>(added, 1000000000));
  auto it = std::find_if(refused_.begin(), refused_.end(), [&](const auto& r) { return r.first == code; });
  if (it == refused_.end()) {
    refused_.emplace_back(code, count);
  } else {
    it->second = static_cast<int>(std::min<std::int64_t>(std::int64_t{it->second} + count, 1000000000));
  }
}

void SyncController::FreeSessionList() {
  pending_.clear();
  in_flight_.clear();
  busy_ = false;
  transport_.Cancel();
}

}  // namespace zv
