#pragma once
// The web page that embeds the player movie and the course files of the learning management
// systems (SCORM 1.2 and 2004 manifests, AICC course structure), filled from the data tree's
// templates and the quiz's settings and written into the build folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "publish/build_context.h"

namespace zv {

class TQuiz;
enum class TScoVersion : std::uint8_t;

// Writes the quiz's web page to `file`. When its template cannot be read or the page cannot be
// saved, zv::Error (Msg::HtmlPageNotWritten) names the cause.
void WriteHtmlWrapper(const TQuiz& quiz, const BuildContext& context, const std::filesystem::path& file);

// Writes BuildFolder + "imsmanifest.xml". `content_files` are the names delivered into the content
// folder, each listed in the resource so the package declares what it holds. When the template
// cannot be read or the file cannot be written, no manifest is left and zv::Error
// (Msg::ManifestNotWritten) names the cause.
void WriteScormManifest(const TQuiz& quiz, const std::vector<std::string>& content_files = {});

// Writes N + ".des", ".cst", ".crs", ".au", "_comm.html", "_results.html", "_main.html" into the
// build folder. Throws zv::Error when a template cannot be read or a file cannot be written.
void WriteAiccFiles(const TQuiz& quiz);

// The files of the SWF emulator that every page loads beside the movie (as "ruffle.js" in the content
// folder), so the quiz plays in browsers without a Flash player: its script, the scripts and the one
// WebAssembly module that script loads, and the licences. Full paths in the data tree, sorted by name;
// empty when the data tree holds no emulator.
std::vector<std::filesystem::path> EmulatorFiles();

// The public schema files that the SCORM manifest of `sco_version` (SCORM 1.2, else 2004) names,
// delivered beside it. Full paths in the data tree, sorted by name; empty when the tree holds none.
std::vector<std::filesystem::path> ScormSchemaFiles(TScoVersion sco_version);

// The manifest settings of a new quiz, derived from its title.
void SetManifestDefaults(TQuiz& quiz);
// Changes the title; every manifest text that still equals the old title follows it.
void SetTitle(TQuiz& quiz, const std::string& title);

// A text turned into an XML ID (NCName): characters outside letters, digits, '.', '-' and '_'
// become '_', and '_' goes in front when it does not start with a letter or '_'.
std::string ToXmlId(const std::string& text);

}  // namespace zv
