/*
 * Installs fakes into the shared zv::AudioServices() table while a FakeSoundServices exists: the
 * constructor saves the previous table and the destructor puts it back. Each fake records what it
 * was asked (messages, spoken texts, edited files). It takes its behaviour from the public fields
 * at call time, so a test can change them between clicks. Devices are made anew on each request,
 * and lastOutput and lastInput point at the newest. The mouse and key helpers deliver events
 * synchronously through QApplication::sendEvent.
 */
#include "audio_ui/sound_test_kit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "audio/audio_test_kit.h"
#include "audio/riff_wave.h"

namespace zvtest {

namespace {

// Holds a reference to its FakeSoundServices, so it must not outlive them.
class FakeProgress final : public zv::SoundProgressWindow {
 public:
  explicit FakeProgress(FakeSoundServices& s) : s_(s) {}
  void SetInfo(const QString& text) override { s_.infos.push_back(text); }
  void SetPosition(int) override {}
  // With -1 the && stops before counting, so Cancel never comes. With n, calls 1 to n return false
  // and call n + 1 returns true; for example, cancelAfter 1 gives false, then true.
  bool IsCancelled() override { return s_.cancelAfter >= 0 && ++s_.cancelAsks > s_.cancelAfter; }

 private:
  FakeSoundServices& s_;
};

}  // namespace

FakeSoundServices::FakeSoundServices() : saved_(zv::AudioServices()) {
  zv::SoundServices& s = zv::AudioServices();
  s.ShowMsg = [this](int kind, const QString& a, const QString& b) {
    messages.push_back({kind, a, b});
    return answer;
  };
  s.MakeProgress = [this] { return std::make_unique<FakeProgress>(*this); };
  s.ChooseFile = [this](QWidget*, const QString&) { return chosen; };
  // The call number is the count of earlier calls. A failing call is still recorded in spoken but
  // writes no file.
  s.Speak = [this](std::string_view markup, const std::filesystem::path& wav) {
    const int call = static_cast<int>(spoken.size());
    spoken.emplace_back(markup);
    if (call == failAt) return false;
    // 4800 samples plus 480 per markup character at 48000 Hz: 100 ms plus 10 ms a character;
    // "Hello" gives 7200 samples, 150 ms.
    const auto samples = SpeechLike(4800 + 480 * markup.size(), 48000);
    std::string bytes = zv::WavHeader(48000, static_cast<std::uint32_t>(samples.size() * 2));
    zv::AppendSamples(bytes, samples.data(), samples.size());
    WriteBytes(wav, bytes);
    return true;
  };
  s.MakeOutput = [this]() -> std::unique_ptr<zv::WaveOutput> {
    auto o = std::make_unique<FakeWaveOutput>();
    // Copied when the device is made, so changing outputFails affects only devices made later.
    o->failStart = outputFails;
    // The returned unique_ptr owns the device; lastOutput only observes it.
    lastOutput = o.get();
    return o;
  };
  s.MakeInput = [this]() -> std::unique_ptr<zv::WaveInput> {
    auto i = std::make_unique<FakeWaveInput>();
    i->available = inputAvailable;
    i->script = microphone;
    lastInput = i.get();
    return i;
  };
  s.EditFile = [this](const std::filesystem::path& f) {
    edited.push_back(f);
    return editSaves;
  };
}

FakeSoundServices::~FakeSoundServices() { zv::AudioServices() = saved_; }

namespace {
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  // The event's button is always LeftButton; buttons is the state after the event, LeftButton held
  // on press and none on release.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
}  // namespace

void Press(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void Drag(QWidget* w, QPoint to) {
  // A move changes no button, but the left one stays held.
  QMouseEvent e(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Release(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void Click(QWidget* w, QPoint at) {
  Press(w, at);
  Release(w, at);
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w, &release);
}

void Settle() {
  // Three passes, so events posted while earlier ones are handled also run.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace zvtest
