/*
 * Passes the Design page's calls on to the preview frame's player and to the preview host's build,
 * wait window and script editor.
 */
#include "publish/ui/design_preview_link.h"

#include "document/model/quiz.h"
#include "publish/ui/script_editor_form.h"

namespace zv {

void TMngPrevLink::SetVariable(const QString& name, const QString& value) {
  if (FlashControl* player = frame_->Player()) player->SetVariable(name, value);
}

std::string DesignPageLink::BuildDesignMovie(TQuiz& quiz, bool all_questions) {
  return BuildPreviewMovie(quiz, all_questions).string();
}

void DesignPageLink::RunWithWait(const QString& info, const std::function<void()>& job) {
  host_.BeginWait(info.toStdString());
  // EndWait runs whether the job returns or throws, and the exception goes on to the caller
  // unchanged.
  try {
    job();
  } catch (...) {
    host_.EndWait();
    throw;
  }
  host_.EndWait();
}

void DesignPageLink::EditScript(TQuiz& quiz, const std::string& name) { TCodeEditorForm::EditScript(quiz, name); }

}  // namespace zv
