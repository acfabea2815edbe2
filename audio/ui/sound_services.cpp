#include "audio/ui/sound_services.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "audio/speech.h"
#include "audio/ui/ae_form.h"
#include "document/settings_data.h"

namespace zv {

namespace {

// The progress window: its Cancel button disables itself on the first press.
class ProgressDialog final : public SoundProgressWindow {
 public:
  ProgressDialog() {
    dialog_.setWindowTitle(QObject::tr("  Progress"));
    dialog_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.resize(342, 107);
    auto* lay = new QVBoxLayout(&dialog_);
    info_ = new QLabel(&dialog_);
    bar_ = new QProgressBar(&dialog_);
    bar_->setRange(0, 100);
    cancel_ = new QPushButton(QObject::tr("&Cancel"), &dialog_);
    cancel_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(cancel_, &QPushButton::clicked, [this] {
      cancelled_ = true;
      cancel_->setEnabled(false);
    });
    lay->addWidget(info_);
    lay->addWidget(bar_);
    lay->addWidget(cancel_, 0, Qt::AlignHCenter);
    dialog_.show();
    QApplication::processEvents();
  }
  void SetInfo(const QString& text) override {
    info_->setText(text);
    QApplication::processEvents();
  }
  void SetPosition(int percent) override {
    bar_->setValue(percent);
    QApplication::processEvents();
  }
  bool IsCancelled() override {
    QApplication::processEvents();
    return cancelled_;
  }

 private:
  QDialog dialog_;
  QLabel* info_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

int StandardMessage(int kind, const QString& text, const QString& text2) {
  QMessageBox box(kind == kMsgQuestion ? QMessageBox::Question
                  : kind == kMsgError  ? QMessageBox::Critical
                                       : QMessageBox::Information,
                  QObject::tr("  Zentrova"), text,
                  kind == kMsgQuestion ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setInformativeText(text2);
  const int r = box.exec();
  return r == QMessageBox::Yes || r == QMessageBox::Ok ? 1 : 0;
}

}  // namespace

SoundServices SystemSoundServices() {
  SoundServices s;
  s.makeOutput = CreateSystemWaveOutput;
  s.makeInput = CreateSystemWaveInput;
  s.speak = [](std::string_view markup, const std::filesystem::path& wav) {
    return SpeakToWaveFile(markup, wav, SettingsData.SpeechVoice);
  };
  s.showMsg = StandardMessage;
  s.makeProgress = [] { return std::make_unique<ProgressDialog>(); };
  s.chooseFile = [](QWidget* parent, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  };
  s.editFile = [](const std::filesystem::path& file) { return TAEForm::EditFile(file); };
  return s;
}

SoundServices& AudioServices() {
  static SoundServices services = SystemSoundServices();
  return services;
}

}  // namespace zv
