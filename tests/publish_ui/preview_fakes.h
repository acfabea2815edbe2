#pragma once
// A player control that records what the preview windows ask of it and answers calls from a
// script, and a host that records the main-window calls.

#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "publish/ui/preview_command.h"
#include "widgets/flash/flash_control.h"

namespace zv_test {

class FakeFlashControl : public zv::FlashControl {
 public:
  using zv::FlashControl::FlashControl;

  // The "Movie=" entry shares the log with Stop, Recreate and variables, so a test can see the
  // order of these calls.
  void SetMovie(const QString& file) override {
    movie = file;
    log << QStringLiteral("Movie=") + file;
  }
  QString Movie() const override { return movie; }
  void SetBackgroundColor(quint32 rgb) override { background = rgb; }
  void SetScaleMode(int) override {}
  void SetMenu(bool on) override { menu = on; }
  void Stop() override { log << QStringLiteral("Stop"); }
  // Variables are only logged as "name=value", so tests look for entries such as "varw=2.00".
  void SetVariable(const QString& name, const QString& value) override { log << name + u'=' + value; }
  void GetVariable(const QString& name, ResultCallback done) override {
    // With no variables_answer set, the callback gets false and empty text; with one, it gets true
    // and the function's reply.
    Later(done, variables_answer ? true : false, variables_answer ? variables_answer(name) : QString());
  }
  void CallFunction(const QString& request, ResultCallback done) override {
    calls << request;
    // With no answer set, every call fails with "not registered"; an accepted call replies
    // "<null/>".
    const bool ok = answer ? answer(request) : false;
    Later(done, ok, ok ? QStringLiteral("<null/>") : QStringLiteral("not registered"));
  }
  void SetReturnValue(const QString&) override {}
  void RecreateWindow() override { log << QStringLiteral("Recreate"); }

  // The signal is emitted directly, so the window's handlers have run before Command returns.
  void Command(const QString& command, const QString& args) { emit OnFSCommand(command, args); }

  QString movie;
  quint32 background = 0;
  bool menu = true;
  QStringList log;
  QStringList calls;
  std::function<bool(const QString& request)> answer;
  std::function<QString(const QString& name)> variables_answer;

 private:
  // Answers arrive later, as the real player's do.
  void Later(const ResultCallback& done, bool ok, const QString& text) {
    // The queued call runs only when the event loop turns, for example in Drain, never inside
    // GetVariable or CallFunction itself.
    QMetaObject::invokeMethod(
        this, [done, ok, text] { done(ok, text); }, Qt::QueuedConnection);
  }
};

// Remembers the last fake made, so a test reaches the control a window created.
struct FakeFactory {
  FakeFlashControl* last = nullptr;
  zv::FlashControlFactory Make() {
    // The lambda captures this, so the FakeFactory must outlive every window that may still create
    // a player.
    return [this](QWidget* parent) -> zv::FlashControl* {
      // Each creation overwrites last, so only the newest control is reachable.
      last = new FakeFlashControl(parent);
      return last;
    };
  }
};

class RecordingPreviewHost : public zv::PreviewCommandHost {
 public:
  void ShowNotice(const std::string& text) override { notices << QString::fromStdString(text); }
  void SaveResultFile(const std::string& result) override { results.push_back(result); }
  void BuildDesignTabs(const std::string& element) override { elements.push_back(element); }
  void EndPicking() override { ++picking_ended; }
  bool RunSyntaxCheck() override { return syntax_ok; }
  void ShowError(const std::string& text, const std::string& detail) override {
    // Text and detail are joined with '|' into one entry.
    errors << QString::fromStdString(text + "|" + detail);
  }
  void BeginWait(const std::string& text) override { waits << QString::fromStdString(text); }
  // EndWait goes into the same list as BeginWait, so their order can be checked.
  void EndWait() override { waits << QStringLiteral("end"); }

  bool syntax_ok = true;
  QStringList notices, errors, waits;
  std::vector<std::string> results, elements;
  int picking_ended = 0;
};

}  // namespace zv_test
