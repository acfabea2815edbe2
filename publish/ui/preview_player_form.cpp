/*
 * Shows a built preview movie in a frameless modal dialog with its own title bar and a button
 * panel for browser preview, maximise and close. Setup loads the movie and sizes and centres the
 * window. FormResize lays out the title, the panel and the scroll bars. PlacePlayer then positions
 * the player from the bar values, centring it in a direction where it fits. The movie's FSCommands
 * become host notices, result saves or a close, and done() stops the player once and deletes the
 * movie copy unless the browser preview was chosen.
 */
#include "publish/ui/preview_player_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "document/text/text_helpers.h"
#include "platform/strings.h"
#include "publish/ui/preview_logic.h"
#include "widgets/qt_text.h"

namespace zv {

namespace {

// Converts the window colour order with BgrToRgb and keeps only its low three bytes.
QColor WindowColor(quint32 bgr) { return QColor::fromRgb(BgrToRgb(bgr) & 0xFFFFFF); }

}  // namespace

TFlashPlayerForm::TFlashPlayerForm(QWidget* owner, PreviewHost& host, const FlashControlFactory& factory)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), host_(host) {
  setWindowTitle(QtFromUtf8(Text(Msg::PreviewWindowCaption)));
  // The form lives on the stack in ShowPreview, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  title_ = new QFrame(this);
  title_->setFrameShape(QFrame::StyledPanel);
  title_->setAutoFillBackground(true);
  title_->setBackgroundRole(QPalette::Button);
  auto* title_layout = new QHBoxLayout(title_);
  title_layout->setContentsMargins(8, 0, 8, 0);
  title_label_ = new QLabel(QtFromUtf8(Text(Msg::PreviewTitle)), title_);
  QFont bold = title_label_->font();
  bold.setBold(true);
  title_label_->setFont(bold);
  title_layout->addWidget(title_label_);
  title_layout->addStretch();

  buttons_ = new QFrame(this);
  buttons_->setFrameShape(QFrame::StyledPanel);
  buttons_->setAutoFillBackground(true);
  buttons_->setBackgroundRole(QPalette::Button);
  auto* button_layout = new QHBoxLayout(buttons_);
  button_layout->setContentsMargins(2, 2, 2, 2);
  browser_button_ = new QPushButton(QtFromUtf8(Text(Msg::PreviewInBrowser)), buttons_);
  maximize_button_ = new QPushButton(buttons_);
  maximize_button_->setToolTip(QtFromUtf8(Text(Msg::PreviewMaximize)));
  maximize_button_->setAccessibleName(QtFromUtf8(Text(Msg::PreviewMaximize)));
  maximize_button_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  close_button_ = new QPushButton(QtFromUtf8(Text(Msg::PreviewClose)), buttons_);
  for (QPushButton* b : {browser_button_, maximize_button_, close_button_}) {
    // Without auto-default, Enter in the dialog does not press whichever button last had focus.
    b->setAutoDefault(false);
    button_layout->addWidget(b);
  }
  buttons_->adjustSize();
  connect(browser_button_, &QPushButton::clicked, this, &TFlashPlayerForm::PreviewInBrowser);
  connect(maximize_button_, &QPushButton::clicked, this, &TFlashPlayerForm::ToggleMaximized);
  connect(close_button_, &QPushButton::clicked, this, &TFlashPlayerForm::CloseNormally);
  // A window shortcut, so F12 works while the movie has the keyboard.
  auto* browser_key = new QAction(QtFromUtf8(Text(Msg::PreviewInBrowser)), this);
  browser_key->setShortcut(QKeySequence(Qt::Key_F12));
  browser_key->setShortcutContext(Qt::WindowShortcut);
  addAction(browser_key);
  connect(browser_key, &QAction::triggered, this, &TFlashPlayerForm::PreviewInBrowser);

  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  grip_ = new QSizeGrip(this);
  connect(hbar_, &QScrollBar::valueChanged, this, &TFlashPlayerForm::PlacePlayer);
  connect(vbar_, &QScrollBar::valueChanged, this, &TFlashPlayerForm::PlacePlayer);

  // The player is a child of the dialog itself, under the title, the panel and the bars;
  // PlacePlayer lowers it so they stay visible.
  player_ = factory(this);
  player_->SetProcessMouseMessages(true);
  // The player loads "data.swf" and the quiz's media from the preview folder beside it.
  player_->SetServeMovieFolder(true);
  connect(player_, &FlashControl::OnFSCommand, this, &TFlashPlayerForm::HandleCommand);

  // A press on the title bar or the button panel's free parts moves the window.
  for (QWidget* w :
       {static_cast<QWidget*>(title_), static_cast<QWidget*>(title_label_), static_cast<QWidget*>(buttons_)}) {
    // Only these frames are filtered, not the buttons inside the panel, so button clicks reach the
    // buttons as usual.
    w->installEventFilter(this);
  }
  // The narrowest window still shows the whole panel plus 100 pixels of title.
  setMinimumSize(buttons_->sizeHint().width() + 100, buttons_->sizeHint().height());
}

// The title bar is exactly as high as the button panel beside it.
int TFlashPlayerForm::TitleHeight() const { return buttons_->sizeHint().height(); }

void TFlashPlayerForm::Setup(const QString& movie_file, quint32 background, int movie_width, int movie_height,
                             BrowserPreview browser) {
  movie_file_ = movie_file;
  movie_width_ = movie_width;
  movie_height_ = movie_height;
  browser_ = std::move(browser);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, WindowColor(background));
  setPalette(pal);
  setAutoFillBackground(true);

  player_->SetMenu(false);
  player_->SetMovie(movie_file);
  player_->SetVariable(QStringLiteral("varw"), QStringLiteral("2.00"));
  player_->SetBackgroundColor(BgrToRgb(background) & 0xFFFFFF);
  // The player always has the movie's size; a smaller window scrolls it with the bars.
  player_->resize(movie_width, movie_height);

  maximized_ = false;
  // Empty ranges clamp both bars to 0, so a new setup starts at the movie's top left.
  hbar_->setRange(0, 0);
  vbar_->setRange(0, 0);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024x768 area is assumed.
  const QSize area = screen ? screen->size() : QSize(1024, 768);
  resize(PreviewClientSize(area, movie_width, movie_height, TitleHeight(), vbar_->sizeHint().width(),
                           hbar_->sizeHint().height()));
  if (parentWidget()) {
    // Centres the preview over the owner's top-level window.
    move(parentWidget()->window()->geometry().center() - rect().center());
  }
  FormResize();
}

void TFlashPlayerForm::ShowPreview(QWidget* owner, PreviewHost& host, const FlashControlFactory& factory,
                                   const QString& movie_file, quint32 background, int movie_width, int movie_height,
                                   BrowserPreview browser) {
  TFlashPlayerForm form(owner, host, factory);
  form.Setup(movie_file, background, movie_width, movie_height, std::move(browser));
  // Modal: returns only after done() has run.
  form.exec();
}

void TFlashPlayerForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFlashPlayerForm::FormResize() {
  const int w = width();
  const int h = height();
  const QSize bp = buttons_->sizeHint();
  // Maximised, the title bar is hidden and the movie gains its height.
  const int title_h = maximized_ ? 0 : bp.height();
  const bool need_h = w < movie_width_;
  const bool need_v = h - title_h < movie_height_;
  const int vbar_w = need_v ? vbar_->sizeHint().width() : 0;
  const int hbar_h = need_h ? hbar_->sizeHint().height() : 0;

  title_->setVisible(!maximized_);
  if (maximized_) {
    // The button panel floats at the top right, beside the vertical bar, until it is dragged.
    if (!panel_moved_) buttons_->setGeometry(w - vbar_w - bp.width(), 0, bp.width(), bp.height());
  } else {
    title_->setGeometry(0, 0, std::max(0, w - bp.width()), bp.height());
    buttons_->setGeometry(w - bp.width(), 0, bp.width(), bp.height());
  }
  buttons_->raise();

  const int free_w = w - vbar_w;
  const int free_h = h - title_h - hbar_h;
  hbar_->setVisible(need_h);
  vbar_->setVisible(need_v);
  grip_->setVisible(need_h && need_v);
  if (need_h) {
    hbar_->setGeometry(0, h - hbar_h, free_w, hbar_h);
    // For example, an 800-wide movie in 600 free pixels gives the range 0 to 200.
    hbar_->setRange(0, std::max(0, movie_width_ - free_w));
    hbar_->setPageStep(std::max(1, free_w));
  } else {
    // A hidden bar goes back to 0, so a later need for it starts at the left edge.
    hbar_->setValue(0);
  }
  if (need_v) {
    vbar_->setGeometry(w - vbar_w, title_h, vbar_w, free_h);
    vbar_->setRange(0, std::max(0, movie_height_ - free_h));
    vbar_->setPageStep(std::max(1, free_h));
  } else {
    vbar_->setValue(0);
  }
  if (need_h && need_v) grip_->setGeometry(w - vbar_w, h - hbar_h, vbar_w, hbar_h);
  PlacePlayer();
}

void TFlashPlayerForm::PlacePlayer() {
  const int title_h = maximized_ ? 0 : TitleHeight();
  // Reads the bars' visibility and actual sizes, so it also works when called directly from a
  // bar's valueChanged.
  const int free_w = width() - (vbar_->isVisible() ? vbar_->width() : 0);
  const int free_h = height() - title_h - (hbar_->isVisible() ? hbar_->height() : 0);
  // With 1000 free pixels and an 800-wide movie, x = 100; with a 1200-wide movie and the bar at
  // 150, x = -150.
  const int x = movie_width_ <= free_w ? (free_w - movie_width_) / 2 : -hbar_->value();
  const int y = movie_height_ <= free_h ? title_h + (free_h - movie_height_) / 2 : title_h - vbar_->value();
  player_->setGeometry(x, y, movie_width_, movie_height_);
  // Keeps the title, the panel and the bars above the player.
  player_->lower();
}

void TFlashPlayerForm::ToggleMaximized() {
  if (maximized_) {
    maximized_ = false;
    panel_moved_ = false;
    // Restores the size and place the window had before it was maximised.
    if (normal_geometry_.isValid()) setGeometry(normal_geometry_);
  } else {
    // A window without a frame is not maximised by every window manager: it takes the screen's
    // free area itself.
    normal_geometry_ = geometry();
    // Set before the geometry change, because the resulting resizeEvent lays out the window in its
    // maximised form.
    maximized_ = true;
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
  }
  maximize_button_->setIcon(
      style()->standardIcon(maximized_ ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
  FormResize();
}

void TFlashPlayerForm::PreviewInBrowser() {
  // When the browser preview cannot be started, the preview window stays open.
  if (!browser_ || !browser_()) return;
  // Tag 2 tells done() to keep the movie file, which the browser preview still serves.
  tag_ = 2;
  close();
}

void TFlashPlayerForm::CloseNormally() {
  // Tag 1 marks an ordinary close, after which done() deletes the movie copy.
  tag_ = 1;
  close();
}

void TFlashPlayerForm::done(int result) {
  // Every way out (the buttons, Alt-F4, Escape) ends here once.
  if (!finished_) {
    finished_ = true;
    player_->Stop();
    // The movie is the preview's own copy; the browser preview still needs it.
    if (tag_ != 2 && !movie_file_.isEmpty()) QFile::remove(movie_file_);
  }
  QDialog::done(result);
}

void TFlashPlayerForm::changeEvent(QEvent* event) {
  // Hands the keyboard to the movie whenever the window becomes active, if the player accepts
  // focus.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && player_->focusPolicy() != Qt::NoFocus) {
    player_->setFocus();
  }
  QDialog::changeEvent(event);
}

bool TFlashPlayerForm::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the panel does nothing; only the title toggles maximising.
  if (event->type() == QEvent::MouseButtonDblClick && (watched == title_ || watched == title_label_)) {
    ToggleMaximized();
    return true;
  }
  // Only read in the mouse-event branches below, after the event type has been checked.
  auto* me = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
    if (!maximized_) {
      // A frameless window has no frame to drag, so the window system is asked to move it.
      if (windowHandle()) windowHandle()->startSystemMove();
    } else if (watched == buttons_) {
      // Maximised, the floating button panel is what moves.
      panel_drag_ = me->globalPosition().toPoint() - buttons_->pos();
      dragging_panel_ = true;
      panel_moved_ = true;
    }
    // Every left press on these frames is consumed, including a press on the title while
    // maximised, which does nothing.
    return true;
  }
  if (event->type() == QEvent::MouseMove && dragging_panel_) {
    const QPoint p = me->globalPosition().toPoint() - panel_drag_;
    // Keeps the dragged panel wholly inside the window.
    buttons_->move(std::clamp(p.x(), 0, std::max(0, width() - buttons_->width())),
                   std::clamp(p.y(), 0, std::max(0, height() - buttons_->height())));
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && dragging_panel_) {
    dragging_panel_ = false;
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFlashPlayerForm::HandleCommand(const QString& command, const QString& args) {
  if (command == u"action") {
    const PreviewAction action = InterpretAction(args, false);
    if (action.close) {
      // Only a Close action (kind other than 0, 1 or 2) ends the preview; the others show their
      // notice.
      CloseNormally();
    } else {
      host_.ShowNotice(action.notice.toStdString());
    }
  } else if (command == u"save") {
    // Other commands from the movie are ignored here, unlike in the design preview.
    host_.SaveResultFile(args.toStdString());
  }
}

}  // namespace zv
