#pragma once
// Codes a quiz keeps in its XML and other libraries read back: where results go, the SCORM
// version and the export format. The values are the numbers stored in the file.

#include <cstdint>

namespace zv {

// Where a quiz sends its results; the values are the "method" numbers stored in the quiz XML.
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

}  // namespace zv
