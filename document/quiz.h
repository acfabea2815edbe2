#pragma once
// The open quiz: every quiz-wide setting with its default, the ordered categories, the grades, the
// player design, the player captions and the undo list, and the working folder that holds the
// quiz's media and sounds under fixed names. One quiz is open at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/category.h"
#include "document/design.h"
#include "document/formatted_text.h"
#include "document/grades.h"
#include "document/undo_list.h"

namespace zv {

class QuizHost;

// A date and time as days since 1899-12-30 with the time as the fraction, as the quiz stores it.
using TDateTime = double;
TDateTime DateTimeNow();
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);

class TQuiz {
 public:
  // Builds a new quiz with its defaults in a fresh working folder (zv::Error when none can be made).
  // The host may be null.
  explicit TQuiz(QuizHost* host = nullptr);
  ~TQuiz();
  TQuiz(const TQuiz&) = delete;
  TQuiz& operator=(const TQuiz&) = delete;

  QuizHost* Host;
  // The working folder of this quiz; deleted with the quiz.
  std::filesystem::path QuizFolder;

  // Editing state.
  bool ShowPoints = true;
  bool Modified = false;
  bool InsertMode = true;
  TUndoList UndoList;
  std::int32_t LastCategoryId = 0;
  std::int32_t LastQuestionId = 0;

  // General and navigation. W: wide texts in UTF-8; A: 8-bit texts.
  std::string QuizId;  // W
  std::string Title;   // W
  bool SubmitOneAtATime = true;
  bool AllowFinishWithoutAnswering = false;
  bool AllowBreak = false;
  std::uint16_t Width = 650;
  std::uint16_t Height = 480;

  // Access control.
  bool DomainLock = false;
  std::string Domain;  // A
  std::uint8_t DomainAction = 0;
  std::string DomainText;  // W
  std::string DomainUrl;   // W
  bool Expires = false;
  TDateTime ExpirationDate = 0;
  std::uint8_t ExpirationAction = 0;
  std::string ExpirationText;  // W
  std::string ExpirationUrl;   // W
  bool AskUserId = false;
  bool AskPassword = false;
  std::uint8_t PasswordMethod = 0;  // 0 pre-set, 1 user accounts, 2 online check
  std::string PasswordValue;        // A
  std::string PasswordUrl;          // W
  bool PasswordGetMethod = false;
  bool AskCustomField = false;
  bool CustomFieldRequired = false;

  // Introduction and finish.
  bool ShowIntroduction = true;
  std::string IntroductionText;  // W
  bool ShowResult = true;
  std::uint8_t ResultType = 0;  // 0 passing score, 1 grade level
  bool TimeLimited = false;
  std::uint8_t TimeHours = 0;
  std::uint8_t TimeMinutes = 5;
  std::uint8_t TimeSeconds = 0;
  bool ShowTime = true;
  std::uint8_t PassingScore = 60;
  std::string PassMessage;  // W
  std::uint8_t PassAction = 3;
  std::string PassSwf, PassUrl, PassExe;  // W
  bool Certificate = false;
  std::string FailMessage;  // W
  std::uint8_t FailAction = 3;
  std::string FailSwf, FailUrl, FailExe;  // W
  std::string InfoMessage;                // W
  std::uint8_t InfoAction = 3;
  std::string InfoSwf, InfoUrl, InfoExe;  // W
  TGrades Grades;

  // Reporting and course manifest.
  bool ReportingEnabled = true;
  std::uint8_t ReportingLevel = 0;
  std::uint8_t ReportingMethod = 4;
  bool ScorevaultPreset = true;
  std::string ScorevaultUrl;  // W
  std::string Emails;         // W
  bool SendEmailPreset = true;
  std::string SendEmailUrl;  // W
  bool AllowContinue = true;
  std::string CourseIdentifier, CourseTitle, CourseDescription;  // W
  bool CourseVersionIncluded = true;
  std::string CourseVersion;  // W
  bool CourseSubjectIncluded = true;
  std::string CourseSubject;  // W
  std::uint8_t ScoVersion = 0;
  std::string ScoIdentifier;  // W
  std::string ScoTitle;       // W
  bool MasteryScoreIncluded = false;
  std::string ScriptScoreUrl;  // W
  bool ScriptScoreGet = false;

  // Export settings.
  std::uint8_t ExportFormat = 0;  // 0 Flash, 1 standalone player, 2 document
  bool ZipFlash = false;
  std::string PlayerStyle;  // A
  std::uint8_t StandalonePlatform = 0;
  std::string StandaloneTitle;  // W
  bool FullScreen = false;
  bool AutorunCd = false;
  std::uint8_t DocAudience = 0;
  bool DocHelpColumn = true;
  std::uint8_t ExportOutput = 0;  // 0 disk, 1 FTP
  std::string OutputFolder;       // A
  bool OpenFolder = false;
  bool ViewOutput = true;
  std::string FtpServer;  // 8-bit, at most 255 characters
  std::int32_t FtpPort = 21;
  std::string FtpPath;
  bool FtpPassive = false;
  std::string FtpUserName, FtpPassword, FtpProxyServer;
  std::int32_t FtpProxyPort = 0;

  // Design, captions, outline and file.
  TQDesign Design;
  pugi::xml_document Captions;
  bool Locked = false;
  std::vector<std::unique_ptr<TCategory>> Categories;
  std::string Folder;     // folder of the project file; empty until the quiz has a file
  std::string FileTitle;  // project file name without ".pzv"
  std::uint8_t NewQuestionType = 1;
  TQEdit* CurrentEdit = nullptr;
  std::int32_t Version = 2000;

  // Marks or clears unsaved changes; becoming modified runs the syntax check again.
  void SetModified(bool value);
  std::int32_t NextCategoryId() { return ++LastCategoryId; }
  std::int32_t NextQuestionId() { return ++LastQuestionId; }

  TCategory* GetCurrentCategory() const;
  TQuestion* GetCurrentQuestion() const;
  TAnswer* GetCurrentAnswer() const;
  int GetQuestionCount() const;
  int GetTotalPoints() const;
  TQuestion* FindQuestionById(int id) const;

  // A new category after the current one (else last), with a new id and name.
  TCategory* AddCategory();
  // Snapshots the category on the undo list, then removes it.
  void DeleteCategory(int index);
  std::string GetNewCategoryName() const;
  void ApplyCategorySettingToAll(int kind);
  // Forgets the focused text when it belongs to an item being released.
  void ForgetEdits(const std::vector<TQEdit*>& edits);

  // Quiz-level media in the working folder (patterns and textures may be data-tree files).
  std::filesystem::path GetIntroImageFileName() const { return QuizFolder / "quiz.jpg"; }
  bool HasIntroImage() const;
  void DeleteIntroImage();
  std::filesystem::path GetIntroAudioFileName() const { return QuizFolder / "quiz.mp3"; }
  bool HasIntroAudio() const;
  std::filesystem::path GetPassAudioFileName() const { return QuizFolder / "results_pass.mp3"; }
  bool HasPassAudio() const;
  std::filesystem::path GetFailAudioFileName() const { return QuizFolder / "results_fail.mp3"; }
  bool HasFailAudio() const;
  std::filesystem::path GetInfoAudioFileName() const { return QuizFolder / "results_info.mp3"; }
  bool HasInfoAudio() const;
  std::filesystem::path GetBackgroundPatternFileName() const;
  bool HasBackgroundPattern() const;
  void DeleteBackgroundPattern();
  std::filesystem::path GetBackgroundTextureFileName() const;
  bool HasBackgroundTexture() const;
  void DeleteBackgroundTexture();
  std::filesystem::path GetPanelPatternFileName() const;
  bool HasPanelPattern() const;
  void DeletePanelPattern();
  std::filesystem::path GetPanelTextureFileName() const;
  bool HasPanelTexture() const;
  void DeletePanelTexture();

  // Player captions: groups below the "language" root holding items with an "id".
  void LoadDefaultCaptions();
  // Loads captions from a file; false (captions unchanged) when it cannot be read.
  bool LoadCaptions(const std::filesystem::path& file);
  std::string GetCaption(const std::string& group, const std::string& id) const;  // 8-bit
  void SetCaption(const std::string& group, const std::string& id, const std::string& text);
  void WriteCaptionsXml(pugi::xml_node parent) const;

  // Player design.
  TDesignPictures GetDesignPictures() const;
  void WriteDesignXml(pugi::xml_node parent) const;
  std::string GetDesignXml() const;
  void ReadDesignXml(pugi::xml_node design);
  void SetManifestDefaults();

 private:
  pugi::xml_node FindCaption(const std::string& group, const std::string& id) const;
};

}  // namespace zv
