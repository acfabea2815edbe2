#pragma once
// The main window's Preview command (F9) and the saving of a result the previewed quiz hands back.
// The main window calls these; what they need of it comes through PreviewCommandHost.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "publish/ui/preview_host.h"
#include "widgets/flash/flash_control.h"

class QWidget;

namespace zv {

class TQuiz;

class PreviewCommandHost : public PreviewHost {
 public:
  // Runs the syntax check into the Syntax Check list (opening it when there are findings); false
  // when it found errors.
  virtual bool RunSyntaxCheck() = 0;
  // An error box (kind 1): the caption line and the reason.
  virtual void ShowError(const std::string& text, const std::string& detail) = 0;
  // The wait window over the disabled windows; EndWait always follows BeginWait.
  virtual void BeginWait(const std::string& text) = 0;
  virtual void EndWait() = 0;
};

// Lays out the preview folder (the build folder's "preview/"): the main movie, "data.swf" and the
// quiz's media side by side, so every relative load of the movie finds its file. Returns the
// movie's path. Throws zv::Error when a file cannot be copied.
std::filesystem::path PreparePreviewFolder(const TQuiz& quiz);

// Builds the player movie as a preview (the current question only unless all_questions) and lays out the
// preview folder; returns the movie's path. Throws zv::Error.
std::filesystem::path BuildPreviewMovie(TQuiz& quiz, bool all_questions);

// The browser preview: the quiz's page (file title + ".html") beside the preview movie, with
// "ieupdate.js" and the SWF emulator so a current browser plays it; then serves the preview folder
// on 127.0.0.1 (PreviewWebServer) and hands the page's http address to `open`; the address opens one
// browser session. False when the page cannot be written, the server cannot listen, or `open` answers
// false. The server ends with the next preview or the program.
bool WriteBrowserPreview(const TQuiz& quiz, const std::function<bool(const std::string&)>& open);

// An exported page as a browser plays it: the export location (the page's folder, with the quiz's
// content folder beside the page) served on 127.0.0.1 as the browser preview is served, since browsers
// refuse the emulator on file pages. Returns the page's http address (good for one browser session), or
// an empty text when no server could listen. The server ends with the next page served this way or the program.
std::string ServeExportedPage(const std::filesystem::path& page);

// Preview: the syntax gate, the build behind the wait window, then the modal preview window. The
// preview flag is reset on every way out; a failed build shows "Cannot preview quiz.".
void ShowQuizPreview(QWidget* main, TQuiz& quiz, PreviewCommandHost& host, const FlashControlFactory& factory = {});

// Saves the result as a ".qresult" file (Base64 of the UTF-8 text). `ask_name` shows the save
// dialog with the suggested path and returns the chosen one (empty when cancelled); by default the
// standard dialog. Does nothing without a quiz. False after a failed write, which was reported.
bool SaveResultFile(QWidget* parent, const TQuiz* quiz, const std::string& result, PreviewCommandHost& host,
                    const std::function<QString(const QString& suggested)>& ask_name = {});

// The control the program uses: the player over the SWF emulator.
FlashControlFactory DefaultFlashControlFactory();

}  // namespace zv
