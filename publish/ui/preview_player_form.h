#pragma once
// The modal preview window: the freshly built quiz movie playing at its own size in a borderless
// window with its own title bar, scroll bars when the window is smaller than the movie, and a
// button that hands the quiz to the web browser.

#include <QDialog>
#include <functional>

#include "publish/ui/preview_host.h"
#include "widgets/flash/flash_control.h"

class QLabel;
class QFrame;
class QPushButton;
class QScrollBar;
class QSizeGrip;

namespace zv {

class TFlashPlayerForm : public QDialog {
  Q_OBJECT

 public:
  // Writes the browser page of the preview and opens it; false leaves the window open.
  using BrowserPreview = std::function<bool()>;

  TFlashPlayerForm(QWidget* owner, PreviewHost& host, const FlashControlFactory& factory);

  // Creates the window on the movie, shows it modally and frees it. `background` is in the window
  // colour order (0x00BBGGRR).
  static void ShowPreview(QWidget* owner, PreviewHost& host, const FlashControlFactory& factory,
                          const QString& movie_file, quint32 background, int movie_width, int movie_height,
                          BrowserPreview browser);

  // The steps of ShowPreview before the modal show.
  void Setup(const QString& movie_file, quint32 background, int movie_width, int movie_height, BrowserPreview browser);

  FlashControl* Player() const { return player_; }
  // 0 open, 1 closed normally, 2 closed for the browser preview.
  int Tag() const { return tag_; }
  int TitleHeight() const;
  void ToggleMaximized();
  void PreviewInBrowser();
  void CloseNormally();
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormResize();
  void PlacePlayer();
  void HandleCommand(const QString& command, const QString& args);

  PreviewHost& host_;
  FlashControl* player_ = nullptr;
  QFrame* title_ = nullptr;
  QLabel* title_label_ = nullptr;
  QFrame* buttons_ = nullptr;
  QPushButton* browser_button_ = nullptr;
  QPushButton* maximize_button_ = nullptr;
  QPushButton* close_button_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QSizeGrip* grip_ = nullptr;
  QString movie_file_;
  int movie_width_ = 0;
  int movie_height_ = 0;
  bool maximized_ = false;
  QRect normal_geometry_;
  int tag_ = 0;
  bool finished_ = false;
  bool dragging_panel_ = false;
  bool panel_moved_ = false;
  QPoint panel_drag_;
  BrowserPreview browser_;
};

}  // namespace zv
