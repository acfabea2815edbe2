#pragma once
// A question of a category: its type, texts, scoring, feedback, branching, attempts, time limit,
// media and ordered answers, with the type table that decides the answer class.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/answers.h"
#include "document/model/formatted_text.h"
#include "document/model/item_ids.h"
#include "document/model/quiz_codes.h"

namespace zv {

class TCategory;
class TQuiz;

// What "apply to all questions" copies from a question to the others of its category; the values
// are the items' tags in the Question tab's menu.
enum class TQuestionSetting : int {
  Shuffle = 1,
  ScoreMode = 2,  // where the type allows score by answer
  FeedbackMode = 3,
  FeedbackByAnswer = 4,  // the feedback mode, where the type allows feedback by answer
  Attempts = 5,
  TimeLimit = 6,
};

enum QuestionType : int {
  kTrueFalse = 0,
  kSingleAnswer = 1,
  kMultipleAnswers = 2,
  kFillInBlank = 3,
  kWordBank = 4,
  kMatch = 5,
  kOrder = 6,
  kNumerical = 7,
  kClickMap = 8,
};
inline constexpr int kQuestionTypeCount = 9;

// The XML code of a type ("tf", "mc", ...); -1 for a code that is not read back.
const char* QuestionTypeCode(int type);
int QuestionTypeFromCode(const std::string& code);
// The type's name from the string table.
std::string QuestionTypeCaption(int type);

// The click area of a click-map question, in picture pixels.
struct TClickArea {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool Scaled = false;
  bool operator==(const TClickArea&) const = default;
};

class TQuestion {
 public:
  explicit TQuestion(TCategory* category);
  ~TQuestion();
  TQuestion(const TQuestion&) = delete;
  TQuestion& operator=(const TQuestion&) = delete;

  std::uint8_t Type = kSingleAnswer;
  std::int32_t Points = 10;
  bool Shuffle = true;
  std::int32_t Attempts = -1;   // -1 unlimited
  std::string CorrectFeedback;  // wide
  std::string WrongFeedback;    // wide
  bool ScenarioIncluded = false;
  bool Expanded = true;
  TScoreMode ScoreMode = TScoreMode::ByQuestion;
  TFeedbackMode FeedbackMode = TFeedbackMode::None;
  bool MustInclude = false;
  std::int32_t CorrectAction = 0;  // 0 default course, -1 finish, else a question id
  std::int32_t WrongAction = 0;
  bool TimeLimited = false;
  std::uint8_t TimeHours = 0;
  std::uint8_t TimeMinutes = 0;
  std::uint8_t TimeSeconds = 5;
  bool ShowTime = true;
  std::string ReviewText;      // 8-bit
  TMediaType MediaType = TMediaType::Picture;
  bool MediaNewWindow = false;
  bool MediaAutoPlay = true;
  bool MediaShowControls = true;
  std::int32_t MediaVolume = 100;
  std::int32_t MediaMute = 0;
  std::int32_t MediaWidth = 320;
  std::int32_t MediaHeight = 240;
  std::int32_t MediaDuration = 0;
  std::int32_t Id = 0;
  TCategory* Category;
  TFormattedText QuestionText{this};
  TFormattedText ScenarioText{this};
  std::vector<std::unique_ptr<TAnswer>> Answers;
  std::optional<TClickArea> ClickArea;  // type 8 only
  std::int32_t LastAnswerId = 0;

  int GetIndex() const;
  TQuiz* GetQuiz() const;

  // Plain 8-bit texts of the editors.
  std::string GetQuestionText() const { return QuestionText.Text; }
  void SetQuestionText(const std::string& text) { QuestionText.SetText(text); }
  std::string GetScenarioText() const { return ScenarioText.Text; }
  void SetScenarioText(const std::string& text) { ScenarioText.SetText(text); }
  void SetScenarioIncluded(bool value);
  std::string GetQuestionHtml() const { return QuestionText.GetFlashHtml(); }
  std::string GetScenarioHtml() const { return ScenarioText.GetFlashHtml(); }
  // Speech markup (8-bit) of the scenario, the question and, when asked and the type has choices, the answers.
  std::string GetSpeechText(bool speak_answers) const;

  void SetShuffle(bool value) { Shuffle = value; }
  void SetPoints(int points) { Points = points; }
  std::string GetTypeCaption() const { return QuestionTypeCaption(Type); }

  // A new answer of the type's class (none for a click map), not yet in the list.
  std::unique_ptr<TAnswer> CreateAnswer();
  // Creates, places (after the current answer of this question, else last) and numbers a new answer.
  TAnswer* AddAnswer();
  std::int32_t NextAnswerId() { return NextItemId(LastAnswerId); }
  bool CanAddAnswer() const;
  bool AllowsScoreByAnswer() const { return Type >= kSingleAnswer && Type <= kMatch; }
  bool AllowsFeedbackByAnswer() const { return Type == kSingleAnswer || Type == kWordBank; }
  bool AllowsShuffle() const {
    return Type == kSingleAnswer || Type == kMultipleAnswers || Type == kWordBank || Type == kMatch;
  }
  bool MoveBy(int delta);
  // Snapshots the answer on the undo list, then removes it.
  void DeleteAnswer(int index);
  void ClearAnswers();
  // Changes only the type.
  void SetType(int type);
  // Converts the question and its answers to another type.
  void ChangeType(int type);
  void ApplySettingToCategory(TQuestionSetting kind);
  // Opens or closes the question on the outline; marks the quiz modified.
  void SetExpanded(bool value);
  bool IsExpanded() const { return Expanded; }

  // Media and sounds in the working folder, named after the id.
  std::filesystem::path GetMediaFileName() const;
  bool HasMedia() const;
  void DeleteMedia();
  std::filesystem::path GetAudioFileName() const { return FolderFile(".mp3"); }
  std::filesystem::path GetCorrectAudioFileName() const { return FolderFile("c.mp3"); }
  std::filesystem::path GetWrongAudioFileName() const { return FolderFile("i.mp3"); }
  std::filesystem::path GetReviewAudioFileName() const { return FolderFile("r.mp3"); }
  bool HasAudio() const;

  // The question's elements inside its "item" element.
  void WriteXml(pugi::xml_node item, bool for_player);
  void ReadXml(pugi::xml_node item);

  // Whether the outline shows the scenario row.
  bool ScenarioShown() const { return Expanded && ScenarioIncluded; }
  // The question, then each of its answers, into the Syntax Check list.
  void CheckSyntax() const;

 private:
  std::filesystem::path FolderFile(const std::string& suffix) const;
  // Releases one answer; the quiz forgets its focused text if it was one of the answer's.
  void ReleaseAnswer(int index);
};

}  // namespace zv
