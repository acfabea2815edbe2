#pragma once
// Codes a quiz keeps in its XML and other libraries read back: access control, the finish page,
// where results go, the SCORM version, the export and its output, and a question's scoring,
// feedback and media. The values are the numbers stored in the file; a number read from a file
// that names no code is kept as it stands unless its reader says otherwise.

#include <cstdint>

namespace zv {

// What the player does when the quiz runs on a domain it is locked away from, or after it expired.
enum class TAccessAction : std::uint8_t {
  ShowText = 0,  // shows the quiz's message
  Redirect = 1,  // goes to the quiz's address
};

// How the player checks the password it asks for.
enum class TPasswordMethod : std::uint8_t {
  Preset = 0,        // the one password stored in the quiz
  UserAccounts = 1,  // the accounts of "ua.txt"
  OnlineCheck = 2,   // the author's login script
};

// What the finish page reports against.
enum class TResultType : std::uint8_t {
  PassingScore = 0,
  GradeLevel = 1,
};

// What the player does after the pass, fail or information message.
enum class TFinishAction : std::uint8_t {
  LoadSwf = 0,
  GoToUrl = 1,
  RunExe = 2,
  Close = 3,
};

// How much a course reports to its learning management system.
enum class TReportingLevel : std::uint8_t {
  Score = 0,
  InteractionsAndScore = 1,
};

// Where results go; the values are the "method" numbers stored in the quiz XML.
enum class TReportingMethod : std::uint8_t {
  Aicc = 0,          // an AICC course on a learning management system
  Scorm = 1,         // a SCORM course (version in ScoVersion)
  ServerScript = 2,  // posted to the author's score script
  SendEmail = 3,     // mailed through the e-mail script
  Scorevault = 4,    // kept in the results store
};

// The SCORM version a course is packaged for; the values are the manifest "version" numbers stored
// in the quiz XML.
enum class TScoVersion : std::uint8_t {
  Scorm12 = 0,    // SCORM 1.2
  Scorm2004 = 1,  // SCORM 2004
};

// What an export makes; the values are the format "type" numbers stored in the quiz XML.
enum class TExportFormat : std::uint8_t {
  Flash = 0,       // a Flash movie with its page
  Standalone = 1,  // a standalone player program
  Document = 2,    // a word-processor document
};

// The system a standalone player is made for.
enum class TStandalonePlatform : std::uint8_t {
  Windows = 0,
  Linux = 1,
  Macintosh = 2,
};

// Who an exported document is for.
enum class TDocAudience : std::uint8_t {
  Student = 0,
  Teacher = 1,  // with the answers and points
};

// Where an export goes.
enum class TExportOutput : std::uint8_t {
  Disk = 0,
  Ftp = 1,
};

// Whether an upload encrypts its connection.
enum class TFtpTls : std::uint8_t {
  WhenOffered = 0,  // TLS when the server offers it, else plain FTP
  Required = 1,     // TLS or nothing
  Never = 2,        // plain FTP
};

// How a question is scored.
enum class TScoreMode : std::uint8_t {
  ByQuestion = 0,
  ByAnswer = 1,
};

// What feedback a question gives.
enum class TFeedbackMode : std::uint8_t {
  None = 0,
  ByQuestion = 1,
  ByAnswer = 2,
};

// What a question's media file is.
enum class TMediaType : std::uint8_t {
  Picture = 0,     // ".jpg"
  Video = 1,       // ".flv"
  FlashMovie = 2,  // ".swf"
};

}  // namespace zv
