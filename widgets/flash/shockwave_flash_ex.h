#pragma once
// The player control: a web view running the SWF emulator on the host page, with the host's mouse
// handling (picking mode, locked clicks, the host's popup menu) in front of it.

#include <QEvent>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>

#include "widgets/flash/flash_control.h"
#include "widgets/flash/flash_mouse_filter.h"

class QLabel;
class QMouseEvent;
class QWebEngineView;
class QWebEnginePage;
class QWebChannel;

namespace zv {

class FlashPage;
class FlashBridge;

class TShockwaveFlashEx : public FlashControl {
  Q_OBJECT

 public:
  explicit TShockwaveFlashEx(QWidget* parent = nullptr);
  ~TShockwaveFlashEx() override;

  void SetMovie(const QString& file) override;
  QString Movie() const override { return movie_; }
  void SetBackgroundColor(quint32 rgb) override;
  void SetScaleMode(int mode) override;
  void SetMenu(bool on) override;
  void Stop() override;
  void SetVariable(const QString& name, const QString& value) override;
  void GetVariable(const QString& name, ResultCallback done) override;
  void CallFunction(const QString& request, ResultCallback done) override;
  void SetReturnValue(const QString& xml) override;
  void RecreateWindow() override;

  // A page function the movie may call (ExternalInterface.call): each call fires OnFlashCall, and
  // the movie gets `reply_xml` (changed by SetReturnValue while OnFlashCall is handled).
  void OfferFunction(const QString& name, const QString& reply_xml);

  // The page, null before the first movie and while a still picture stands in for it.
  QWebEnginePage* Page() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void OptionsChanged() override { ApplyOptions(); }
  void ClicksHeldChanged() override { DeliverHeldClicks(); }

 private:
  friend class FlashBridge;
  void PageReady();
  // The loading sign over the stage: shown from a load until the page reports the movie's first picture.
  void ShowLoading(bool on);
  void PlaceLoading();
  void IssueLoad();
  void ApplyOptions();
  void RunScript(const QString& script);
  void RunCall(const QString& script, ResultCallback done);
  void HandleFlashCall(const QString& name, const QVariantList& args);
  void Unmount();
  // The web view and its page are made with the first movie: a control that never plays one costs nothing.
  void EnsureView();
  // A page whose view is hidden is frozen (no script, no drawing) and woken when shown.
  void FollowVisibility();
  // The page reports a stage at rest; with the picture option the page goes and its picture stays.
  void Rested();
  void ReleaseView();
  // The live view back in place of a resting picture; the movie takes input again once the page reports it
  // awake: visible, drawing, its emulator running.
  void Wake();
  // The page's answer to the wake-up numbered `id`; answers to earlier wake-ups are stale.
  void Awake(int id);
  // A click that arrives while the movie cannot take it (held, or waking from rest) is kept.
  bool HoldClick(QEvent* event);
  void KeepClick(const QMouseEvent* event);
  // The kept clicks go to the view's surface once nothing holds them.
  void DeliverHeldClicks();

  QWebEngineView* view_ = nullptr;  // null until the first movie
  QLabel* picture_ = nullptr;       // the still stage while the page rests or after it was let go
  QWidget* loading_ = nullptr;      // the loading sign, made with the first load
  bool resting_ = false;            // the picture stands in for a hidden, frozen page
  bool waking_ = false;             // the page has been asked to wake and has not answered yet
  int wake_id_ = 0;                 // the number of the last wake-up asked of the page
  struct HeldClick {
    QEvent::Type type;
    QPointF pos;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
  };
  QList<HeldClick> held_clicks_;  // clicks waiting for the movie, oldest first
  FlashPage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  FlashBridge* bridge_ = nullptr;
  bool page_ready_ = false;
  bool load_pending_ = false;  // a movie is set and its load has not been handed to the page
  QString movie_;
  QString mount_;  // the token of what the loaded movie's page may reach
  bool mount_is_file_ = false;
  QVariantMap variables_;  // every variable set since the movie was set; load parameters
  QVariantMap offered_;    // page functions offered to the movie and their replies
  QString current_call_;   // the offered function whose OnFlashCall is being handled
  quint32 background_ = 0xFFFFFF;
  int scale_mode_ = 0;
  bool menu_ = true;
  FlashMouseFilter mouse_;
};

}  // namespace zv
