/*
 * A question is owned by its category and reaches the quiz only through Category, so Category must
 * be set before any method that calls GetQuiz. Answers live in Answers as owned pointers, built
 * for the current type by CreateAnswer. Edits report to the quiz through ShapeChanged, and user
 * edits also through SetModified. Type changes go through ChangeType, which clears undo and
 * rebuilds the answers. XML is written either for the editor (plain text plus format elements) or
 * for the player (HTML, no formats). Reading gathers the item's parts in one pass and matches
 * answer formats to answers by id.
 */
#include "document/model/question.h"

// In this file, in order: question type codes and captions; TQuestion's life, index and speech text;
// its answers (create, add, move, delete, change of type, settings applied to its category); its
// media; writing the question XML; then reading it (the parts of an item, answer format ids).

#include <algorithm>
#include <limits>
#include <system_error>

#include "document/model/category.h"
#include "document/model/quiz.h"
#include "document/model/quiz_editing.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Both tables are indexed by type number, so an entry's position is the type it stands for.
constexpr const char* kTypeCodes[kQuestionTypeCount] = {"tf", "mc", "mr", "ed", "wb", "mdd", "odd", "to do", "cz"};
constexpr Msg kTypeNames[kQuestionTypeCount] = {Msg::TypeTrueFalse,   Msg::TypeSingleAnswer, Msg::TypeMultipleAnswers,
                                                Msg::TypeFillInBlank, Msg::TypeWordBank,     Msg::TypeMatch,
                                                Msg::TypeOrder,       Msg::TypeNumerical,    Msg::TypeClickMap};

// The "y"/"n" spelling used for yes/no attributes in the question XML.
const char* YesNo(bool value) { return value ? "y" : "n"; }

}  // namespace

// A type out of range writes an empty code. Reading maps that to -1, and ReadXml then keeps the
// type it had.
const char* QuestionTypeCode(int type) { return type >= 0 && type < kQuestionTypeCount ? kTypeCodes[type] : ""; }

// Matching is exact and case-sensitive. "mc" gives 1, while "MC" or an unknown code gives -1.
int QuestionTypeFromCode(const std::string& code) {
  // Numerical questions are written as "to do", a code no reader takes back.
  for (int t = 0; t < kQuestionTypeCount; ++t) {
    if (t != kNumerical && code == kTypeCodes[t]) return t;
  }
  return -1;
}

std::string QuestionTypeCaption(int type) {
  return type >= 0 && type < kQuestionTypeCount ? Text(kTypeNames[type]) : std::string();
}

// Starts with the default correct and wrong feedback texts. The category is kept as the owner
// through which GetQuiz works.
TQuestion::TQuestion(TCategory* category)
    : CorrectFeedback(Text(Msg::CorrectFeedbackDefault)),
      WrongFeedback(Text(Msg::WrongFeedbackDefault)),
      Category(category) {}

// Reports a shape change even when the value is unchanged, and does not mark the quiz modified.
void TQuestion::SetScenarioIncluded(bool value) {
  ScenarioIncluded = value;
  GetQuiz()->ShapeChanged();
}

// The early return keeps a no-op from marking the quiz modified.
void TQuestion::SetExpanded(bool value) {
  if (value == Expanded) return;
  Expanded = value;
  GetQuiz()->ShapeChanged();
  GetQuiz()->SetModified(true);
}

// The editing side forgets the question as it goes, after its answers.
TQuestion::~TQuestion() {
  // Each answer is erased from the back and destroyed while this question and its category still
  // exist.
  ClearAnswers();
  GetQuiz()->Releasing(*this);
}

// Linear search by pointer. It gives -1 while the question is not in its category's list, which
// makes MoveBy refuse.
int TQuestion::GetIndex() const {
  const auto& list = Category->Questions;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TQuiz* TQuestion::GetQuiz() const { return Category->Quiz; }

// The scenario is spoken only when included and non-blank after trimming. Answers are spoken only
// for the four listed types, and answers that are not TAnswerEx are skipped. For example, a
// single-answer question with answers A and B gives question, 500 pause, 800 pause, A, 800 pause,
// B.
std::string TQuestion::GetSpeechText(bool speak_answers) const {
  std::string text;
  if (ScenarioIncluded && !TrimText(ScenarioText.Text).empty()) {
    text += ScenarioText.GetSpeechText() + SpeechPause(500);
  }
  text += QuestionText.GetSpeechText();
  if (speak_answers && (Type == kTrueFalse || Type == kSingleAnswer || Type == kMultipleAnswers || Type == kWordBank)) {
    text += SpeechPause(500);
    for (const auto& answer : Answers) {
      if (auto* ex = dynamic_cast<TAnswerEx*>(answer.get())) text += SpeechPause(800) + ex->AnswerText.GetSpeechText();
    }
  }
  return text;
}

// Fill-in-blank items get formatting turned off, so ChangeType and ReadXml skip format runs for
// them. Click map, and any type without a case, gets no answer object; its area is kept in
// ClickArea instead.
std::unique_ptr<TAnswer> TQuestion::CreateAnswer() {
  switch (Type) {
    case kTrueFalse:
    case kSingleAnswer:
    case kWordBank:
      return std::make_unique<TAnswerRadioButton>(this);
    case kMultipleAnswers:
      return std::make_unique<TAnswerCheckbox>(this);
    case kFillInBlank: {
      auto item = std::make_unique<TAnswerListItem>(this);
      item->AnswerText.AllowFormatting = false;
      return item;
    }
    case kOrder:
    case kNumerical:
      return std::make_unique<TAnswerListItem>(this);
    case kMatch:
      return std::make_unique<TAnswerPair>(this);
    default:
      return nullptr;
  }
}

// Inserts right after the current answer when that answer belongs to this question, otherwise at
// the end. For example, answers A, B, C with B current become A, B, new, C. A type without an
// answer class inserts nothing and returns null.
TAnswer* TQuestion::AddAnswer() {
  std::unique_ptr<TAnswer> answer = CreateAnswer();
  if (!answer) return nullptr;
  TAnswer* added = answer.get();
  TAnswer* current = GetQuiz()->GetCurrentAnswer();
  auto at = Answers.end();
  if (current && current->Question == this) {
    at = std::find_if(Answers.begin(), Answers.end(), [current](const auto& a) { return a.get() == current; });
    if (at != Answers.end()) ++at;
  }
  Answers.insert(at, std::move(answer));
  GetQuiz()->ShapeChanged();
  added->Id = NextAnswerId();
  return added;
}

// True/false holds at most two answers, a click map none, and every other type any number.
bool TQuestion::CanAddAnswer() const {
  if (Type == kClickMap) return false;
  if (Type == kTrueFalse) return Answers.size() < 2;
  return true;
}

// Swaps with the question delta places away rather than shifting the ones between. Delta 2 from
// index 0 swaps positions 0 and 2 and leaves 1 where it was. A target outside the list, e.g. index
// 0 with delta -1, changes nothing and returns false.
bool TQuestion::MoveBy(int delta) {
  const int index = GetIndex();
  const int target = index + delta;
  auto& list = Category->Questions;
  if (index < 0 || target < 0 || target >= static_cast<int>(list.size())) return false;
  std::swap(list[index], list[target]);
  GetQuiz()->ShapeChanged();
  GetQuiz()->SetModified(true);
  return true;
}

// The index must be valid. DeleteAnswer checks it, and ClearAnswers counts only within the list.
void TQuestion::ReleaseAnswer(int index) {
  Answers.erase(Answers.begin() + index);
  GetQuiz()->ShapeChanged();
}

// The answer's XML goes into an undo snapshot, and the record holding category, question and
// answer positions is pushed, before the answer is erased. Once erased, the answer object no
// longer exists to be written.
void TQuestion::DeleteAnswer(int index) {
  if (index < 0 || index >= static_cast<int>(Answers.size())) return;
  TQuiz* quiz = GetQuiz();
  int snapshot = -1;
  pugi::xml_node item = quiz->UndoList.AddSnapshot(snapshot);
  Answers[index]->WriteXml(item, false);
  quiz->UndoList.Push(TUndoDeleteRecord{Category->GetIndex(), GetIndex(), index, snapshot});
  ReleaseAnswer(index);
  quiz->SetModified(true);
}

// Releasing from the back means each erase moves no answer that is still to be released.
void TQuestion::ClearAnswers() {
  for (int i = static_cast<int>(Answers.size()) - 1; i >= 0; --i) ReleaseAnswer(i);
}

// Ignores the current type and out-of-range values. Leaving click map drops ClickArea, and
// entering it creates a default one; answers are left for ChangeType to handle.
void TQuestion::SetType(int type) {
  if (type == Type || type < 0 || type >= kQuestionTypeCount) return;
  if (Type == kClickMap) ClickArea.reset();
  Type = static_cast<std::uint8_t>(type);
  if (Type == kClickMap) ClickArea = TClickArea{};
}

// Answers come back only while the new type can hold them, and format runs are not read into a
// text whose new type has formatting off.
void TQuestion::ChangeType(int type) {
  // The same type is not rejected here: it still clears undo and rebuilds the answers, while
  // SetType keeps the type.
  if (type < 0 || type >= kQuestionTypeCount) return;
  TQuiz* quiz = GetQuiz();
  // The answers are about to go: a focus in them moves to the question text the regular way.
  if (quiz->Editing()) quiz->Editing()->AnswersReplacing(*this);
  // Earlier undo records address answers of the old type (the focus move's too); none of them
  // may be replayed now.
  quiz->UndoList.Clear();
  const int old_type = Type;
  // From these four types no answer text is carried over; all answers are dropped.
  if (old_type == kTrueFalse || old_type == kMatch || old_type == kNumerical || old_type == kClickMap) {
    ClearAnswers();
    SetType(type);
  } else {
    // Only TAnswerEx answers keep their text and format runs, each runs copy in its own document.
    // Answers of other classes are not kept.
    struct Kept {
      std::string text;
      pugi::xml_document runs;
    };
    std::vector<std::unique_ptr<Kept>> kept;
    for (const auto& answer : Answers) {
      auto* ex = dynamic_cast<TAnswerEx*>(answer.get());
      if (!ex) continue;
      auto entry = std::make_unique<Kept>();
      entry->text = ex->AnswerText.Text;
      ex->AnswerText.WriteFormatXml(entry->runs.append_child("fmt"));
      kept.push_back(std::move(entry));
    }
    // The type is set before any answer is added, so AddAnswer builds answers of the new class.
    SetType(type);
    ClearAnswers();
    for (const auto& entry : kept) {
      // For example, four multiple-answer answers changed to true/false: CanAddAnswer stops after
      // two, and the defaults below are not added.
      if (!CanAddAnswer()) break;
      TAnswer* answer = AddAnswer();
      auto* ex = dynamic_cast<TAnswerEx*>(answer);
      if (!ex) continue;
      ex->AnswerText.SetText(entry->text);
      if (ex->AnswerText.AllowFormatting) ex->AnswerText.ReadFormatXml(entry->runs.document_element());
    }
  }
  // Turns shuffling off when the new type does not allow it.
  if (!AllowsShuffle()) Shuffle = false;
  // A true/false question left with no answers, such as one coming from a match question, gets the
  // two default answers.
  if (Type == kTrueFalse && Answers.empty()) {
    for (Msg text : {Msg::TrueAnswer, Msg::FalseAnswer}) {
      if (auto* ex = dynamic_cast<TAnswerEx*>(AddAnswer())) ex->AnswerText.SetText(Text(text));
    }
  }
}

// Copies one setting from this question onto every other question of its category, skipping by Id
// rather than by pointer. Shuffle, score mode and by-answer feedback are copied only where the
// other question's type allows them. Feedback mode and attempts are copied to every other
// question, and the time limit is copied as a whole.
void TQuestion::ApplySettingToCategory(TQuestionSetting kind) {
  for (auto& other : Category->Questions) {
    if (other->Id == Id) continue;
    switch (kind) {
      case TQuestionSetting::Shuffle:
        if (other->AllowsShuffle()) other->SetShuffle(Shuffle);
        break;
      case TQuestionSetting::ScoreMode:
        if (other->AllowsScoreByAnswer()) other->ScoreMode = ScoreMode;
        break;
      case TQuestionSetting::FeedbackMode:
        other->FeedbackMode = FeedbackMode;
        break;
      case TQuestionSetting::FeedbackByAnswer:
        if (other->AllowsFeedbackByAnswer()) other->FeedbackMode = FeedbackMode;
        break;
      case TQuestionSetting::Attempts:
        other->Attempts = Attempts;
        break;
      case TQuestionSetting::TimeLimit:
        other->TimeLimited = TimeLimited;
        other->TimeHours = TimeHours;
        other->TimeMinutes = TimeMinutes;
        other->TimeSeconds = TimeSeconds;
        other->ShowTime = ShowTime;
        break;
      default:
        break;
    }
  }
}

// Named by the question's Id in the quiz folder, e.g. Id 42 with ".jpg" gives "42.jpg".
std::filesystem::path TQuestion::FolderFile(const std::string& suffix) const {
  return GetQuiz()->QuizFolder / (std::to_string(Id) + suffix);
}

// Video gives .flv, flash movie .swf, and any other media type .jpg.
std::filesystem::path TQuestion::GetMediaFileName() const {
  return FolderFile(MediaType == TMediaType::Video        ? ".flv"
                    : MediaType == TMediaType::FlashMovie ? ".swf"
                                                          : ".jpg");
}

bool TQuestion::HasMedia() const { return RegularFileExists(GetMediaFileName()); }

// A missing file is not an error. A video's thumbnail goes too, and the type falls back to
// picture.
void TQuestion::DeleteMedia() {
  std::error_code ec;
  std::filesystem::remove(GetMediaFileName(), ec);
  if (MediaType == TMediaType::Video) std::filesystem::remove(FolderFile("_thumb.jpg"), ec);
  MediaType = TMediaType::Picture;
}

bool TQuestion::HasAudio() const { return RegularFileExists(GetAudioFileName()); }

// for_player writes the HTML of the question and scenario and leaves out the format elements.
// Audio flags and the media attributes are written only when the matching file exists in the
// working folder.
void TQuestion::WriteXml(pugi::xml_node item, bool for_player) {
  const TQuiz* quiz = GetQuiz();
  SetNodeValue(item.append_child("type"), QuestionTypeCode(Type));
  pugi::xml_node q = item.append_child("question");
  SetNodeValue(q, TextToXml(for_player ? GetQuestionHtml() : QuestionText.Text));
  AddAttr(q, "id", Id);
  // Shuffle is always written as "n" for true/false questions.
  AddAttr(q, "shuffle", YesNo(Shuffle && Type != kTrueFalse));
  AddAttr(q, "scorelevel", static_cast<std::int64_t>(ScoreMode));
  AddAttr(q, "points", Points);
  if (MustInclude) AddAttr(q, "include", "y");
  AddAttr(q, "feedback", FeedbackMode == TFeedbackMode::ByQuestion ? "y"
                         : FeedbackMode == TFeedbackMode::ByAnswer ? "a"
                                                                   : "n");
  AddAttr(q, "feedbackok", CorrectFeedback);
  if (quiz->WorkingFileExists(GetCorrectAudioFileName())) AddAttr(q, "audiook", "y");
  AddAttr(q, "actionok", CorrectAction);
  AddAttr(q, "feedbackwrong", WrongFeedback);
  if (quiz->WorkingFileExists(GetWrongAudioFileName())) AddAttr(q, "audiowrong", "y");
  AddAttr(q, "actionwrong", WrongAction);
  // An unlimited -1 is written as 9999, which ReadXml turns back into -1.
  AddAttr(q, "attempts", Attempts == -1 ? 9999 : Attempts);
  if (quiz->WorkingFileExists(GetMediaFileName())) {
    AddAttr(q, "mediatype", static_cast<std::int64_t>(MediaType));
    AddAttr(q, "medianewwindow", MediaNewWindow ? 1 : 0);
    AddAttr(q, "mediaautoplay", MediaAutoPlay ? 1 : 0);
    AddAttr(q, "mediashowcontrols", MediaShowControls ? 1 : 0);
    AddAttr(q, "mediavolume", MediaVolume);
    AddAttr(q, "mediamute", MediaMute);
    AddAttr(q, "mediawidth", MediaWidth);
    AddAttr(q, "mediaheight", MediaHeight);
    AddAttr(q, "mediaduration", MediaDuration);
  }
  if (!ReviewText.empty()) AddAttr(q, "review", TextToXml(ReviewText));
  if (quiz->WorkingFileExists(GetReviewAudioFileName())) AddAttr(q, "review_audio", "y");
  AddAttr(q, "audio", YesNo(quiz->WorkingFileExists(GetAudioFileName())));
  AddAttr(q, "time_limited", YesNo(TimeLimited));
  AddAttr(q, "hh", TimeHours);
  AddAttr(q, "mm", TimeMinutes);
  AddAttr(q, "ss", TimeSeconds);
  AddAttr(q, "time_limited_show", YesNo(ShowTime));
  AddAttr(q, "expanded", Expanded ? 1 : 0);

  pugi::xml_node scenario = item.append_child("scenario");
  SetNodeValue(scenario, TextToXml(for_player ? GetScenarioHtml() : ScenarioText.Text));
  AddAttr(scenario, "scinclude", ScenarioIncluded ? 1 : 0);
  if (!for_player) {
    if (QuestionText.HasFormatting()) QuestionText.WriteFormatXml(item.append_child("question_fmt"));
    if (ScenarioText.HasFormatting()) ScenarioText.WriteFormatXml(item.append_child("scenario_fmt"));
  }
  if (Type == kClickMap) {
    // A click map without an area writes a default one.
    const TClickArea area = ClickArea.value_or(TClickArea{});
    pugi::xml_node answer = item.append_child("answer");
    AddAttr(answer, "left", area.Left);
    AddAttr(answer, "right", area.Right);
    AddAttr(answer, "top", area.Top);
    AddAttr(answer, "bottom", area.Bottom);
    AddAttr(answer, "scaled", YesNo(area.Scaled));
  } else {
    for (auto& answer : Answers) answer->WriteXml(item, for_player);
  }
}

namespace {

// Narrows by keeping the low byte, so an attribute of 300 reads as 44.
std::uint8_t ByteAttr(pugi::xml_node node, const char* name, std::uint8_t current) {
  return static_cast<std::uint8_t>(IntAttr(node, name, current));
}

// The parts of an item a reader looks for, found in one depth-first pass: the first element of
// each named part (names ignoring case) and every answer and answer format in document order.
struct TItemParts {
  pugi::xml_node type, question, scenario, question_fmt, scenario_fmt;
  std::vector<pugi::xml_node> answers;
  std::vector<pugi::xml_node> formats;
};

// A single visit of every descendant records what the reader needs. Answer elements match only the
// exact lowercase name, while the other parts ignore case. Answer and format lists keep document
// order, and only the first of each other part is kept.
void CollectParts(pugi::xml_node item, TItemParts& parts) {
  ForEachDescendant(item, [&parts](pugi::xml_node element) {
    const std::string_view name = element.name();
    auto first = [&](pugi::xml_node& slot, std::string_view wanted) {
      if (!slot && EqualsIgnoreCase(name, wanted)) slot = element;
    };
    // Dispatch on the length: most elements of an item are format runs that match nothing.
    switch (name.size()) {
      case 4:
        first(parts.type, "type");
        break;
      case 6:
        if (name == "answer") parts.answers.push_back(element);
        break;
      case 8:
        first(parts.question, "question");
        first(parts.scenario, "scenario");
        break;
      case 10:
        if (EqualsIgnoreCase(name, "answer_fmt")) parts.formats.push_back(element);
        break;
      case 12:
        first(parts.question_fmt, "question_fmt");
        first(parts.scenario_fmt, "scenario_fmt");
        break;
      default:
        break;
    }
    return true;
  });
}

// The ids of the answer formats, read once; a format without an id matches no answer.
constexpr std::int64_t kNoFormatId = std::numeric_limits<std::int64_t>::min();

// A format without an id gets the int64 minimum, which lies below the int32 range and so equals no
// answer id.
std::vector<std::int64_t> FormatIds(const std::vector<pugi::xml_node>& formats) {
  std::vector<std::int64_t> ids;
  ids.reserve(formats.size());
  for (pugi::xml_node fmt : formats) {
    const pugi::xml_attribute id = AttrIgnoreCase(fmt, "id");
    ids.push_back(id ? SafeStrToInt(id.value(), 0) : kNoFormatId);
  }
  return ids;
}

// Returns the first format whose id equals the answer's, or an empty node when none does.
pugi::xml_node FormatFor(const std::vector<pugi::xml_node>& formats, const std::vector<std::int64_t>& ids,
                         std::int32_t id) {
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (ids[i] == id) return formats[i];
  }
  return {};
}

}  // namespace

// The type is read first so that CreateAnswer below builds answers of the right class. Parts the
// item lacks leave their fields as they were.
void TQuestion::ReadXml(pugi::xml_node item) {
  TQuiz* quiz = GetQuiz();
  TItemParts parts;
  CollectParts(item, parts);
  if (pugi::xml_node type = parts.type) {
    const int t = QuestionTypeFromCode(type.child_value());
    if (t >= 0) SetType(t);
  }
  if (pugi::xml_node q = parts.question) {
    const AttrIndex index(q);
    QuestionText.SetText(TextFromXml(q.child_value()));
    // An item without an id keeps the fresh one, so no two questions share media file names.
    Id = IntAttr(q, "id", Id);
    Shuffle = YesAttr(q, "shuffle");
    // Points and attempts fall back to 0 when absent, not to their current values.
    Points = IntAttr(q, "points", 0);
    const std::string feedback = AttrIgnoreCase(q, "feedback").value();
    FeedbackMode = feedback == "y"   ? TFeedbackMode::ByQuestion
                   : feedback == "a" ? TFeedbackMode::ByAnswer
                                     : TFeedbackMode::None;
    if (pugi::xml_attribute a = AttrIgnoreCase(q, "feedbackok")) CorrectFeedback = WideFromXml(a.value());
    CorrectAction = IntAttr(q, "actionok", CorrectAction);
    if (pugi::xml_attribute a = AttrIgnoreCase(q, "feedbackwrong")) WrongFeedback = WideFromXml(a.value());
    WrongAction = IntAttr(q, "actionwrong", WrongAction);
    Attempts = IntAttr(q, "attempts", 0);
    if (Attempts == 9999) Attempts = -1;
    Expanded = IntAttr(q, "expanded", 0) != 0;  // no edit side effects while reading
    quiz->ShapeChanged();
    ScoreMode = static_cast<TScoreMode>(ByteAttr(q, "scorelevel", 0));
    MustInclude = YesAttr(q, "include");
    // Media, review and time-limit attributes are read only for files whose ReadVersion is 2000 or
    // more. Older files keep the current values.
    if (quiz->ReadVersion >= 2000) {
      MediaType = static_cast<TMediaType>(ByteAttr(q, "mediatype", 0));
      MediaNewWindow = IntAttr(q, "medianewwindow", MediaNewWindow) != 0;
      MediaAutoPlay = IntAttr(q, "mediaautoplay", MediaAutoPlay) != 0;
      MediaShowControls = IntAttr(q, "mediashowcontrols", MediaShowControls) != 0;
      MediaVolume = IntAttr(q, "mediavolume", MediaVolume);
      MediaMute = IntAttr(q, "mediamute", MediaMute);
      MediaWidth = IntAttr(q, "mediawidth", MediaWidth);
      MediaHeight = IntAttr(q, "mediaheight", MediaHeight);
      MediaDuration = IntAttr(q, "mediaduration", MediaDuration);
      ReviewText = TextFromXml(AttrIgnoreCase(q, "review").value());
      TimeLimited = YesAttr(q, "time_limited");
      TimeHours = ByteAttr(q, "hh", TimeHours);
      TimeMinutes = ByteAttr(q, "mm", TimeMinutes);
      TimeSeconds = ByteAttr(q, "ss", TimeSeconds);
      ShowTime = YesAttr(q, "time_limited_show");
    }
  }
  if (pugi::xml_node scenario = parts.scenario) {
    ScenarioText.SetText(TextFromXml(scenario.child_value()));
    ScenarioIncluded = IntAttr(scenario, "scinclude", 0) != 0;
    GetQuiz()->ShapeChanged();
  }
  // The format runs are read after both texts have been set.
  if (pugi::xml_node fmt = parts.question_fmt) QuestionText.ReadFormatXml(fmt);
  if (pugi::xml_node fmt = parts.scenario_fmt) ScenarioText.ReadFormatXml(fmt);

  const std::vector<pugi::xml_node>& answers = parts.answers;
  const std::vector<pugi::xml_node>& formats = parts.formats;
  const std::vector<std::int64_t> format_ids = FormatIds(formats);
  // Answers stored without an id take fresh ones above every id of the item.
  for (pugi::xml_node a : answers) {
    // For example, answers with ids 3 and 7 and an idc of 9 raise LastAnswerId to at least 9
    // before any answer is built.
    LastAnswerId = std::max({LastAnswerId, IntAttr(a, "id", 0), IntAttr(a, "idc", 0)});
  }
  for (pugi::xml_node element : answers) {
    // A click map builds no answer objects. Each answer element overwrites ClickArea, so the last
    // one wins.
    if (Type == kClickMap) {
      ClickArea = TClickArea{IntAttr(element, "left", 0), IntAttr(element, "top", 0), IntAttr(element, "right", 0),
                             IntAttr(element, "bottom", 0), YesAttr(element, "scaled")};
      continue;
    }
    // Answers are appended in document order, not placed after the current answer as AddAnswer
    // would place them.
    std::unique_ptr<TAnswer> answer = CreateAnswer();
    if (!answer) continue;
    TAnswer* added = answer.get();
    Answers.push_back(std::move(answer));
    GetQuiz()->ShapeChanged();
    added->ReadXml(element);
    // A pair's two texts find their formats by Id and by MatchId. MatchId also raises
    // LastAnswerId, so a later fresh id cannot collide with it.
    if (auto* pair = dynamic_cast<TAnswerPair*>(added)) {
      pair->ChoiceText.ReadFormatXml(FormatFor(formats, format_ids, pair->Id));
      pair->MatchText.ReadFormatXml(FormatFor(formats, format_ids, pair->MatchId));
      LastAnswerId = std::max(LastAnswerId, pair->MatchId);
    } else if (auto* ex = dynamic_cast<TAnswerEx*>(added)) {
      // Texts with formatting turned off, as fill-in-blank items have, ignore any stored runs.
      if (ex->AnswerText.AllowFormatting) ex->AnswerText.ReadFormatXml(FormatFor(formats, format_ids, ex->Id));
    }
    // Keeps LastAnswerId at or above every id this question's answers now hold.
    LastAnswerId = std::max(LastAnswerId, added->Id);
  }
}

}  // namespace zv
