#pragma once
// What the windows ask of the control that plays a movie: its operations and events. The program
// uses TShockwaveFlashEx; window tests use a recording fake.
//
// The player answers calls into the movie asynchronously, so CallFunction and GetVariable report
// through a callback (always later, on the user-interface thread) instead of returning; a call to a
// function the movie has not registered reports failure.

#include <QString>
#include <QWidget>
#include <functional>

class QMenu;

namespace zv {

class FlashControl : public QWidget {
  Q_OBJECT

 public:
  // ok is false when the call failed (function not registered, no movie); result is then the reason.
  using ResultCallback = std::function<void(bool ok, const QString& result)>;

  explicit FlashControl(QWidget* parent = nullptr) : QWidget(parent) {}

  // Absolute path of a SWF file; empty unloads. The movie loads and starts.
  virtual void SetMovie(const QString& file) = 0;
  // The path last set.
  virtual QString Movie() const = 0;
  // 0xRRGGBB.
  virtual void SetBackgroundColor(quint32 rgb) = 0;
  virtual void SetScaleMode(int mode) = 0;
  // False: no player context menu, and the right-button press does not reach the movie.
  virtual void SetMenu(bool on) = 0;
  virtual void Stop() = 0;
  virtual void SetVariable(const QString& name, const QString& value) = 0;
  // The callback receives the variable's value as text.
  virtual void GetVariable(const QString& name, ResultCallback done) = 0;
  // `request` is an external-interface <invoke>; the callback receives the result as
  // external-interface XML.
  virtual void CallFunction(const QString& request, ResultCallback done) = 0;
  // Inside an OnFlashCall handler: the value, as external-interface XML, that the movie's call of
  // that function returns.
  virtual void SetReturnValue(const QString& xml) = 0;
  // Loads the current movie afresh, as a new window of the control would.
  virtual void RecreateWindow() = 0;

  // Mouse handling of the host: with processing off the movie gets no mouse input and only
  // OnMouseMove and OnMouseDown fire; LockMouseClick keeps button releases from the movie.
  void SetProcessMouseMessages(bool on) { process_mouse_ = on; }
  bool ProcessMouseMessages() const { return process_mouse_; }
  void SetLockMouseClick(bool on) { lock_click_ = on; }
  // What the movie's page can reach beside the movie: by default the movie's own file alone; with the
  // folder on, every file of the movie's folder (a player that loads "data.swf" and media beside it).
  // Takes effect at the next SetMovie.
  void SetServeMovieFolder(bool on) { serve_folder_ = on; }
  bool ServeMovieFolder() const { return serve_folder_; }
  // For movies that come to rest (the start page's banner, the design preview): once the stage stands
  // still, a picture of it stands in for the page, which is suspended and frozen; the mouse over it or a
  // call wakes the movie. Off for a movie that plays on by itself (the quiz preview, videos).
  void SetRestWhenStill(bool on) {
    rest_when_still_ = on;
    OptionsChanged();
  }
  // Beyond resting: once the stage stands still the player keeps only a picture of it and lets the web
  // page and its renderer go; a click on the picture plays the movie afresh. For a movie of one still
  // frame that takes no input (the start page's banner).
  void SetPictureWhenStill(bool on) {
    picture_when_still_ = on;
    if (on) SetRestWhenStill(true);
  }
  // While on, clicks (button presses and releases) on the control are kept and reach the movie, in order and
  // at the same stage positions, once it is turned off: for a movie that is still being loaded and laid out.
  void HoldClicks(bool on) {
    hold_clicks_ = on;
    ClicksHeldChanged();
  }
  // Shown on a right click instead of the player's menu; not owned.
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

 signals:
  void OnFSCommand(const QString& command, const QString& args);
  // The movie called a page function the host offers; `request` is its <invoke> XML.
  void OnFlashCall(const QString& request);
  void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void OnClick();
  // The movie's trace output, and a movie that could not be loaded.
  void Trace(const QString& text);
  void LoadFailed(const QString& reason);

 protected:
  // The player hands changed options to its movie.
  virtual void OptionsChanged() {}
  // Held clicks may go to the movie now.
  virtual void ClicksHeldChanged() {}

  bool process_mouse_ = true;
  bool lock_click_ = false;
  bool serve_folder_ = false;
  bool rest_when_still_ = false;
  bool picture_when_still_ = false;
  bool hold_clicks_ = false;
  QMenu* popup_ = nullptr;
};

// Creates the control for a window; the windows take one so their tests can hand in a fake.
using FlashControlFactory = std::function<FlashControl*(QWidget* parent)>;

}  // namespace zv
