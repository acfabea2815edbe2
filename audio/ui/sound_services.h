#pragma once
// What the sound panels, the audio editor and the speech batch need from the rest of the program: the
// sound devices, the synthesiser, the message box, the progress window, the file chooser and the editor.
// One program-wide set holds the real ones; the main window may replace the message box and progress
// window with its own, and tests replace everything with fakes.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "audio/wave_device.h"

class QWidget;

namespace zv {

// The cancellable progress window ("  Progress", "&Cancel").
class SoundProgressWindow {
 public:
  virtual ~SoundProgressWindow() = default;
  virtual void SetInfo(const QString& text) = 0;
  // Sets the bar (0..100) and lets events run once.
  virtual void SetPosition(int percent) = 0;
  // Lets events run once; true after Cancel was pressed.
  virtual bool IsCancelled() = 0;
};

// Message kinds: notice, error, question (Yes/No).
enum SoundMsgKind { kMsgNotice = 0, kMsgError = 1, kMsgQuestion = 2 };

struct SoundServices {
  std::function<std::unique_ptr<WaveOutput>()> MakeOutput;
  std::function<std::unique_ptr<WaveInput>()> MakeInput;
  // Speaks speech markup (8-bit, system code page) into a WAV file with the chosen voice.
  std::function<bool(std::string_view markup, const std::filesystem::path& wav)> Speak;
  // 1 when OK or Yes was pressed.
  std::function<int(SoundMsgKind kind, const QString& text, const QString& text2)> ShowMsg;
  // The progress window, shown; the other windows stay disabled while it lives.
  std::function<std::unique_ptr<SoundProgressWindow>()> MakeProgress;
  // A sound file to bring in; empty when the author cancelled.
  std::function<QString(QWidget* parent, const QString& filter)> ChooseFile;
  // Opens the audio editor on an item's sound; true when it was saved.
  std::function<bool(const std::filesystem::path& file)> EditFile;
};

// The program's services (the system devices, espeak-ng with the settings' voice, Qt's standard dialogs).
SoundServices& AudioServices();
// The defaults, for restoring after a test or for a caller that replaces only some.
SoundServices SystemSoundServices();

}  // namespace zv
