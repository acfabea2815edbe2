// The property panels' five sound panels: which file each manages, the names of their items in
// messages, and the quiz marked modified when one of their commands changed a sound.
#include <QToolButton>
#include <system_error>

#include "audio/ui/mng_audio_frame.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/strings.h"
#include "workspace/property_panels.h"

namespace zv {

SoundStamp StampOf(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, ec);
  return {true, size, time};
}

TMngAudioFrame* TPropertyPanels::AddSoundPanel(QWidget* page, void (*text)(const TQuiz*, std::string&)) {
  auto* panel = new TMngAudioFrame(page);
  // Set after construction: the panel's Initialize clears it. The text is the shown item's now.
  panel->TextProvider = [this, text](std::string& t) { text(quiz_, t); };
  // Connected after the panel's own handlers, so these run once the command has finished.
  for (QToolButton* b : {panel->btOpen, panel->btTTS, panel->btEndRec, panel->btRemove, panel->btEdit}) {
    connect(b, &QToolButton::clicked, this, [this, panel] { SoundCommandDone(panel); });
  }
  return panel;
}

std::array<TMngAudioFrame*, 5> TPropertyPanels::SoundPanels() const {
  return {pSound, pCorrectSound, pIncorrectSound, pReviewSound, pAnswerSound};
}

void TPropertyPanels::SetSoundFile(TMngAudioFrame* panel, const std::filesystem::path& file) {
  const auto panels = SoundPanels();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (panels[i] == panel) sound_stamps_[i] = StampOf(file);
  }
  panel->SetAudioFile(file);
}

void TPropertyPanels::SoundCommandDone(TMngAudioFrame* panel) {
  const auto panels = SoundPanels();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (panels[i] != panel) continue;
    const SoundStamp now = StampOf(panel->AudioFile());
    if (now == sound_stamps_[i]) return;
    sound_stamps_[i] = now;
    // The sound is part of the project: Save must write it and Close must ask.
    if (quiz_) quiz_->SetModified(true);
  }
}

void TPropertyPanels::RefreshSoundPanels() {
  const auto panels = SoundPanels();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i]->UpdatePage();
    sound_stamps_[i] = StampOf(panels[i]->AudioFile());
  }
}

void TPropertyPanels::NameSoundPanels(const TQuestion* question, const TAnswer* answer) {
  if (!question) return;
  const std::string item = TextF(Msg::SndCategory, {std::to_string(question->Category->GetIndex() + 1)}) + "/" +
                           TextF(Msg::SndQuestion, {std::to_string(question->GetIndex() + 1)});
  const auto name = [](TMngAudioFrame* panel, const std::string& caption) {
    panel->SetItemCaption(QString::fromStdString(caption));
  };
  name(pSound, item);
  name(pCorrectSound, item + "/" + Text(Msg::SndCorrect));
  name(pIncorrectSound, item + "/" + Text(Msg::SndIncorrect));
  name(pReviewSound, item + "/" + Text(Msg::SndReview));
  if (answer) name(pAnswerSound, item + "/" + TextF(Msg::SndAnswer, {std::to_string(answer->GetIndex() + 1)}));
}

}  // namespace zv
