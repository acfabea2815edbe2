// The table of quiz settings, in the order the quiz XML holds them.
#include "document/quiz_settings.h"

#include <vector>

namespace zv {

namespace {

using Q = TQuizSettings;
using C = TSettingCoding;
using S = TSettingScope;

// Kept where current files keep it in older files too.
constexpr TSettingReading kOld{.OldElement = kSamePlace};

// Builds the whole table in the order its rows are read and written. Each row ties a TQuizSettings
// member to an element path, an attribute name or nullptr, a coding, a scope and an optional
// reading. Rows sharing a path, such as the three under "qoptions/submitone", address the same
// element, the first with no attribute. Scopes come in runs: Always for the opening, finish and
// reporting rows, WholeQuiz for access control and introduction, Course for the manifest, Project
// for export and output, plus ReadKey among the reporting rows.
std::vector<TQuizSetting> BuildRows() {
  // Used only by SubmitOneAtATime: it adds the kStrictNumber rule to the same old place that kOld
  // gives every other row of that element.
  const TSettingReading strict_old{.Rules = kStrictNumber, .OldElement = kSamePlace};
  // Shared by Width and Height, which both sit on the "size" element; they carry the kClamp rule
  // with bounds 200 and 1600 and keep their old place.
  const TSettingReading size{.Rules = kClamp, .Min = 200, .Max = 1600, .OldElement = kSamePlace};
  // Shared by the five FTP text rows (server, path, user name, password and proxy server) with the
  // kCut255 rule. The port, passive and proxy port rows use plain kOld instead, and the tls row
  // has its own reading.
  const TSettingReading ftp_text{.Rules = kCut255, .OldElement = kSamePlace};
  // Designated initializers must name TSettingReading's fields in declaration order (Rules, Min,
  // Max, OldElement, OldAttribute), so a reordered reading in a row does not compile. The pass and
  // fail rows keep old places of their own: the score under "finish/score" attribute "value", and
  // the actions and their swf, url and exe under "finish/actionpass" or "finish/actionfail". The
  // info action rows have no old place, and FtpTls pairs kOutsideIsZero with the range 0 to 2.
  return {
      SettingRow<&Q::QuizId>("quizid", nullptr, C::Raw, S::Always, {.Rules = kKeepIfEmpty}),
      SettingRow<&Q::Title>("title", nullptr, C::Wide, S::Always, kOld),
      SettingRow<&Q::Locked>("lock", nullptr, C::TrueFalse, S::Always),
      SettingRow<&Q::Width>("size", "width", C::Number, S::Always, size),
      SettingRow<&Q::Height>("size", "height", C::Number, S::Always, size),
      SettingRow<&Q::SubmitOneAtATime>("qoptions/submitone", nullptr, C::Flag, S::Always, strict_old),
      SettingRow<&Q::AllowFinishWithoutAnswering>("qoptions/submitone", "finish", C::Flag, S::Always, kOld),
      SettingRow<&Q::AllowBreak>("qoptions/submitone", "take", C::Flag, S::Always, kOld),

      SettingRow<&Q::DomainLock>("domainlock", "lock", C::Flag, S::WholeQuiz),
      SettingRow<&Q::Domain>("domainlock", "domain", C::Ansi, S::WholeQuiz),
      SettingRow<&Q::DomainAction>("domainlock", "action", C::Number, S::WholeQuiz),
      SettingRow<&Q::DomainText>("domainlock", "text", C::Wide, S::WholeQuiz),
      SettingRow<&Q::DomainUrl>("domainlock", "url", C::Wide, S::WholeQuiz),
      SettingRow<&Q::Expires>("expirationdate", "expiration", C::Flag, S::WholeQuiz),
      SettingRow<&Q::ExpirationDate>("expirationdate", nullptr, C::Date, S::WholeQuiz),
      SettingRow<&Q::ExpirationAction>("expirationdate", "action", C::Number, S::WholeQuiz),
      SettingRow<&Q::ExpirationText>("expirationdate", "text", C::Wide, S::WholeQuiz),
      SettingRow<&Q::ExpirationUrl>("expirationdate", "url", C::Wide, S::WholeQuiz),
      SettingRow<&Q::AskUserId>("login", "userid", C::Flag, S::WholeQuiz, kOld),
      SettingRow<&Q::AskPassword>("login", "password", C::Flag, S::WholeQuiz, kOld),
      // Older files say only whether the password is pre-set ("presetpassword"); their reader maps it.
      SettingRow<&Q::PasswordMethod>("login", "passwordmethod", C::Number, S::WholeQuiz),
      SettingRow<&Q::PasswordValue>("login", "passwordvalue", C::Ansi, S::WholeQuiz, kOld),
      SettingRow<&Q::PasswordUrl>("login", "passwordurl", C::Wide, S::WholeQuiz, kOld),
      SettingRow<&Q::PasswordGetMethod>("login", "getmethod", C::Flag, S::WholeQuiz, kOld),
      SettingRow<&Q::AskCustomField>("login", "custom", C::Flag, S::WholeQuiz),
      SettingRow<&Q::CustomFieldRequired>("login", "custom_required", C::Flag, S::WholeQuiz),
      SettingRow<&Q::IntroductionText>("introduction", nullptr, C::Wide, S::WholeQuiz, kOld),
      SettingRow<&Q::ShowIntroduction>("introduction", "show", C::Flag, S::WholeQuiz, kOld),

      SettingRow<&Q::ShowResult>("finish", "showresult", C::Flag, S::Always),
      SettingRow<&Q::ResultType>("finish", "resulttype", C::Number, S::Always),
      SettingRow<&Q::TimeLimited>("finish/time", "limited", C::Flag, S::Always, kOld),
      SettingRow<&Q::TimeHours>("finish/time", "hh", C::Number, S::Always, kOld),
      SettingRow<&Q::TimeMinutes>("finish/time", "mm", C::Number, S::Always, kOld),
      SettingRow<&Q::TimeSeconds>("finish/time", "ss", C::Number, S::Always, kOld),
      SettingRow<&Q::ShowTime>("finish/time", "show", C::Flag, S::Always, kOld),
      SettingRow<&Q::PassingScore>("finish/onpass", "score", C::Number, S::Always,
                                   {.Rules = kMissingIsZero, .OldElement = "finish/score", .OldAttribute = "value"}),
      SettingRow<&Q::Certificate>("finish/onpass", "certificate", C::Flag, S::Always, {.Rules = kMissingIsZero}),
      SettingRow<&Q::PassMessage>("finish/onpass/message", nullptr, C::Wide, S::Always),
      SettingRow<&Q::PassAction>("finish/onpass/action", nullptr, C::Number, S::Always,
                                 {.Rules = kStrictNumber, .OldElement = "finish/actionpass"}),
      SettingRow<&Q::PassSwf>("finish/onpass/action", "swf", C::Wide, S::Always,
                              {.OldElement = "finish/actionpass", .OldAttribute = "swf"}),
      SettingRow<&Q::PassUrl>("finish/onpass/action", "url", C::Wide, S::Always,
                              {.OldElement = "finish/actionpass", .OldAttribute = "url"}),
      SettingRow<&Q::PassExe>("finish/onpass/action", "exe", C::Wide, S::Always,
                              {.OldElement = "finish/actionpass", .OldAttribute = "exe"}),
      SettingRow<&Q::FailMessage>("finish/onfail/message", nullptr, C::Wide, S::Always),
      SettingRow<&Q::FailAction>("finish/onfail/action", nullptr, C::Number, S::Always,
                                 {.Rules = kStrictNumber, .OldElement = "finish/actionfail"}),
      SettingRow<&Q::FailSwf>("finish/onfail/action", "swf", C::Wide, S::Always,
                              {.OldElement = "finish/actionfail", .OldAttribute = "swf"}),
      SettingRow<&Q::FailUrl>("finish/onfail/action", "url", C::Wide, S::Always,
                              {.OldElement = "finish/actionfail", .OldAttribute = "url"}),
      SettingRow<&Q::FailExe>("finish/onfail/action", "exe", C::Wide, S::Always,
                              {.OldElement = "finish/actionfail", .OldAttribute = "exe"}),
      SettingRow<&Q::InfoMessage>("finish/info/message", nullptr, C::Wide, S::Always),
      SettingRow<&Q::InfoAction>("finish/info/action", nullptr, C::Number, S::Always, {.Rules = kStrictNumber}),
      SettingRow<&Q::InfoSwf>("finish/info/action", "swf", C::Wide, S::Always),
      SettingRow<&Q::InfoUrl>("finish/info/action", "url", C::Wide, S::Always),
      SettingRow<&Q::InfoExe>("finish/info/action", "exe", C::Wide, S::Always),

      SettingRow<&Q::ReportingEnabled>("reporting", "enable", C::Flag, S::Always, kOld),
      SettingRow<&Q::ReportingMethod>("reporting", "method", C::Number, S::Always, kOld),
      SettingRow<&Q::ReportingLevel>("reporting", "level", C::Number, S::Always, kOld),
      SettingRow<&Q::AllowContinue>("reporting", "allowcontinue", C::Flag, S::Always),
      SettingRow<&Q::ScorevaultPreset>("reporting", "scorevaultpreset", C::Flag, S::Always),
      SettingRow<&Q::ScorevaultUrl>("reporting", "scorevaulturl", C::Wide, S::Always),
      SettingRow<&Q::ReadKey>("reporting", "readkey", C::ReadKey, S::Project),
      SettingRow<&Q::Emails>("reporting", "emails", C::Wide, S::Always),
      SettingRow<&Q::SendEmailPreset>("reporting", "sendemailpreset", C::Flag, S::Always),
      SettingRow<&Q::SendEmailUrl>("reporting", "sendemailurl", C::Wide, S::Always),
      SettingRow<&Q::ScriptScoreUrl>("reporting", "scriptscoreurl", C::Wide, S::Always, kOld),
      SettingRow<&Q::ScriptScoreGet>("reporting", "scriptscoreget", C::Flag, S::Always, kOld),

      SettingRow<&Q::CourseIdentifier>("manifest/course_identifier", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::CourseTitle>("manifest/course_title", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::CourseDescription>("manifest/course_description", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::CourseVersion>("manifest/course_version", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::CourseVersionIncluded>("manifest/course_version", "include", C::Flag, S::Course, kOld),
      SettingRow<&Q::CourseSubject>("manifest/course_subject", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::CourseSubjectIncluded>("manifest/course_subject", "include", C::Flag, S::Course, kOld),
      SettingRow<&Q::ScoIdentifier>("manifest/sco_identifier", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::ScoVersion>("manifest/sco_identifier", "version", C::Number, S::Course, kOld),
      SettingRow<&Q::ScoTitle>("manifest/sco_title", nullptr, C::Wide, S::Course, kOld),
      SettingRow<&Q::MasteryScoreIncluded>("manifest/masteryscore", "include", C::Flag, S::Course, kOld),

      SettingRow<&Q::ExportFormat>("exportformat/type", nullptr, C::Number, S::Project, kOld),
      SettingRow<&Q::ZipFlash>("exportformat/flash", "zip", C::Flag, S::Project, kOld),
      SettingRow<&Q::PlayerStyle>("exportformat/flash", "style", C::Raw, S::Project, kOld),
      SettingRow<&Q::StandaloneTitle>("exportformat/standalone", nullptr, C::Wide, S::Project, kOld),
      // Older files: their reader sets the first platform whatever the file says.
      SettingRow<&Q::StandalonePlatform>("exportformat/standalone", "os", C::Number, S::Project, kOld),
      SettingRow<&Q::FullScreen>("exportformat/standalone", "fullscreen", C::Flag, S::Project, kOld),
      SettingRow<&Q::AutorunCd>("exportformat/standalone", "autoruncd", C::Flag, S::Project, kOld),
      SettingRow<&Q::DocAudience>("exportformat/doc", "target", C::Number, S::Project, kOld),
      SettingRow<&Q::DocHelpColumn>("exportformat/doc/student", "includehelpcolumn", C::Flag, S::Project, kOld),
      SettingRow<&Q::ExportOutput>("exportoutput/type", nullptr, C::Number, S::Project, kOld),
      SettingRow<&Q::OutputFolder>("exportoutput/disk", "location", C::Folder, S::Project, kOld),
      SettingRow<&Q::OpenFolder>("exportoutput/disk", "openfolder", C::Flag, S::Project, kOld),
      SettingRow<&Q::ViewOutput>("exportoutput/disk", "viewoutput", C::Flag, S::Project, kOld),
      SettingRow<&Q::FtpServer>("exportoutput/ftp", "server", C::Raw, S::Project, ftp_text),
      SettingRow<&Q::FtpPort>("exportoutput/ftp", "port", C::Number, S::Project, kOld),
      SettingRow<&Q::FtpPath>("exportoutput/ftp", "path", C::Raw, S::Project, ftp_text),
      SettingRow<&Q::FtpPassive>("exportoutput/ftp", "passive", C::Flag, S::Project, kOld),
      SettingRow<&Q::FtpTls>("exportoutput/ftp", "tls", C::Number, S::Project,
                             {.Rules = kOutsideIsZero, .Min = 0, .Max = 2, .OldElement = kSamePlace}),
      SettingRow<&Q::FtpUserName>("exportoutput/ftp", "username", C::Raw, S::Project, ftp_text),
      // Projects of older versions carry the password in clear; newer ones leave it empty.
      SettingRow<&Q::FtpPassword>("exportoutput/ftp", "password", C::Secret, S::Project, ftp_text),
      SettingRow<&Q::FtpProxyServer>("exportoutput/ftp", "proxyserver", C::Raw, S::Project, ftp_text),
      SettingRow<&Q::FtpProxyPort>("exportoutput/ftp", "proxyport", C::Number, S::Project, kOld),
  };
}

}  // namespace

// Returns a view of a function-local static that BuildRows fills on the first call. C++ runs that
// first initialization once even when callers race, and the span stays valid until the program
// ends, so every call sees the same rows in the same order.
std::span<const TQuizSetting> QuizSettingRows() {
  // The vector is const and reachable only through this function, so its storage never reallocates
  // and the returned span never dangles.
  static const std::vector<TQuizSetting> rows = BuildRows();
  return rows;
}

}  // namespace zv
