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

int TAnswer::GetIndex() const {
  const auto& list = Question->Answers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TQuiz* TAnswer::GetQuiz() const { return Question->GetQuiz(); }

std::filesystem::path TAnswer::GetAudioFileName() const {
  return GetQuiz()->QuizFolder / (std::to_string(Question->Id) + "_" + std::to_string(Id) + ".mp3");
}

bool TAnswer::HasAudio() const { return RegularFileExists(GetAudioFileName()); }

void TAnswer::ApplySettingToSiblings(int kind) {
  if (kind != 1 || (Question->Type != kSingleAnswer && Question->Type != kWordBank)) return;
  for (auto& other : Question->Answers) {
    if (other.get() != this) other->Action = Action;
  }
}

bool TAnswer::MoveBy(int delta) {
  const int index = GetIndex();
  const int target = index + delta;
  auto& list = Question->Answers;
  if (index < 0 || target < 0 || target >= static_cast<int>(list.size())) return false;
  std::swap(list[index], list[target]);
  GetQuiz()->InvalidateRowPlaces();
  GetQuiz()->SetModified(true);
  return true;
}

std::int32_t TAnswer::EnsureId(std::int32_t& id) {
  if (id == 0) id = Question->NextAnswerId();
  return id;
}

namespace {

void ReportSyntax(const TAnswer& answer, int category, int question, int number, Msg message) {
  if (QuizHost* host = answer.GetQuiz()->Host) host->AddSyntaxMessage(category, question, number, Text(message));
}

std::string CaptionWithIndex(Msg format, int index) { return TextF(format, {std::to_string(index + 1)}); }

// Texts go into the answer element as plain text for the project, as player HTML for the player.
std::string EditToXml(const TQEdit& edit, bool for_player) {
  return TextToXml(for_player ? edit.GetFlashHtml() : edit.Text);
}

void WriteFormatRuns(pugi::xml_node parent, TQEdit& edit, std::int32_t id) {
  if (!edit.HasFormatting()) return;
  pugi::xml_node fmt = parent.append_child("answer_fmt");
  AddAttr(fmt, "id", id);
  edit.WriteFormatXml(fmt);
}

// An id attribute; a missing one takes the question's next id.
std::int32_t ReadId(pugi::xml_node element, const char* name, TQuestion& question) {
  return HasAttr(element, name) ? IntAttr(element, name, 0) : question.NextAnswerId();
}

}  // namespace

// ---- TAnswerEx

TAnswerEx::TAnswerEx(TQuestion* question) : TAnswer(question), TextEdit(std::make_unique<TQEdit>(this)) {}

std::string TAnswerEx::GetText() const { return AnsiToUtf8(TextEdit->Text); }

void TAnswerEx::SetText(const std::string& text) { TextEdit->SetText(Utf8ToAnsi(text)); }

std::string TAnswerEx::GetFlashHtml() const { return AnsiToUtf8(TextEdit->GetFlashHtml()); }

std::string TAnswerEx::GetCaption() const { return CaptionWithIndex(Msg::ChoiceCaption, GetIndex()); }

void TAnswerEx::CheckSyntax(int category, int question, int answer) const {
  if (TextEdit->Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxBlankAnswer);
}

void TAnswerEx::WriteText(pugi::xml_node answer, bool for_player) const {
  SetNodeValue(answer, EditToXml(*TextEdit, for_player));
}

void TAnswerEx::WriteFormat(pugi::xml_node parent, bool for_player) {
  if (!for_player) WriteFormatRuns(parent, *TextEdit, Id);
}

// ---- TAnswerListItem

std::string TAnswerListItem::GetCaption() const {
  return CaptionWithIndex(Question->Type == kOrder ? Msg::PositionCaption : Msg::AnswerCaption, GetIndex());
}

void TAnswerListItem::WriteXml(pugi::xml_node parent, bool for_player) {
  EnsureId(Id);
  pugi::xml_node answer = parent.append_child("answer");
  WriteText(answer, for_player);
  AddAttr(answer, "id", Id);
  AddAttr(answer, "points", Points);
  WriteFormat(parent, for_player);
}

void TAnswerListItem::ReadXml(pugi::xml_node element) {
  TextEdit->SetText(TextFromXml(element.child_value()));
  Id = ReadId(element, "id", *Question);
  Points = IntAttr(element, "points", Points);
}

// ---- TAnswerChoice

void TAnswerChoice::WriteXml(pugi::xml_node parent, bool for_player) {
  EnsureId(Id);
  pugi::xml_node answer = parent.append_child("answer");
  WriteText(answer, for_player);
  if (Correct) AddAttr(answer, "correct", "y");
  AddAttr(answer, "id", Id);
  AddAttr(answer, "feedback", TextToXml(Feedback));
  AddAttr(answer, "points", Points);
  AddAttr(answer, "action", Action);
  if (GetQuiz()->WorkingFileExists(GetAudioFileName())) AddAttr(answer, "audio", "y");
  WriteFormat(parent, for_player);
}

void TAnswerChoice::ReadXml(pugi::xml_node element) {
  TextEdit->SetText(TextFromXml(element.child_value()));
  SetCorrect(false);
  if (YesAttr(element, "correct")) SetCorrect(true);
  Id = ReadId(element, "id", *Question);
  if (GetQuiz()->ReadVersion >= 2000) {
    if (pugi::xml_attribute a = AttrIgnoreCase(element, "feedback")) Feedback = TextFromXml(a.value());
    Points = IntAttr(element, "points", Points);
    Action = IntAttr(element, "action", Action);
  }
}

void TAnswerChoice::PushMarkUndo(int answer_index) {
  TQuiz* quiz = GetQuiz();
  quiz->UndoList.Push(TUndoMarkRecord{Question->Category->GetIndex(), Question->GetIndex(), answer_index});
}

// ---- TAnswerCheckbox

TAnswerCheckbox::TAnswerCheckbox(TQuestion* question) : TAnswerChoice(question), Glyph(std::make_unique<TQCheckbox>()) {
  Glyph->Width = 20;
  Glyph->Height = 15;
  Glyph->UncheckedImage = 2;
  Glyph->CheckedImage = 3;
  Glyph->OnGetLeft = [] { return 88; };
  Glyph->OnClick = [this](TQControl*) { GlyphClick(); };
}

void TAnswerCheckbox::SetCorrect(bool value) {
  Correct = value;
  Glyph->Checked = value;
}

// The glyph has flipped itself already; the mark follows it.
void TAnswerCheckbox::GlyphClick() {
  PushMarkUndo(GetIndex());
  Correct = Glyph->Checked;
  GetQuiz()->SetModified(true);
}

// ---- TAnswerRadioButton

TAnswerRadioButton::TAnswerRadioButton(TQuestion* question)
    : TAnswerChoice(question), Glyph(std::make_unique<TQRadioButton>()) {
  Glyph->Width = 20;
  Glyph->Height = 15;
  Glyph->UncheckedImage = 0;
  Glyph->CheckedImage = 1;
  Glyph->OnGetLeft = [] { return 88; };
  Glyph->OnClick = [this](TQControl*) { GlyphClick(); };
}

void TAnswerRadioButton::SetCorrect(bool value) {
  if (value == Correct) return;
  Correct = value;
  Glyph->Checked = value;
  if (!value) return;
  for (auto& other : Question->Answers) {
    if (other.get() == this) continue;
    if (auto* radio = dynamic_cast<TAnswerRadioButton*>(other.get())) radio->SetCorrect(false);
  }
}

void TAnswerRadioButton::GlyphClick() {
  if (Correct) return;
  int previous = -1;
  for (std::size_t i = 0; i < Question->Answers.size(); ++i) {
    auto* radio = dynamic_cast<TAnswerRadioButton*>(Question->Answers[i].get());
    if (radio && radio->Correct) {
      previous = static_cast<int>(i);
      break;
    }
  }
  PushMarkUndo(previous);
  SetCorrect(true);
  GetQuiz()->SetModified(true);
}

// ---- TAnswerPair

TAnswerPair::TAnswerPair(TQuestion* question)
    : TAnswer(question), ChoiceEdit(std::make_unique<TQEdit>(this)), MatchEdit(std::make_unique<TQEdit>(this)) {}

std::string TAnswerPair::GetChoiceText() const { return AnsiToUtf8(ChoiceEdit->Text); }
std::string TAnswerPair::GetMatchText() const { return AnsiToUtf8(MatchEdit->Text); }
void TAnswerPair::SetChoiceText(const std::string& text) { ChoiceEdit->SetText(Utf8ToAnsi(text)); }
void TAnswerPair::SetMatchText(const std::string& text) { MatchEdit->SetText(Utf8ToAnsi(text)); }

void TAnswerPair::WriteXml(pugi::xml_node parent, bool for_player) {
  EnsureId(Id);
  EnsureId(MatchId);
  pugi::xml_node answer = parent.append_child("answer");
  SetNodeValue(answer, EditToXml(*MatchEdit, for_player));
  AddAttr(answer, "match", EditToXml(*ChoiceEdit, for_player));
  AddAttr(answer, "id", Id);
  AddAttr(answer, "idc", MatchId);
  AddAttr(answer, "points", Points);
  if (!for_player) {
    WriteFormatRuns(parent, *ChoiceEdit, Id);
    WriteFormatRuns(parent, *MatchEdit, MatchId);
  }
}

void TAnswerPair::ReadXml(pugi::xml_node element) {
  MatchEdit->SetText(TextFromXml(element.child_value()));
  ChoiceEdit->SetText(TextFromXml(AttrIgnoreCase(element, "match").value()));
  Id = ReadId(element, "id", *Question);
  MatchId = ReadId(element, "idc", *Question);
  Points = IntAttr(element, "points", Points);
}

void TAnswerPair::CheckSyntax(int category, int question, int answer) const {
  if (ChoiceEdit->Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxNoChoiceText);
  if (MatchEdit->Text.empty()) ReportSyntax(*this, category, question, answer, Msg::SyntaxNoMatchText);
}

}  // namespace zv
