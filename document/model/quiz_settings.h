#pragma once
// The quiz-wide settings as one plain struct, and the one table that says where each is kept in
// "quiz.xml" and how its value is spelled there. The quiz XML writer, its reader, the reader of
// older files and the tests all walk the table, so a new setting is a member here and one row.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/model/quiz_codes.h"

namespace zv {

// A date and time as days since 1899-12-30 with the time as the fraction, as the quiz stores it.
using TDateTime = double;

// Every setting starts at its default; the quiz fills the defaults that come from the string table
// or the session (ids, texts, folders) when it is made.
struct TQuizSettings {
  // General and navigation. W: wide texts in UTF-8; A: 8-bit texts.
  std::string QuizId;  // W
  std::string Title;   // W
  bool Locked = false;
  std::uint16_t Width = 650;
  std::uint16_t Height = 480;
  bool SubmitOneAtATime = true;
  bool AllowFinishWithoutAnswering = false;
  bool AllowBreak = false;

  // Access control.
  bool DomainLock = false;
  std::string Domain;  // A
  TAccessAction DomainAction = TAccessAction::ShowText;
  std::string DomainText;  // W
  std::string DomainUrl;   // W
  bool Expires = false;
  TDateTime ExpirationDate = 0;
  TAccessAction ExpirationAction = TAccessAction::ShowText;
  std::string ExpirationText;  // W
  std::string ExpirationUrl;   // W
  bool AskUserId = false;
  bool AskPassword = false;
  TPasswordMethod PasswordMethod = TPasswordMethod::Preset;
  std::string PasswordValue;  // A
  std::string PasswordUrl;    // W
  bool PasswordGetMethod = false;
  bool AskCustomField = false;
  bool CustomFieldRequired = false;

  // Introduction and finish.
  bool ShowIntroduction = true;
  std::string IntroductionText;  // W
  bool ShowResult = true;
  TResultType ResultType = TResultType::PassingScore;
  bool TimeLimited = false;
  std::uint8_t TimeHours = 0;
  std::uint8_t TimeMinutes = 5;
  std::uint8_t TimeSeconds = 0;
  bool ShowTime = true;
  std::uint8_t PassingScore = 60;
  std::string PassMessage;  // W
  TFinishAction PassAction = TFinishAction::Close;
  std::string PassSwf, PassUrl, PassExe;  // W
  bool Certificate = false;
  std::string FailMessage;  // W
  TFinishAction FailAction = TFinishAction::Close;
  std::string FailSwf, FailUrl, FailExe;  // W
  std::string InfoMessage;                // W
  TFinishAction InfoAction = TFinishAction::Close;
  std::string InfoSwf, InfoUrl, InfoExe;  // W

  // Reporting and course manifest.
  // Off for a new quiz: the hosted results store that method 4 with the preset names does not exist,
  // so a quiz starting with it would stop its first export to ask for a store address.
  bool ReportingEnabled = false;
  TReportingLevel ReportingLevel = TReportingLevel::Score;
  TReportingMethod ReportingMethod = TReportingMethod::Scorevault;
  bool ScorevaultPreset = true;
  std::string ScorevaultUrl;  // W
  // The secret the results store asks for before it hands out results; kept in the project file
  // only, never in the published quiz, and deployed beside the store by the export.
  std::string ReadKey;
  std::string Emails;  // W
  bool SendEmailPreset = true;
  std::string SendEmailUrl;  // W
  bool AllowContinue = true;
  std::string CourseIdentifier, CourseTitle, CourseDescription;  // W
  bool CourseVersionIncluded = true;
  std::string CourseVersion;  // W
  bool CourseSubjectIncluded = true;
  std::string CourseSubject;  // W
  TScoVersion ScoVersion = TScoVersion::Scorm12;
  std::string ScoIdentifier;  // W
  std::string ScoTitle;       // W
  bool MasteryScoreIncluded = false;
  std::string ScriptScoreUrl;  // W
  bool ScriptScoreGet = false;

  // Export settings.
  TExportFormat ExportFormat = TExportFormat::Flash;
  bool ZipFlash = false;
  std::string PlayerStyle;  // A
  TStandalonePlatform StandalonePlatform = TStandalonePlatform::Windows;
  std::string StandaloneTitle;  // W
  bool FullScreen = false;
  bool AutorunCd = false;
  TDocAudience DocAudience = TDocAudience::Student;
  bool DocHelpColumn = true;
  TExportOutput ExportOutput = TExportOutput::Disk;
  std::string OutputFolder;  // A
  bool OpenFolder = false;
  bool ViewOutput = true;
  std::string FtpServer;  // 8-bit, at most 255 characters
  std::int32_t FtpPort = 21;
  std::string FtpPath;
  bool FtpPassive = false;
  TFtpTls FtpTls = TFtpTls::WhenOffered;
  std::string FtpUserName, FtpPassword, FtpProxyServer;
  std::int32_t FtpProxyPort = 0;
};

// How a setting's value is spelled in the XML.
enum class TSettingCoding : std::uint8_t {
  Flag,       // "1" or "0"; read as any number other than 0
  Number,     // a decimal number
  Wide,       // a wide text, UTF-8 as it stands (line ends read as CR)
  Ansi,       // an 8-bit text, converted to UTF-8 (line ends read as CR)
  Raw,        // bytes as they stand: ids, paths, host and style names
  TrueFalse,  // "True" or "False"; read by its first letter (t/y, f/n), anything else damages the file
  Date,       // the date alone as "yy", "mm" and "dd" attributes; a date that does not exist damages the file
  Folder,     // a folder as it stands; an empty one in a current file reads as the desktop
  Secret,     // written empty (kept in the user's credential store instead); read as Raw
  ReadKey,    // kept only when it is a key of our making; any other value leaves the quiz its own
};

// Which documents carry a setting.
enum class TSettingScope : std::uint8_t {
  Always,     // every document, the current-question one included
  WholeQuiz,  // every document but the current-question one
  Project,    // the project's document only
  Course,     // the project's document, except one built for a preview
};

// How a read value is taken (bits of TSettingReading::Rules).
enum TSettingRule : std::uint8_t {
  kStrictNumber = 1,    // an element text that is not a number damages the file
  kMissingIsZero = 2,   // an element without the attribute sets 0 (false)
  kKeepIfEmpty = 4,     // an empty value leaves the setting as it is
  kCut255 = 8,          // a text is cut to 255 bytes
  kClamp = 16,          // a number is held to Min..Max
  kOutsideIsZero = 32,  // a number outside Min..Max reads as 0
};

// Marks a setting that older files keep where current files do.
inline constexpr const char* kSamePlace = "=";

// How a setting is read back, and where older files (below format version 2000) keep it:
// OldElement null means they do not have it, kSamePlace where current files keep it.
struct TSettingReading {
  std::uint8_t Rules = 0;
  std::int32_t Min = 0, Max = 0;
  const char* OldElement = nullptr;
  const char* OldAttribute = nullptr;
};

// One setting: its name (the member's), where it is, how it is spelled, which member holds it.
// Element is a path of element names below "general" separated by '/'; a null Attribute means the
// element's own text. The name is how the player's script and the tests find a row.
struct TQuizSetting {
  const char* Name;
  const char* Element;
  const char* Attribute;
  TSettingCoding Coding;
  TSettingScope Scope;
  TSettingReading Reading;
  // The member: a text, the date, or a number (flags, codes and enums as their numbers).
  std::string TQuizSettings::*Text = nullptr;
  TDateTime TQuizSettings::*Date = nullptr;
  std::int64_t (*GetNumber)(const TQuizSettings&) = nullptr;
  void (*SetNumber)(TQuizSettings&, std::int64_t) = nullptr;
};

namespace setting_detail {
template <auto Member>
std::int64_t Get(const TQuizSettings& s) {
  return static_cast<std::int64_t>(s.*Member);
}
template <auto Member>
void Set(TQuizSettings& s, std::int64_t value) {
  using T = std::remove_cvref_t<decltype(s.*Member)>;
  if constexpr (std::is_same_v<T, bool>) {
    s.*Member = value != 0;
  } else if constexpr (std::is_enum_v<T>) {
    // Codes keep whatever number the file holds, cut to their width like any byte.
    s.*Member = static_cast<T>(static_cast<std::underlying_type_t<T>>(value));
  } else {
    s.*Member = static_cast<T>(value);
  }
}
}  // namespace setting_detail

const TQuizSetting& QuizSettingOfGetter(std::int64_t (*getter)(const TQuizSettings&));

// A row for the member: any member type the codings know (text, date, bool, integer, enum).
template <auto Member>
TQuizSetting SettingRow(const char* name, const char* element, const char* attribute, TSettingCoding coding,
                        TSettingScope scope, TSettingReading reading = {}) {
  using T = std::remove_cvref_t<decltype(std::declval<TQuizSettings&>().*Member)>;
  TQuizSetting row{name, element, attribute, coding, scope, reading};
  if constexpr (std::is_same_v<T, std::string>) {
    row.Text = Member;
  } else if constexpr (std::is_same_v<T, TDateTime>) {
    row.Date = Member;
  } else {
    row.GetNumber = &setting_detail::Get<Member>;
    row.SetNumber = &setting_detail::Set<Member>;
  }
  return row;
}

// Every setting in the order the writer puts them in "quiz.xml".
std::span<const TQuizSetting> QuizSettingRows();

// The row of the named setting; null when there is none.
const TQuizSetting* FindQuizSetting(std::string_view name);

// The row of the member. A member without a row is a fault of the caller's: it throws std::logic_error.
const TQuizSetting& QuizSettingOf(std::string TQuizSettings::*member);
template <auto Member>
const TQuizSetting& QuizSettingOf() {
  using T = std::remove_cvref_t<decltype(std::declval<TQuizSettings&>().*Member)>;
  static_assert(!std::is_same_v<T, TDateTime>, "the date is shown by its own control");
  if constexpr (std::is_same_v<T, std::string>) {
    return QuizSettingOf(Member);
  } else {
    // A function has one address in the whole program, so the row's getter names its member.
    return QuizSettingOfGetter(&setting_detail::Get<Member>);
  }
}

}  // namespace zv
