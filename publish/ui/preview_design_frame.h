#pragma once
// The design preview on the Design page: the player movie built with the current design, restyled
// from design XML without a rebuild, and, while the author picks, the name of the player element
// under the mouse. Element codes the movie sends go to the Design page's tabs.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "publish/ui/preview_host.h"
#include "widgets/flash/flash_control.h"

class QLabel;
class QScrollBar;

namespace zv {

class TMngPrev : public QWidget {
  Q_OBJECT

 public:
  // How long ApplyDesign keeps trying while the movie has not registered "customize" yet.
  static constexpr qint64 kDesignTimeoutMs = 10000;
  // How long a loaded movie has to show its quiz before it is loaded again, once; after a second
  // failure the preview says what went wrong.
  static constexpr int kStartTimeoutMs = 30000;

  TMngPrev(QWidget* parent, PreviewHost& host, FlashControlFactory factory);
  ~TMngPrev() override;

  void Initialize();
  void CreatePlayer();
  void DestroyPlayer();
  // Loads a fresh copy of `file` (its folder + the tick count + ".swf"), deleting the previous copy.
  void LoadMovie(const QString& file, int width, int height);
  // Hands the design to the movie and asks it to restyle. While the movie cannot take it yet, the
  // newest design is retried from a timer, for at most kDesignTimeoutMs; the event loop keeps running.
  void ApplyDesign(const QString& xml);
  // In the window colour order (0x00BBGGRR).
  void SetBackgroundColor(quint32 bgr);
  void UpdateLayout();
  // Picking: the movie gets no mouse input, moves ask it for the element under the mouse.
  void SetPicking(bool on);

  FlashControl* Player() const { return player_; }
  QString CurrentObject() const;
  bool DesignPending() const { return !pending_design_.isNull(); }
  // For tests: the retry interval and the clock the time-out is measured with.
  void SetRetryInterval(int ms) { retry_.setInterval(ms); }
  void SetClock(std::function<qint64()> now_ms) { now_ms_ = std::move(now_ms); }
  void SetStartTimeout(int ms) { start_watch_.setInterval(ms); }
  // The text shown when the movie could not be started; empty while there is none.
  QString FailureText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TryDesign();
  void HandleCommand(const QString& command, const QString& args);
  void HandleMouseMove(int x, int y);
  void HandleMouseDown();
  void WatchStart();
  void StartFailed(const QString& reason);

  PreviewHost& host_;
  FlashControlFactory factory_;
  QWidget* body_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* failure_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QWidget* spacer_ = nullptr;
  QPointer<FlashControl> player_;
  QString pending_design_;  // null when nothing waits
  bool design_in_flight_ = false;
  qint64 design_started_ = 0;
  QTimer retry_;
  std::function<qint64()> now_ms_;
  QElapsedTimer clock_;
  bool picking_ = false;
  QTimer start_watch_;
  int start_attempts_ = 0;
};

}  // namespace zv
