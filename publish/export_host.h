#pragma once
// What the export asks of the main window and the Reports page. The publish library has no
// windows: the workspace implements this, tests answer it from a script.

#include <filesystem>
#include <string>
#include <vector>

namespace zv {

class TQuiz;
class TExportData;

class ExportHost {
 public:
  virtual ~ExportHost() = default;

  // Runs the syntax check into the Syntax Check list; false when it found errors.
  virtual bool CheckSyntax() = 0;
  // An error box: the first text is the caption line ("Cannot export quiz"), the second the reason.
  virtual void ShowError(const std::string& text, const std::string& detail) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // A notice that does not stop the export.
  virtual void ShowNotice(const std::string& text) = 0;
  // The wait window over the disabled windows while the movies are built; EndWait always follows.
  virtual void BeginWait(const std::string& text) = 0;
  virtual void EndWait() = 0;
  // Opens the export options dialog after the location was found missing. When the author
  // exports from it, the window starts a new export once this one has ended.
  virtual void OpenExportOptions() = 0;
  // Results of this quiz go to a store on the author's own server: asks for the address of its
  // script ("storage/pipe.php"), starting from `url`. False when the author cancels; otherwise
  // `url` is an http or https address.
  virtual bool AskResultsServer(std::string& url) = 0;
  // The upload window over the file set; true when every file was uploaded.
  virtual bool Upload(TQuiz& quiz, const TExportData& files) = 0;
  // Writes the word-processor document; throws zv::Error (Msg::DocumentNotWritten) with the cause
  // when it cannot, which the export reports.
  virtual void ExportToWord(TQuiz& quiz, const std::filesystem::path& file) = 0;
  // Opens the exported page or program with the desktop, or shows the file in the file manager.
  virtual void OpenOutput(const std::string& path) = 0;
  virtual void RevealOutput(const std::string& path) = 0;
  // What an export into a folder wrote, so that the author sees that it ended and where to look:
  // the folder, the names written at its top (a folder's name ends in "/"), and the path the file
  // manager shows selected.
  struct Written {
    std::string folder;
    std::vector<std::string> names;
    std::string select;
  };
  virtual void ExportFinished(const Written& written) = 0;
  // The Reports page: stores the quiz as a new revision when needed, and writes the stored
  // revisions as "revision1.xml" ... into a folder (throws zv::Error when it cannot).
  virtual void StoreQuizRevision() = 0;
  virtual void SaveRevisionFiles(const std::filesystem::path& folder) = 0;
};

}  // namespace zv
