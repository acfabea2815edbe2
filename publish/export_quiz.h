#pragma once
// Publishing the open quiz in the format and to the output of its export settings: a Flash quiz
// (movies, web page, course files, media, server scripts, optionally zipped), a standalone player
// set or a word-processor document, copied into a folder or handed to the upload window.

#include <filesystem>
#include <string>

#include "publish/build_context.h"
#include "publish/export_data.h"
#include "publish/export_host.h"

namespace zv {

class TQuiz;

// The name of the list of delivered files kept in the content folder, so that the next export
// removes exactly what this one put there.
inline constexpr const char* kExportListFile = ".zentrova-export";

// The file in a course package's folder that names the quiz the package belongs to (its quiz id).
inline constexpr const char* kPackageOwnerFile = ".zentrova-package";

// True when the export ran to its end. A failure is shown through the host, once; a question the
// author declined or cancelled, or an upload that did not finish, ends it with false and no message
// of its own.
bool ExportQuiz(TQuiz& quiz, ExportHost& host, const BuildContext& context = {});

// Appends the quiz's media, certificate and server scripts to the content list of `data`.
void CollectQuizMedia(const TQuiz& quiz, TExportData& data);

// The results store of method 4 reporting goes out with the quiz's read key beside it: writes
// "readkey-<quiz id>.php" (a PHP file returning the key) into the build folder and returns it, or
// an empty path when the quiz id is not one the store accepts. A key that was never saved marks
// the quiz modified. Throws zv::Error when the file cannot be written.
std::filesystem::path WriteReadKeyFile(TQuiz& quiz);

// Beside the read key, "quiz-<quiz id>.php": a PHP file returning the ids of the quiz's questions,
// against which the store checks each result; delivered beside reportscore.php and sendemail.php too, which
// check theirs alike. Empty path and exceptions as WriteReadKeyFile.
std::filesystem::path WriteDeployedQuizFile(const TQuiz& quiz);

// The store's limits, "storage/settings.php", go out with the first export only: the author may
// have changed them on the server since.
inline constexpr const char* kStoreSettingsFile = "settings.php";

// The functions every server script answers through, which it requires from its own folder: delivered beside the
// scripts of the content folder and beside the results store in "storage/".
inline constexpr const char* kScriptAnswerFile = "zv_answer.php";

// Throws zv::Error with the id LocationMissing unless the export's output folder `folder` exists;
// the export then offers its options dialog.
void CheckExportLocation(const std::filesystem::path& folder);

// Delivers the file set into `folder` (root files) and its content folder, or with `package` into the
// sub-folder of that name. Below `folder` nothing is reached through a link: the files of the previous
// export are removed, and the new ones written, only where the way holds none. Throws zv::Error with
// the reason when a file or folder cannot be delivered.
void CopyExportFiles(TQuiz& quiz, ExportHost& host, const std::filesystem::path& folder,
                     const std::string& package = {});

// Packs every file below `staging` into the build folder's file title + `suffix`. Throws zv::Error
// (ZipNotWritten), leaving no zip, on failure.
void ZipExportFolder(const TQuiz& quiz, const std::filesystem::path& staging, const std::string& suffix);

// The folder a course package without zip goes into, inside the output folder: named after the quiz
// and the package kind ("Quiz_scorm2004"), so that packages of different quizzes never share one.
// Empty when the export makes no loose course package.
std::filesystem::path PackageFolder(const TQuiz& quiz);

// The zip suffix of a Flash export: "_aicc.zip", "_scorm12.zip", "_scorm2004.zip" or ".zip".
std::string ZipSuffix(const TQuiz& quiz);

}  // namespace zv
