#pragma once
// The sound windows' services replaced by recording fakes for one test (restored afterwards), and the
// mouse and key events the window tests send.

#include <QPoint>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/fake_wave_device.h"
#include "audio/ui/sound_services.h"

class QWidget;

namespace zvtest {

struct Msg {
  int kind;
  QString text, text2;
};

class FakeSoundServices {
 public:
  FakeSoundServices();
  ~FakeSoundServices();

  // Message box: every message, answered with `answer` (1 Yes/OK, 0 No).
  std::vector<Msg> messages;
  int answer = 1;
  // Progress window: the infos shown; IsCancelled turns true once it has been asked `cancelAfter` times.
  std::vector<QString> infos;
  int cancelAfter = -1;
  int cancelAsks = 0;
  // File chooser.
  QString chosen;
  // Speech: writes a speech-like 48 kHz WAV of the text's length; fails on the call numbered failAt (0-based).
  std::vector<std::string> spoken;
  int failAt = -1;
  // Devices.
  bool outputFails = false;
  bool inputAvailable = true;
  std::vector<std::int16_t> microphone;
  FakeWaveOutput* lastOutput = nullptr;
  FakeWaveInput* lastInput = nullptr;
  // Editor.
  std::vector<std::filesystem::path> edited;
  bool editSaves = false;

 private:
  zv::SoundServices saved_;
};

// A left click (press and release) at a point of the widget.
void Click(QWidget* w, QPoint at);
void Press(QWidget* w, QPoint at);
void Drag(QWidget* w, QPoint to);
void Release(QWidget* w, QPoint at);
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Lets queued events run.
void Settle();

}  // namespace zvtest
