#include "reports/sync_controller.h"

#include <pugixml.hpp>

#include "document/text_helpers.h"
#include "reports/xml_text.h"

namespace zv {

namespace {

bool IsSessionId(const std::string& id) {
  if (id.empty() || id.size() > 40) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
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
  target_.ShowSyncStatus({SyncStatus::Kind::Checking, 0});
  transport_.CheckQuiz(target_.PipeUrl(), target_.QuizId(), target_.ReadKey());
}

std::vector<std::string> SyncController::ParseCheckAnswer(const std::string& text) {
  std::vector<std::string> ids;
  const std::string trimmed = TrimText(text);
  if (trimmed.empty() || AsciiLower(trimmed.substr(0, 3)) != "<q>") return ids;
  pugi::xml_document doc;
  if (!doc.load_buffer(trimmed.data(), trimmed.size())) return ids;
  for (pugi::xml_node child : doc.document_element().children()) {
    if (child.type() != pugi::node_element) continue;
    std::string id = TrimText(NodeText(child));
    if (IsSessionId(id)) ids.push_back(std::move(id));
  }
  return ids;
}

void SyncController::OnAnswer(const std::string& command, const std::string& argument) {
  if (!target_.DatabaseConnected()) return;
  if (command == "check") {
    pending_ = ParseCheckAnswer(argument);
    RequestNext();
  } else if (command == "get") {
    target_.StoreFetchedResult(argument);
    if (pending_.empty()) target_.SaveFetchedResults();
    RequestNext();
  } else if (command == "failed") {
    target_.ShowSyncStatus({SyncStatus::Kind::Failed, 0});
  }
}

void SyncController::RequestNext() {
  if (pending_.empty()) {
    target_.ShowSyncStatus({SyncStatus::Kind::Hidden, 0});
    return;
  }
  target_.ShowSyncStatus({SyncStatus::Kind::Fetching, static_cast<int>(pending_.size())});
  const std::string session = pending_.back();
  pending_.pop_back();
  transport_.GetSession(target_.PipeUrl(), target_.QuizId(), session, target_.ReadKey());
}

void SyncController::FreeSessionList() {
  pending_.clear();
  transport_.Cancel();
}

}  // namespace zv
