/*
 * Implements the answer kinds a question owns: one-text answers, list items, answers with a
 * correct mark, and match pairs. Each answer reaches its position, quiz and audio file through its
 * Question pointer. Edits that reorder or mark answers tell the quiz its shape changed, mark it
 * modified or push an undo record. Texts are stored as 8-bit bytes and converted to UTF-8 at the
 * getters and setters. Writing first gives each id a non-zero value, and format runs go beside the
 * "answer" element, keyed by id, only in the project file.
 */
#include "document/model/answers.h"

#include <algorithm>
#include <system_error>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

// The editing side forgets the answer as it goes.
TAnswer::~TAnswer() { GetQuiz()->Releasing(*this); }

// A linear search through the owning question's list; -1 when the answer is not in it, which
// MoveBy and the captions must cope with.
int TAnswer::GetIndex() const {
  const auto& list = Question->Answers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TQuiz* TAnswer::GetQuiz() const { return Question->GetQuiz(); }

// For question id 7 and answer id 3 this is "7_3.mp3" inside the quiz folder.
std::filesystem::path TAnswer::GetAudioFileName() const {
  return GetQuiz()->QuizFolder / (std::to_string(Question->Id) + "_" + std::to_string(Id) + ".mp3");
}

bool TAnswer::HasAudio() const { return RegularFileExists(GetAudioFileName()); }

void TAnswer::ApplySettingToSiblings(int kind) {
  // Only kind 1 on single-answer and word-bank questions copies anything; every other answer of
  // the question then takes this one's Action.
  if (kind != 1 || (Question->Type != kSingleAnswer && Question->Type != kWordBank)) return;
  for (auto& other : Question->Answers) {
    if (other.get() != this) other->Action = Action;
  }
}

bool TAnswer::MoveBy(int delta) {
  const int index = GetIndex();
  // Delta -1 moves the answer up one place; on the first answer that gives target -1, and nothing
  // changes.
  const int target = index + delta;
  auto& list = Question->Answers;
  if (index < 0 || target < 0 || target >= static_cast<int>(list.size())) return false;
  std::swap(list[index], list[target]);
  GetQuiz()->ShapeChanged();
  GetQuiz()->SetModified(true);
  return true;
}

std::int32_t TAnswer::EnsureId(std::int32_t& id) {
  // Zero means no id yet; the new id is written through the reference, so the caller's field is
  // filled.
  if (id == 0) id = Question->NextAnswerId();
  return id;
}

namespace {

void ReportSyntax(const TAnswer& answer, int category, int question, int number, Msg message) {
  // Without a host nothing is reported.
  if (QuizHost* host = answer.GetQuiz()->Host) host->AddSyntaxMessage(category, question, number, Text(message));
}

// Index 0 gives "1"; the -1 of an answer outside its question's list gives "0".
std::string CaptionWithIndex(Msg format, int index) { return TextF(format, {std::to_string(index + 1)}); }

// Texts go into the answer element as plain text for the project, as player HTML for the player.
std::string TextForXml(const TFormattedText& text, bool for_player) {
  return TextToXml(for_player ? text.GetFlashHtml() : text.Text);
}

// The runs go into `parent`, beside the answer element, and carry the id that ties them to their
// text.
void WriteFormatRuns(pugi::xml_node parent, TFormattedText& text, std::int32_t id) {
  if (!text.HasFormatting()) return;
  pugi::xml_node fmt = parent.append_child("answer_fmt");
  AddAttr(fmt, "id", id);
  text.WriteFormatXml(fmt);
}

// An id attribute; a missing one takes the question's next id.
std::int32_t ReadId(pugi::xml_node element, const char* name, TQuestion& question) {
  // A present attribute is read with 0 as IntAttr's fallback; a missing one draws a fresh id from
  // the question.
  return HasAttr(element, name) ? IntAttr(element, name, 0) : question.NextAnswerId();
}

}  // namespace

// ---- TAnswerEx

TAnswerEx::TAnswerEx(TQuestion* question) : TAnswer(question) {}

std::string TAnswerEx::GetText() const { return AnsiToUtf8(AnswerText.Text); }

void TAnswerEx::SetText(const std::string& text) { AnswerText.SetText(Utf8ToAnsi(text)); }

std::string TAnswerEx::GetFlashHtml() const { return AnsiToUtf8(AnswerText.GetFlashHtml()); }

std::string TAnswerEx::GetCaption() const { return CaptionWithIndex(Msg::ChoiceCaption, GetIndex()); }

void TAnswerEx::CheckSyntax(int category, int question, int answer) const {
  if (AnswerText.Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxBlankAnswer);
}

void TAnswerEx::WriteText(pugi::xml_node answer, bool for_player) const {
  SetNodeValue(answer, TextForXml(AnswerText, for_player));
}

void TAnswerEx::WriteFormat(pugi::xml_node parent, bool for_player) {
  if (!for_player) WriteFormatRuns(parent, AnswerText, Id);
}

// ---- TAnswerListItem

std::string TAnswerListItem::GetCaption() const {
  return CaptionWithIndex(Question->Type == kOrder ? Msg::PositionCaption : Msg::AnswerCaption, GetIndex());
}

void TAnswerListItem::WriteXml(pugi::xml_node parent, bool for_player) {
  // Done before writing so the id attribute is never 0.
  EnsureId(Id);
  pugi::xml_node answer = parent.append_child("answer");
  WriteText(answer, for_player);
  AddAttr(answer, "id", Id);
  AddAttr(answer, "points", Points);
  // The format runs follow the answer element inside the question's element.
  WriteFormat(parent, for_player);
}

void TAnswerListItem::ReadXml(pugi::xml_node element) {
  AnswerText.SetText(TextFromXml(element.child_value()));
  Id = ReadId(element, "id", *Question);
  // A missing points attribute keeps the current value, 10 for a new answer.
  Points = IntAttr(element, "points", Points);
}

// ---- TAnswerChoice

void TAnswerChoice::WriteXml(pugi::xml_node parent, bool for_player) {
  EnsureId(Id);
  pugi::xml_node answer = parent.append_child("answer");
  WriteText(answer, for_player);
  // Only a true mark is written; ReadXml treats a missing attribute as false.
  if (Correct) AddAttr(answer, "correct", "y");
  AddAttr(answer, "id", Id);
  AddAttr(answer, "feedback", TextToXml(Feedback));
  AddAttr(answer, "points", Points);
  AddAttr(answer, "action", Action);
  if (GetQuiz()->WorkingFileExists(GetAudioFileName())) AddAttr(answer, "audio", "y");
  WriteFormat(parent, for_player);
}

void TAnswerChoice::ReadXml(pugi::xml_node element) {
  AnswerText.SetText(TextFromXml(element.child_value()));
  // Clearing first, then setting, leaves the mark as the file says; on radio buttons, setting one
  // clears the others, so if the file marks several, the last one read keeps the mark.
  SetCorrect(false);
  if (YesAttr(element, "correct")) SetCorrect(true);
  Id = ReadId(element, "id", *Question);
  // Below ReadVersion 2000 the feedback, points and action keep their current values.
  if (GetQuiz()->ReadVersion >= 2000) {
    if (pugi::xml_attribute a = AttrIgnoreCase(element, "feedback")) Feedback = TextFromXml(a.value());
    Points = IntAttr(element, "points", Points);
    Action = IntAttr(element, "action", Action);
  }
}

void TAnswerChoice::PushMarkUndo(int answer_index) {
  TQuiz* quiz = GetQuiz();
  // The record holds category, question and answer indexes rather than pointers.
  quiz->UndoList.Push(TUndoMarkRecord{Question->Category->GetIndex(), Question->GetIndex(), answer_index});
}

// ---- TAnswerCheckbox

void TAnswerCheckbox::SetCorrect(bool value) { Correct = value; }

void TAnswerCheckbox::ClickMark() {
  // The index is recorded before the flip so undo can find the answer to flip back.
  PushMarkUndo(GetIndex());
  Correct = !Correct;
  GetQuiz()->SetModified(true);
}

// ---- TAnswerRadioButton

void TAnswerRadioButton::SetCorrect(bool value) {
  // Returning when unchanged also ends the recursion: each other radio button receives false and
  // clears only itself.
  if (value == Correct) return;
  Correct = value;
  if (!value) return;
  for (auto& other : Question->Answers) {
    if (other.get() == this) continue;
    if (auto* radio = dynamic_cast<TAnswerRadioButton*>(other.get())) radio->SetCorrect(false);
  }
}

void TAnswerRadioButton::ClickMark() {
  // Clicking the answer that is already correct changes nothing and records no undo.
  if (Correct) return;
  int previous = -1;
  for (std::size_t i = 0; i < Question->Answers.size(); ++i) {
    auto* radio = dynamic_cast<TAnswerRadioButton*>(Question->Answers[i].get());
    if (radio && radio->Correct) {
      previous = static_cast<int>(i);
      break;
    }
  }
  // The index of the previously correct radio button, or -1 when none had the mark, lets undo give
  // the mark back.
  PushMarkUndo(previous);
  SetCorrect(true);
  GetQuiz()->SetModified(true);
}

// ---- TAnswerPair

TAnswerPair::TAnswerPair(TQuestion* question) : TAnswer(question) {}

std::string TAnswerPair::GetChoiceText() const { return AnsiToUtf8(ChoiceText.Text); }
std::string TAnswerPair::GetMatchText() const { return AnsiToUtf8(MatchText.Text); }
void TAnswerPair::SetChoiceText(const std::string& text) { ChoiceText.SetText(Utf8ToAnsi(text)); }
void TAnswerPair::SetMatchText(const std::string& text) { MatchText.SetText(Utf8ToAnsi(text)); }

void TAnswerPair::WriteXml(pugi::xml_node parent, bool for_player) {
  EnsureId(Id);
  EnsureId(MatchId);
  pugi::xml_node answer = parent.append_child("answer");
  // The element value holds MatchText and the "match" attribute holds ChoiceText; ReadXml reads
  // them back the same way round.
  SetNodeValue(answer, TextForXml(MatchText, for_player));
  AddAttr(answer, "match", TextForXml(ChoiceText, for_player));
  AddAttr(answer, "id", Id);
  AddAttr(answer, "idc", MatchId);
  AddAttr(answer, "points", Points);
  if (!for_player) {
    WriteFormatRuns(parent, ChoiceText, Id);
    // Choice runs carry Id and match runs MatchId, so each text's runs find their text again on
    // reading.
    WriteFormatRuns(parent, MatchText, MatchId);
  }
}

void TAnswerPair::ReadXml(pugi::xml_node element) {
  MatchText.SetText(TextFromXml(element.child_value()));
  ChoiceText.SetText(TextFromXml(AttrIgnoreCase(element, "match").value()));
  Id = ReadId(element, "id", *Question);
  MatchId = ReadId(element, "idc", *Question);
  Points = IntAttr(element, "points", Points);
}

// The texts are checked separately, so a pair with both empty reports twice.
void TAnswerPair::CheckSyntax(int category, int question, int answer) const {
  if (ChoiceText.Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxNoChoiceText);
  if (MatchText.Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxNoMatchText);
}

}  // namespace zv
