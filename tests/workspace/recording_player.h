#pragma once
// A player control that records what a window asks of it: the movie, the calls into the movie and
// the replies set for the movie's calls to the host. It plays nothing.

#include <QStringList>

#include "widgets/flash/flash_control.h"

namespace zv_test {

class RecordingPlayer : public zv::FlashControl {
 public:
  using zv::FlashControl::FlashControl;
  void SetMovie(const QString& file) override { movie = file; }
  QString Movie() const override { return movie; }
  void SetBackgroundColor(quint32) override {}
  void SetScaleMode(int) override {}
  void SetMenu(bool) override {}
  void Stop() override { ++stops; }
  void SetVariable(const QString&, const QString&) override {}
  void GetVariable(const QString&, ResultCallback) override {}
  void CallFunction(const QString& request, ResultCallback) override { calls << request; }
  void SetReturnValue(const QString& xml) override { replies << xml; }
  void RecreateWindow() override {}

  // The movie calls the host.
  void MovieCalls(const QString& request) { emit OnFlashCall(request); }
  void Click() { emit OnClick(); }

  QString movie;
  QStringList calls;
  QStringList replies;
  int stops = 0;
};

// Hands out recording players and keeps the last one made.
struct RecordingPlayers {
  RecordingPlayer* last = nullptr;
  int made = 0;
  zv::FlashControlFactory Make() {
    return [this](QWidget* parent) -> zv::FlashControl* {
      ++made;
      last = new RecordingPlayer(parent);
      return last;
    };
  }
};

}  // namespace zv_test
