// The table of quiz settings, in the order the quiz XML holds them.
#include "document/model/quiz_settings.h"

#include <stdexcept>
#include <vector>

namespace zv {

namespace {

using Q = TQuizSettings;
using C = TSettingCoding;
using S = TSettingScope;

// A row named after its member.
#define ZV_SETTING(member, ...) SettingRow<&Q::member>(#member, __VA_ARGS__)

// Kept where current files keep it in older files too.
constexpr TSettingReading kOld{.OldElement = kSamePlace};

// Builds every row once, in the order the writer puts them in "quiz.xml". Each ZV_SETTING turns
// the member's own name into the row's Name and passes the rest to SettingRow, which fills Text,
// Date or the number getter and setter by the member's type. A row given no reading has a null
// OldElement, so files below format version 2000 are not read for it.
std::vector<TQuizSetting> BuildRows() {
  // Used for SubmitOneAtATime alone: its value is the element's own text, which must be a number
  // or the file is damaged, and older files keep it in the same place.
  const TSettingReading strict_old{.Rules = kStrictNumber, .OldElement = kSamePlace};
  // Width and Height are held to 200..1600 as they are read: a stored width of 2000 reads as 1600
  // and one of 100 reads as 200. Both members are 16-bit, so the clamped value always fits.
  const TSettingReading size{.Rules = kClamp, .Min = 200, .Max = 1600, .OldElement = kSamePlace};
  // The five 8-bit FTP texts (server, path, user name, password, proxy server) are cut to 255
  // bytes on reading, the limit the FtpServer member states.
  const TSettingReading ftp_text{.Rules = kCut255, .OldElement = kSamePlace};
  // Some rows carry their own reading: PassingScore is read in older files from "finish/score"
  // with the attribute "value"; the three finish actions take the element text strictly; FtpTls
  // reads any number outside 0..2 as 0, which is WhenOffered; QuizId keeps its made-up id when the
  // file holds an empty one.
  return {
      ZV_SETTING(QuizId, "quizid", nullptr, C::Raw, S::Always, {.Rules = kKeepIfEmpty}),
      ZV_SETTING(Title, "title", nullptr, C::Wide, S::Always, kOld),
      ZV_SETTING(Locked, "lock", nullptr, C::TrueFalse, S::Always),
      ZV_SETTING(Width, "size", "width", C::Number, S::Always, size),
      ZV_SETTING(Height, "size", "height", C::Number, S::Always, size),
      ZV_SETTING(SubmitOneAtATime, "qoptions/submitone", nullptr, C::Flag, S::Always, strict_old),
      ZV_SETTING(AllowFinishWithoutAnswering, "qoptions/submitone", "finish", C::Flag, S::Always, kOld),
      ZV_SETTING(AllowBreak, "qoptions/submitone", "take", C::Flag, S::Always, kOld),

      ZV_SETTING(DomainLock, "domainlock", "lock", C::Flag, S::WholeQuiz),
      ZV_SETTING(Domain, "domainlock", "domain", C::Ansi, S::WholeQuiz),
      ZV_SETTING(DomainAction, "domainlock", "action", C::Number, S::WholeQuiz),
      ZV_SETTING(DomainText, "domainlock", "text", C::Wide, S::WholeQuiz),
      ZV_SETTING(DomainUrl, "domainlock", "url", C::Wide, S::WholeQuiz),
      ZV_SETTING(Expires, "expirationdate", "expiration", C::Flag, S::WholeQuiz),
      ZV_SETTING(ExpirationDate, "expirationdate", nullptr, C::Date, S::WholeQuiz),
      ZV_SETTING(ExpirationAction, "expirationdate", "action", C::Number, S::WholeQuiz),
      ZV_SETTING(ExpirationText, "expirationdate", "text", C::Wide, S::WholeQuiz),
      ZV_SETTING(ExpirationUrl, "expirationdate", "url", C::Wide, S::WholeQuiz),
      ZV_SETTING(AskUserId, "login", "userid", C::Flag, S::WholeQuiz, kOld),
      ZV_SETTING(AskPassword, "login", "password", C::Flag, S::WholeQuiz, kOld),
      // Older files say only whether the password is pre-set ("presetpassword"); their reader maps it.
      ZV_SETTING(PasswordMethod, "login", "passwordmethod", C::Number, S::WholeQuiz),
      ZV_SETTING(PasswordValue, "login", "passwordvalue", C::Ansi, S::WholeQuiz, kOld),
      ZV_SETTING(PasswordUrl, "login", "passwordurl", C::Wide, S::WholeQuiz, kOld),
      ZV_SETTING(PasswordGetMethod, "login", "getmethod", C::Flag, S::WholeQuiz, kOld),
      ZV_SETTING(AskCustomField, "login", "custom", C::Flag, S::WholeQuiz),
      ZV_SETTING(CustomFieldRequired, "login", "custom_required", C::Flag, S::WholeQuiz),
      ZV_SETTING(IntroductionText, "introduction", nullptr, C::Wide, S::WholeQuiz, kOld),
      ZV_SETTING(ShowIntroduction, "introduction", "show", C::Flag, S::WholeQuiz, kOld),

      ZV_SETTING(ShowResult, "finish", "showresult", C::Flag, S::Always),
      ZV_SETTING(ResultType, "finish", "resulttype", C::Number, S::Always),
      ZV_SETTING(TimeLimited, "finish/time", "limited", C::Flag, S::Always, kOld),
      ZV_SETTING(TimeHours, "finish/time", "hh", C::Number, S::Always, kOld),
      ZV_SETTING(TimeMinutes, "finish/time", "mm", C::Number, S::Always, kOld),
      ZV_SETTING(TimeSeconds, "finish/time", "ss", C::Number, S::Always, kOld),
      ZV_SETTING(ShowTime, "finish/time", "show", C::Flag, S::Always, kOld),
      ZV_SETTING(PassingScore, "finish/onpass", "score", C::Number, S::Always,
                 {.Rules = kMissingIsZero, .OldElement = "finish/score", .OldAttribute = "value"}),
      ZV_SETTING(Certificate, "finish/onpass", "certificate", C::Flag, S::Always, {.Rules = kMissingIsZero}),
      ZV_SETTING(PassMessage, "finish/onpass/message", nullptr, C::Wide, S::Always),
      ZV_SETTING(PassAction, "finish/onpass/action", nullptr, C::Number, S::Always,
                 {.Rules = kStrictNumber, .OldElement = "finish/actionpass"}),
      ZV_SETTING(PassSwf, "finish/onpass/action", "swf", C::Wide, S::Always,
                 {.OldElement = "finish/actionpass", .OldAttribute = "swf"}),
      ZV_SETTING(PassUrl, "finish/onpass/action", "url", C::Wide, S::Always,
                 {.OldElement = "finish/actionpass", .OldAttribute = "url"}),
      ZV_SETTING(PassExe, "finish/onpass/action", "exe", C::Wide, S::Always,
                 {.OldElement = "finish/actionpass", .OldAttribute = "exe"}),
      ZV_SETTING(FailMessage, "finish/onfail/message", nullptr, C::Wide, S::Always),
      ZV_SETTING(FailAction, "finish/onfail/action", nullptr, C::Number, S::Always,
                 {.Rules = kStrictNumber, .OldElement = "finish/actionfail"}),
      ZV_SETTING(FailSwf, "finish/onfail/action", "swf", C::Wide, S::Always,
                 {.OldElement = "finish/actionfail", .OldAttribute = "swf"}),
      ZV_SETTING(FailUrl, "finish/onfail/action", "url", C::Wide, S::Always,
                 {.OldElement = "finish/actionfail", .OldAttribute = "url"}),
      ZV_SETTING(FailExe, "finish/onfail/action", "exe", C::Wide, S::Always,
                 {.OldElement = "finish/actionfail", .OldAttribute = "exe"}),
      ZV_SETTING(InfoMessage, "finish/info/message", nullptr, C::Wide, S::Always),
      ZV_SETTING(InfoAction, "finish/info/action", nullptr, C::Number, S::Always, {.Rules = kStrictNumber}),
      ZV_SETTING(InfoSwf, "finish/info/action", "swf", C::Wide, S::Always),
      ZV_SETTING(InfoUrl, "finish/info/action", "url", C::Wide, S::Always),
      ZV_SETTING(InfoExe, "finish/info/action", "exe", C::Wide, S::Always),

      ZV_SETTING(ReportingEnabled, "reporting", "enable", C::Flag, S::Always, kOld),
      ZV_SETTING(ReportingMethod, "reporting", "method", C::Number, S::Always, kOld),
      ZV_SETTING(ReportingLevel, "reporting", "level", C::Number, S::Always, kOld),
      ZV_SETTING(AllowContinue, "reporting", "allowcontinue", C::Flag, S::Always),
      ZV_SETTING(ScorevaultPreset, "reporting", "scorevaultpreset", C::Flag, S::Always),
      ZV_SETTING(ScorevaultUrl, "reporting", "scorevaulturl", C::Wide, S::Always),
      ZV_SETTING(ReadKey, "reporting", "readkey", C::ReadKey, S::Project),
      ZV_SETTING(Emails, "reporting", "emails", C::Wide, S::Always),
      ZV_SETTING(SendEmailPreset, "reporting", "sendemailpreset", C::Flag, S::Always),
      ZV_SETTING(SendEmailUrl, "reporting", "sendemailurl", C::Wide, S::Always),
      ZV_SETTING(ScriptScoreUrl, "reporting", "scriptscoreurl", C::Wide, S::Always, kOld),
      ZV_SETTING(ScriptScoreGet, "reporting", "scriptscoreget", C::Flag, S::Always, kOld),

      ZV_SETTING(CourseIdentifier, "manifest/course_identifier", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(CourseTitle, "manifest/course_title", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(CourseDescription, "manifest/course_description", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(CourseVersion, "manifest/course_version", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(CourseVersionIncluded, "manifest/course_version", "include", C::Flag, S::Course, kOld),
      ZV_SETTING(CourseSubject, "manifest/course_subject", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(CourseSubjectIncluded, "manifest/course_subject", "include", C::Flag, S::Course, kOld),
      ZV_SETTING(ScoIdentifier, "manifest/sco_identifier", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(ScoVersion, "manifest/sco_identifier", "version", C::Number, S::Course, kOld),
      ZV_SETTING(ScoTitle, "manifest/sco_title", nullptr, C::Wide, S::Course, kOld),
      ZV_SETTING(MasteryScoreIncluded, "manifest/masteryscore", "include", C::Flag, S::Course, kOld),

      ZV_SETTING(ExportFormat, "exportformat/type", nullptr, C::Number, S::Project, kOld),
      ZV_SETTING(ZipFlash, "exportformat/flash", "zip", C::Flag, S::Project, kOld),
      ZV_SETTING(PlayerStyle, "exportformat/flash", "style", C::Raw, S::Project, kOld),
      ZV_SETTING(StandaloneTitle, "exportformat/standalone", nullptr, C::Wide, S::Project, kOld),
      // Older files: their reader sets the first platform whatever the file says.
      ZV_SETTING(StandalonePlatform, "exportformat/standalone", "os", C::Number, S::Project, kOld),
      ZV_SETTING(FullScreen, "exportformat/standalone", "fullscreen", C::Flag, S::Project, kOld),
      ZV_SETTING(AutorunCd, "exportformat/standalone", "autoruncd", C::Flag, S::Project, kOld),
      ZV_SETTING(DocAudience, "exportformat/doc", "target", C::Number, S::Project, kOld),
      ZV_SETTING(DocHelpColumn, "exportformat/doc/student", "includehelpcolumn", C::Flag, S::Project, kOld),
      ZV_SETTING(ExportOutput, "exportoutput/type", nullptr, C::Number, S::Project, kOld),
      ZV_SETTING(OutputFolder, "exportoutput/disk", "location", C::Folder, S::Project, kOld),
      ZV_SETTING(OpenFolder, "exportoutput/disk", "openfolder", C::Flag, S::Project, kOld),
      ZV_SETTING(ViewOutput, "exportoutput/disk", "viewoutput", C::Flag, S::Project, kOld),
      ZV_SETTING(FtpServer, "exportoutput/ftp", "server", C::Raw, S::Project, ftp_text),
      ZV_SETTING(FtpPort, "exportoutput/ftp", "port", C::Number, S::Project, kOld),
      ZV_SETTING(FtpPath, "exportoutput/ftp", "path", C::Raw, S::Project, ftp_text),
      ZV_SETTING(FtpPassive, "exportoutput/ftp", "passive", C::Flag, S::Project, kOld),
      ZV_SETTING(FtpTls, "exportoutput/ftp", "tls", C::Number, S::Project,
                 {.Rules = kOutsideIsZero, .Min = 0, .Max = 2, .OldElement = kSamePlace}),
      ZV_SETTING(FtpUserName, "exportoutput/ftp", "username", C::Raw, S::Project, ftp_text),
      // Projects of older versions carry the password in clear; newer ones leave it empty.
      ZV_SETTING(FtpPassword, "exportoutput/ftp", "password", C::Secret, S::Project, ftp_text),
      ZV_SETTING(FtpProxyServer, "exportoutput/ftp", "proxyserver", C::Raw, S::Project, ftp_text),
      ZV_SETTING(FtpProxyPort, "exportoutput/ftp", "proxyport", C::Number, S::Project, kOld),
  };
}

#undef ZV_SETTING

}  // namespace

// The table is built on the first call and kept for the rest of the program. The initialisation of
// a function-local static runs once even under concurrent first calls, and the vector is never
// changed afterwards, so every span handed out stays valid.
std::span<const TQuizSetting> QuizSettingRows() {
  // Later calls return this same vector, so the rows keep their addresses; FindQuizSetting and the
  // QuizSettingOf lookups return pointers and references into it.
  static const std::vector<TQuizSetting> rows = BuildRows();
  return rows;
}

// Finds a row by its name, which is the member's name as ZV_SETTING spells it, for example
// "FtpTls". The search is linear over about a hundred rows, and an unknown name gives null rather
// than a throw.
const TQuizSetting* FindQuizSetting(std::string_view name) {
  for (const TQuizSetting& row : QuizSettingRows()) {
    // Compares the string_view with the row's C string by content; the first row whose name
    // matches is returned.
    if (name == row.Name) return &row;
  }
  return nullptr;
}

// Finds the row of a text member by comparing member pointers. Only rows made for std::string
// members have a Text pointer set; date and number rows hold null there.
const TQuizSetting& QuizSettingOf(std::string TQuizSettings::*member) {
  for (const TQuizSetting& row : QuizSettingRows()) {
    // Member pointers compare equal only when they name the same member, so two text members never
    // share a row.
    if (row.Text == member) return row;
  }
  // Reached when the text member has no row in the table: the caller named a member that is not a
  // stored setting.
  throw std::logic_error("a text setting without a row");
}

// Finds the row of a number member by comparing getter addresses. QuizSettingOf<Member>() passes
// &setting_detail::Get<Member>, the same instantiation SettingRow stored in the row, so equal
// addresses mean the same member. Rows for dates and texts hold a null getter.
const TQuizSetting& QuizSettingOfGetter(std::int64_t (*getter)(const TQuizSettings&)) {
  for (const TQuizSetting& row : QuizSettingRows()) {
    if (row.GetNumber == getter) return row;
  }
  // Reached when the getter belongs to no row, for example a member that was never given a row in
  // BuildRows.
  throw std::logic_error("a setting without a row");
}

}  // namespace zv
