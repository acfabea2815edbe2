#include "publish/ui/design_preview_link.h"

#include "document/model/quiz.h"
#include "publish/build_context.h"
#include "publish/player_movie.h"
#include "publish/ui/script_editor_form.h"

namespace zv {

void TMngPrevLink::SetVariable(const QString& name, const QString& value) {
  if (FlashControl* player = frame_->Player()) player->SetVariable(name, value);
}

std::string BuildDesignPreviewMovie(TQuiz& quiz, bool all_questions) {
  BuildContext context;
  context.PreviewBuild = true;
  BuildPlayerMovie(quiz, context, !all_questions);
  return PreparePreviewFolder(quiz).string();
}

std::string DesignPageLink::BuildDesignMovie(TQuiz& quiz, bool all_questions) {
  return BuildDesignPreviewMovie(quiz, all_questions);
}

void DesignPageLink::RunWithWait(const QString& info, const std::function<void()>& job) {
  host_.BeginWait(info.toStdString());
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
