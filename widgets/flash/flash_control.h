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
  bool LockMouseClick() const { return lock_click_; }
  // Shown on a right click instead of the player's menu; not owned.
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }
  QMenu* PopupMenu() const { return popup_; }

 signals:
  void OnFSCommand(const QString& command, const QString& args);
  // The movie called a page function the host offers; `request` is its <invoke> XML.
  void OnFlashCall(const QString& request);
  void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void OnClick();

 protected:
  bool process_mouse_ = true;
  bool lock_click_ = false;
  QMenu* popup_ = nullptr;
};

// Creates the control for a window; the windows take one so their tests can hand in a fake.
using FlashControlFactory = std::function<FlashControl*(QWidget* parent)>;

}  // namespace zv
