#include "publish/ui/preview_design_frame.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>

#include "document/text/text_helpers.h"
#include "publish/ui/preview_logic.h"
#include "widgets/flash/external_interface.h"

namespace zv {

TMngPrev::TMngPrev(QWidget* parent, PreviewHost& host, FlashControlFactory factory)
    : QWidget(parent), host_(host), factory_(std::move(factory)) {
  body_ = new QWidget(this);
  body_->setAutoFillBackground(true);
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  body_->setPalette(pal);
  label_ = new QLabel(this);
  label_->hide();
  failure_ = new QLabel(this);
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  failure_->setMargin(12);
  failure_->hide();
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  spacer_ = new QWidget(this);
  connect(hbar_, &QScrollBar::valueChanged, this, &TMngPrev::UpdateLayout);
  connect(vbar_, &QScrollBar::valueChanged, this, &TMngPrev::UpdateLayout);
  retry_.setSingleShot(true);
  retry_.setInterval(50);
  connect(&retry_, &QTimer::timeout, this, &TMngPrev::TryDesign);
  start_watch_.setSingleShot(true);
  start_watch_.setInterval(kStartTimeoutMs);
  connect(&start_watch_, &QTimer::timeout, this, [this] {
    StartFailed(tr("the quiz did not start within %1 seconds").arg(start_watch_.interval() / 1000));
  });
  clock_.start();
  now_ms_ = [this] { return clock_.elapsed(); };
}

TMngPrev::~TMngPrev() { DestroyPlayer(); }

void TMngPrev::Initialize() {
  DestroyPlayer();
  picking_ = false;
}

void TMngPrev::CreatePlayer() {
  if (player_) return;
  player_ = factory_(body_);
  player_->setGeometry(0, 0, 0, 0);
  player_->SetProcessMouseMessages(true);
  // The player loads "data.swf" and the quiz's media from the preview folder beside it.
  player_->SetServeMovieFolder(true);
  // In design mode nothing plays by itself: once the page has come to rest, its player stops redrawing.
  player_->SetRestWhenStill(true);
  player_->SetBackgroundColor(0xFFFFFF);
  connect(player_, &FlashControl::OnFSCommand, this, &TMngPrev::HandleCommand);
  connect(player_, &FlashControl::OnMouseMove, this,
          [this](Qt::KeyboardModifiers, int x, int y) { HandleMouseMove(x, y); });
  connect(player_, &FlashControl::OnMouseDown, this, [this] { HandleMouseDown(); });
  // The player movie reports that its quiz is shown (or that its data cannot be read, which it
  // shows itself); a movie the page could not load says why.
  connect(player_, &FlashControl::Trace, this, [this](const QString& text) {
    if (text.startsWith(u"zvplayer:ready") || text.startsWith(u"zvplayer:damaged")) start_watch_.stop();
    // Clicks made while the movie was loading reach it once its page stands where the author saw it.
    if (text == u"zvplayer:settled" || text.startsWith(u"zvplayer:damaged")) player_->HoldClicks(false);
  });
  connect(player_, &FlashControl::LoadFailed, this, &TMngPrev::StartFailed);
  player_->show();
}

void TMngPrev::DestroyPlayer() {
  // A design still waiting for the old movie must not reach the next one.
  retry_.stop();
  pending_design_ = QString();
  design_in_flight_ = false;
  start_watch_.stop();
  if (!player_) return;
  player_->Stop();
  delete player_.data();
  player_ = nullptr;
}

void TMngPrev::LoadMovie(const QString& file, int width, int height) {
  if (!player_) return;
  player_->Stop();
  player_->setGeometry(0, 0, width, height);
  const QString previous = player_->Movie();
  if (!previous.isEmpty()) QFile::remove(previous);
  // A new name each time, so nothing on the way serves a stale copy of the movie.
  const QFileInfo info(file);
  const QString copy =
      info.absolutePath() + u'/' + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".swf");
  QFile::remove(copy);
  failure_->hide();
  start_attempts_ = 0;
  // The author may click where an element stood before the Refresh: the click waits for the new page.
  player_->HoldClicks(true);
  if (!QFile::copy(file, copy)) {
    player_->SetMovie(QString());
    StartFailed(tr("the movie could not be copied to %1").arg(QDir::toNativeSeparators(copy)));
    return;
  }
  player_->SetMovie(copy);
  player_->SetVariable(QStringLiteral("varw"), QStringLiteral("2.00"));
  player_->RecreateWindow();
  WatchStart();
  UpdateLayout();
}

void TMngPrev::WatchStart() {
  ++start_attempts_;
  start_watch_.start();
}

// A movie that does not start is loaded once more (a busy machine, a page that lost its way);
// when that fails too, the preview says so instead of waiting for ever.
void TMngPrev::StartFailed(const QString& reason) {
  start_watch_.stop();
  if (!player_) return;
  if (start_attempts_ == 1 && !player_->Movie().isEmpty()) {
    player_->RecreateWindow();
    WatchStart();
    return;
  }
  player_->HoldClicks(false);
  failure_->setText(tr("The preview could not be shown: %1.\nPress Refresh (F5) to try again.").arg(reason));
  failure_->show();
  failure_->raise();
  UpdateLayout();
}

QString TMngPrev::FailureText() const { return failure_->isHidden() ? QString() : failure_->text(); }

void TMngPrev::ApplyDesign(const QString& xml) {
  if (!player_) return;
  player_->SetVariable(QStringLiteral("nodedesign"), xml);
  // The newest design replaces one still waiting, and has its own ten seconds.
  pending_design_ = xml.isNull() ? QStringLiteral("") : xml;
  design_started_ = now_ms_();
  if (!design_in_flight_) {
    retry_.stop();
    TryDesign();
  }
}

void TMngPrev::TryDesign() {
  if (!player_ || pending_design_.isNull()) return;
  design_in_flight_ = true;
  const QString attempt = pending_design_;
  QPointer<TMngPrev> self(this);
  QPointer<FlashControl> player = player_;
  player_->CallFunction(InvokeRequest(QStringLiteral("customize")), [self, player, attempt](bool ok, const QString&) {
    if (!self || !self->design_in_flight_ || player != self->player_) return;
    self->design_in_flight_ = false;
    if (ok && self->pending_design_ == attempt) {
      self->pending_design_ = QString();
      return;
    }
    if (!ok && self->now_ms_() - self->design_started_ > kDesignTimeoutMs) {
      self->pending_design_ = QString();  // given up without a message
      return;
    }
    // Failed within the time, or a newer design arrived while this one was on its way.
    if (ok) {
      self->TryDesign();
    } else {
      self->retry_.start();
    }
  });
}

void TMngPrev::SetBackgroundColor(quint32 bgr) {
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(BgrToRgb(bgr) & 0xFFFFFF));
  body_->setPalette(pal);
  if (player_) player_->SetBackgroundColor(BgrToRgb(bgr) & 0xFFFFFF);
}

void TMngPrev::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateLayout();
}

void TMngPrev::UpdateLayout() {
  const QSize movie = player_ ? player_->size() : QSize();
  const int bar_w = vbar_->sizeHint().width();
  const int bar_h = hbar_->sizeHint().height();
  // Each bar is needed when the control is larger than the body in its direction.
  const bool need_h = movie.width() > width();
  const bool need_v = movie.height() > height();
  const int body_w = width() - (need_v ? bar_w : 0);
  const int body_h = height() - (need_h ? bar_h : 0);
  body_->setGeometry(0, 0, body_w, body_h);
  hbar_->setVisible(need_h);
  spacer_->setVisible(need_h && need_v);
  vbar_->setVisible(need_v);
  int x = (body_w - movie.width()) / 2;
  int y = (body_h - movie.height()) / 2;
  if (need_h) {
    hbar_->setGeometry(0, body_h, body_w, bar_h);
    hbar_->setRange(0, movie.width() - body_w);
    hbar_->setPageStep(std::max(1, body_w));
    x = -hbar_->value();
  }
  if (need_v) {
    vbar_->setGeometry(body_w, 0, bar_w, body_h);
    vbar_->setRange(0, movie.height() - body_h);
    vbar_->setPageStep(std::max(1, body_h));
    y = -vbar_->value();
  }
  if (need_h && need_v) spacer_->setGeometry(body_w, body_h, bar_w, bar_h);
  failure_->setGeometry(0, 0, body_w, body_h);
  if (player_) player_->move(x, y);
}

void TMngPrev::SetPicking(bool on) {
  picking_ = on;
  if (!player_) return;
  player_->SetProcessMouseMessages(!on);
  player_->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

QString TMngPrev::CurrentObject() const { return label_->text(); }

void TMngPrev::HandleMouseMove(int x, int y) {
  if (!player_ || player_->ProcessMouseMessages()) return;
  QPointer<TMngPrev> self(this);
  QPointer<FlashControl> player = player_;
  player_->CallFunction(InvokeRequest(QStringLiteral("getcurrentobject"), {x, y}),
                        [self, player](bool ok, const QString&) {
                          if (!ok || !self || !player) return;  // errors are of no interest here
                          player->GetVariable(QStringLiteral("currentobject"), [self](bool ok, const QString& v) {
                            if (ok && self) self->label_->setText(v);
                          });
                        });
}

void TMngPrev::HandleMouseDown() {
  if (player_ && !player_->ProcessMouseMessages()) host_.EndPicking();
}

void TMngPrev::HandleCommand(const QString& command, const QString& args) {
  if (command == u"action") {
    host_.ShowNotice(InterpretAction(args, true).notice.toStdString());
  } else if (command == u"save") {
    host_.SaveResultFile(args.toStdString());
  } else {
    host_.BuildDesignTabs(command.toStdString());
  }
}

}  // namespace zv
