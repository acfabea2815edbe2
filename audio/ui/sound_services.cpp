/*
 * Supplies the program-wide SoundServices. SystemSoundServices fills each slot with a function
 * over the real devices, the synthesiser, the Qt dialogs and the audio editor. AudioServices keeps
 * a single copy made from those defaults on first use, and callers may overwrite that copy slot by
 * slot.
 */
#include "audio/ui/sound_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>

#include "audio/speech.h"
#include "audio/ui/ae_form.h"
#include "document/environment/settings_data.h"
#include "widgets/msg_form.h"
#include "widgets/worker_form.h"

namespace zv {

namespace {

// The program's progress window over the active window, the others disabled while it lives.
class WorkerWindow final : public SoundProgressWindow {
 public:
  // The scope is built over whichever window is active when this object is constructed, and it
  // lives exactly as long as this object.
  WorkerWindow() : scope_(QApplication::activeWindow(), true) {}
  void SetInfo(const QString& text) override {
    scope_.Form()->Info->setText(text);
    QApplication::processEvents();
  }
  void SetPosition(int percent) override { scope_.Form()->StepProgress(percent); }
  // Events run here so that a click on Cancel is delivered even while the speaking job keeps the
  // thread busy between calls.
  bool IsCancelled() override {
    QApplication::processEvents();
    return scope_.Form()->IsCancelled();
  }

 private:
  TWorkerScope scope_;
};

}  // namespace

SoundServices SystemSoundServices() {
  SoundServices s;
  s.MakeOutput = CreateSystemWaveOutput;
  s.MakeInput = CreateSystemWaveInput;
  s.Speak = [](std::string_view markup, const std::filesystem::path& wav) {
    return SpeakToWaveFile(markup, wav, SettingsData.SpeechVoice);
  };
  s.ShowMsg = [](SoundMsgKind kind, const QString& text, const QString& text2) {
    // Any kind other than error or question is shown as a notice.
    const TMsgForm::Kind box = kind == kMsgError      ? TMsgForm::kError
                               : kind == kMsgQuestion ? TMsgForm::kQuestion
                                                      : TMsgForm::kNotice;
    return TMsgForm::ShowMsg(box, text, text2);
  };
  s.MakeProgress = [] { return std::make_unique<WorkerWindow>(); };
  s.ChooseFile = [](QWidget* parent, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  };
  s.EditFile = [](const std::filesystem::path& file) { return TAEForm::EditFile(file); };
  return s;
}

SoundServices& AudioServices() {
  // Built from the defaults on the first call. A reference is returned so that a slot replaced by
  // the main window or a test stays in place for every later caller.
  static SoundServices services = SystemSoundServices();
  return services;
}

}  // namespace zv
