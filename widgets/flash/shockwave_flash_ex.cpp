#include "widgets/flash/shockwave_flash_ex.h"

// In this file, in order: script literals and the loading sign; the page and the bridge the movie's
// page talks through; the control: its view, resting and waking (clicks held meanwhile), releasing
// and unmounting the view; page scripts; loading a movie and its options (colour, scale, menu); the
// scripting calls (variables, functions, return values); event routing.

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <filesystem>
#include <utility>

#include "widgets/flash/external_interface.h"
#include "widgets/flash/flash_runtime.h"

Q_LOGGING_CATEGORY(lcFlash, "zentrova.flash", QtWarningMsg)

namespace zv {

namespace {

QString JsLiteral(const QJsonValue& v) {
  QJsonArray wrap{v};
  const QByteArray json = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString JsString(const QString& s) { return JsLiteral(QJsonValue(s)); }

QString ColorText(quint32 rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0')); }

// The emulator's scale modes by the control's numbers; 3 and 4 show the movie at its own size.
const char* ScaleName(int mode) {
  switch (mode) {
    case 1:
      return "noBorder";
    case 2:
      return "exactFit";
    case 3:
    case 4:
      return "noScale";
    default:
      return "showAll";
  }
}

// "Loading..." in a framed box: painted, not a label, so that the resting picture stays the control's one label.
class LoadingSign : public QWidget {
 public:
  explicit LoadingSign(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("flashLoading"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    text_ = TShockwaveFlashEx::tr("Loading...");
    const QFontMetrics fm(font());
    setFixedSize(fm.horizontalAdvance(text_) + 32, fm.height() + 20);
  }
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

// The page of one control: keeps it on our scheme, hands other addresses to the desktop's browser.
class FlashPage : public QWebEnginePage {
 public:
  FlashPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool main_frame) override {
    if (url.scheme() == QLatin1String(kFlashScheme)) return true;
    if (main_frame) qCInfo(lcFlash) << "navigation refused:" << url.toString();
    return false;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  // The emulator reports much that is harmless (no WebGL, so it draws on a canvas); a movie that
  // cannot be loaded arrives through the bridge instead.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    qCDebug(lcFlash) << message << source << line;
  }
};

// The object the page reaches as "bridge" through the web channel.
class FlashBridge : public QObject {
  Q_OBJECT

 public:
  explicit FlashBridge(TShockwaveFlashEx* owner) : QObject(owner), owner_(owner) {}

 public slots:
  void pageReady() { owner_->PageReady(); }
  void firstFrame() { owner_->ShowLoading(false); }
  void fsCommand(const QString& command, const QString& args) { emit owner_->OnFSCommand(command, args); }
  void flashCall(const QString& name, const QVariantList& args) { owner_->HandleFlashCall(name, args); }
  void trace(const QString& text) { emit owner_->Trace(text); }
  void rested() { owner_->Rested(); }
  void awake(int id) { owner_->Awake(id); }
  void loadFailed(const QString& reason) {
    qCWarning(lcFlash) << "movie not loaded:" << reason;
    owner_->ShowLoading(false);
    emit owner_->LoadFailed(reason);
  }

 private:
  TShockwaveFlashEx* owner_;
};

TShockwaveFlashEx::TShockwaveFlashEx(QWidget* parent) : FlashControl(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The movie takes the keyboard when the control gets the focus.
  setFocusPolicy(Qt::StrongFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
}

void TShockwaveFlashEx::EnsureView() {
  if (picture_) picture_->hide();
  if (view_) return;
  view_ = new QWebEngineView(this);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  page_ = new FlashPage(FlashProfile(), view_);
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  page_->setBackgroundColor(QColor::fromRgb(background_));
  bridge_ = new FlashBridge(this);
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("bridge"), bridge_);
  page_->setWebChannel(channel_);
  view_->setPage(page_);
  view_->installEventFilter(this);
  layout()->addWidget(view_);
  // A child added to a shown control is otherwise shown only later; the page's visibility follows the view's.
  if (isVisible()) view_->show();
  setFocusProxy(view_);
  QString missing;
  if (FlashRuntimeFolder(&missing).empty()) {
    qCWarning(lcFlash) << "the SWF emulator is missing:" << missing;
  }
  page_->load(QUrl(QString::fromLatin1(kFlashHostUrl)));
}

QWebEnginePage* TShockwaveFlashEx::Page() const { return page_; }

void TShockwaveFlashEx::ShowLoading(bool on) {
  if (!on) {
    if (loading_) loading_->hide();
    return;
  }
  if (!loading_) loading_ = new LoadingSign(this);
  PlaceLoading();
  loading_->show();
  loading_->raise();
}

void TShockwaveFlashEx::PlaceLoading() {
  if (loading_) loading_->move((width() - loading_->width()) / 2, (height() - loading_->height()) / 2);
}

void TShockwaveFlashEx::resizeEvent(QResizeEvent* event) {
  FlashControl::resizeEvent(event);
  PlaceLoading();
}

void TShockwaveFlashEx::Rested() {
  if (!rest_when_still_ || !view_ || movie_.isEmpty()) return;
  // Called from the page itself: the view changes once this call has returned.
  QPointer<TShockwaveFlashEx> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        // A report sent before the program woke the page again is stale: the page is waking, not at rest.
        if (!self || !self->view_ || !self->view_->isVisible() || self->waking_) return;
        QWidget* surface = self->view_->focusProxy() ? self->view_->focusProxy() : self->view_;
        const QPixmap still = surface->grab();
        if (still.isNull()) return;
        if (!self->picture_) {
          self->picture_ = new QLabel(self);
          self->picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
          self->picture_->setMouseTracking(true);
          self->picture_->installEventFilter(self);
          self->layout()->addWidget(self->picture_);
        }
        self->picture_->setPixmap(still);
        self->picture_->show();
        self->ShowLoading(false);
        if (self->picture_when_still_) {
          self->ReleaseView();
        } else {
          // Even a suspended emulator wakes its page on every display frame; a hidden page is frozen
          // and costs nothing. The picture stands in until the mouse or the program needs the movie.
          self->resting_ = true;
          self->view_->hide();
        }
      },
      Qt::QueuedConnection);
}

void TShockwaveFlashEx::Wake() {
  if (!resting_) return;
  resting_ = false;
  if (picture_) picture_->hide();
  if (!view_) return;
  view_->show();
  if (page_) {
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    if (page_ready_) {
      // Clicks that arrive before the page is awake wait for it: a suspended emulator drops them, and a page
      // not yet shown to the browser may never see them.
      waking_ = true;
      page_->runJavaScript(QStringLiteral("zvHost.wake(%1);").arg(++wake_id_));
    }
  }
}

void TShockwaveFlashEx::Awake(int id) {
  if (!waking_ || id != wake_id_) return;
  waking_ = false;
  DeliverHeldClicks();
}

bool TShockwaveFlashEx::HoldClick(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
    return false;
  }
  if (!hold_clicks_ && !waking_ && held_clicks_.isEmpty()) return false;
  KeepClick(static_cast<QMouseEvent*>(event));
  return true;
}

void TShockwaveFlashEx::KeepClick(const QMouseEvent* me) {
  const QEvent::Type type = me->type();
  // A second press of a double click is a press like any other for the movie.
  held_clicks_.append({type == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : type, me->position(),
                       me->button(), me->buttons(), me->modifiers()});
}

void TShockwaveFlashEx::DeliverHeldClicks() {
  if (hold_clicks_ || waking_ || held_clicks_.isEmpty()) return;
  // A movie that came to rest meanwhile is woken first; the clicks follow its wake-up.
  if (resting_) Wake();
  if (waking_) return;
  QWidget* surface = view_ ? view_->focusProxy() : nullptr;
  if (!surface || !page_ready_ || movie_.isEmpty()) {
    held_clicks_.clear();  // no movie left to take them
    return;
  }
  const QList<HeldClick> clicks = std::exchange(held_clicks_, {});
  QPointer<QWidget> target(surface);
  for (const HeldClick& c : clicks) {
    if (!target) return;
    const QPointF global = target->mapToGlobal(c.pos);
    // The pointer first comes to where the click was, as the movie would have seen it.
    QMouseEvent move(QEvent::MouseMove, c.pos, global, Qt::NoButton,
                     c.type == QEvent::MouseButtonPress ? Qt::MouseButtons() : c.buttons | c.button, c.modifiers);
    QApplication::sendEvent(target, &move);
    QMouseEvent click(c.type, c.pos, global, c.button, c.buttons, c.modifiers);
    QApplication::sendEvent(target, &click);
  }
}

void TShockwaveFlashEx::ReleaseView() {
  resting_ = false;
  waking_ = false;
  if (!view_) return;
  setFocusProxy(nullptr);
  view_->hide();
  delete view_;  // with its page
  view_ = nullptr;
  page_ = nullptr;
  delete channel_;
  channel_ = nullptr;
  delete bridge_;
  bridge_ = nullptr;
  page_ready_ = false;
  Unmount();
}

void TShockwaveFlashEx::FollowVisibility() {
  if (!page_) return;
  // A hidden page must not be frozen while it is still counted as visible; the check runs after the
  // hide has reached the page.
  QPointer<TShockwaveFlashEx> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self || !self->page_) return;
        const bool shown = self->view_->isVisible();
        const auto wanted = shown ? QWebEnginePage::LifecycleState::Active : QWebEnginePage::LifecycleState::Frozen;
        if (self->page_->lifecycleState() != wanted && (shown || !self->page_->isVisible())) {
          self->page_->setLifecycleState(wanted);
        }
      },
      Qt::QueuedConnection);
}

TShockwaveFlashEx::~TShockwaveFlashEx() { Unmount(); }

void TShockwaveFlashEx::Unmount() {
  if (!mount_.isEmpty()) {
    if (mount_is_file_) {
      UnmountFlashFile(mount_);
    } else {
      UnmountFlashFolder(mount_);
    }
  }
  mount_.clear();
}

void TShockwaveFlashEx::PageReady() {
  qCDebug(lcFlash) << "page ready";
  page_ready_ = true;
  // A page asked to wake before it was loaded again never answers: the new page is awake.
  waking_ = false;
  ApplyOptions();
  if (load_pending_) IssueLoad();
}

void TShockwaveFlashEx::RunScript(const QString& script) {
  Wake();
  if (page_ready_ && page_) page_->runJavaScript(script);
}

void TShockwaveFlashEx::RunCall(const QString& script, ResultCallback done) {
  if (!page_ready_ || movie_.isEmpty() || load_pending_) {
    // Reported later like every answer, so callers see one order of events.
    QMetaObject::invokeMethod(
        this, [done] { done(false, QStringLiteral("no movie is playing")); }, Qt::QueuedConnection);
    return;
  }
  Wake();
  QPointer<TShockwaveFlashEx> self(this);
  page_->runJavaScript(script, [self, done](const QVariant& result) {
    if (!self) return;
    const QVariantMap m = result.toMap();
    if (m.value(QStringLiteral("ok")).toBool()) {
      done(true, ValueToXml(m.value(QStringLiteral("value"))));
    } else {
      const QString error = m.value(QStringLiteral("error")).toString();
      done(false, error.isEmpty() ? QStringLiteral("the call failed") : error);
    }
  });
}

void TShockwaveFlashEx::ApplyOptions() {
  RunScript(QStringLiteral("zvHost.setBackground(%1); zvHost.setOptions(%2, %3, %4);")
                .arg(JsString(ColorText(background_)), JsString(QLatin1String(ScaleName(scale_mode_))),
                     menu_ ? QStringLiteral("true") : QStringLiteral("false"),
                     rest_when_still_ ? QStringLiteral("true") : QStringLiteral("false")));
  for (auto it = offered_.begin(); it != offered_.end(); ++it) {
    RunScript(QStringLiteral("zvHost.offer(%1, %2);")
                  .arg(JsString(it.key()), JsLiteral(QJsonValue::fromVariant(it.value()))));
  }
}

void TShockwaveFlashEx::SetMovie(const QString& file) {
  Stop();
  Unmount();
  movie_ = file;
  variables_.clear();
  load_pending_ = false;
  if (file.isEmpty()) {
    RunScript(QStringLiteral("zvHost.unload();"));
    if (picture_) picture_->hide();
    ShowLoading(false);
    return;
  }
  load_pending_ = true;
  EnsureView();
  ShowLoading(true);
  // The load goes to the page once the caller has set the variables that travel with it.
  QPointer<TShockwaveFlashEx> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self && self->load_pending_ && self->page_ready_) self->IssueLoad();
      },
      Qt::QueuedConnection);
}

void TShockwaveFlashEx::IssueLoad() {
  qCDebug(lcFlash) << "loading" << movie_;
  load_pending_ = false;
  const QFileInfo info(movie_);
  QString base, url;
  mount_is_file_ = !serve_folder_;
  if (mount_is_file_) {
    // The movie alone: its folder may hold the author's project files (accounts, results, the quiz).
    url = MountFlashFile(std::filesystem::path(info.absoluteFilePath().toStdString()));
    mount_ = MountedFileToken(url);
    base = url.left(url.lastIndexOf(u'/') + 1);
  } else {
    mount_ = MountFlashFolder(std::filesystem::path(info.absolutePath().toStdString()));
    base = MountedFolderUrl(mount_);
    url = base + QString::fromUtf8(QUrl::toPercentEncoding(info.fileName()));
  }
  RunScript(QStringLiteral("zvHost.load(%1, %2, %3);")
                .arg(JsString(url), JsString(base), JsLiteral(QJsonObject::fromVariantMap(variables_))));
}

void TShockwaveFlashEx::RecreateWindow() {
  if (movie_.isEmpty()) return;
  Unmount();
  load_pending_ = true;
  EnsureView();
  ShowLoading(true);
  if (page_ready_) IssueLoad();
}

void TShockwaveFlashEx::SetBackgroundColor(quint32 rgb) {
  background_ = rgb & 0xFFFFFF;
  if (page_) page_->setBackgroundColor(QColor::fromRgb(background_));
  ApplyOptions();
}

void TShockwaveFlashEx::SetScaleMode(int mode) {
  scale_mode_ = mode;
  ApplyOptions();
}

void TShockwaveFlashEx::SetMenu(bool on) {
  menu_ = on;
  ApplyOptions();
}

void TShockwaveFlashEx::Stop() { RunScript(QStringLiteral("zvHost.stop();")); }

void TShockwaveFlashEx::SetVariable(const QString& name, const QString& value) {
  variables_.insert(name, value);
  if (!movie_.isEmpty() && !load_pending_) {
    RunScript(QStringLiteral("zvHost.setVariable(%1, %2);").arg(JsString(name), JsString(value)));
  }
}

void TShockwaveFlashEx::GetVariable(const QString& name, ResultCallback done) {
  RunCall(QStringLiteral("zvHost.getVariable(%1)").arg(JsString(name)), [done](bool ok, const QString& xml) {
    if (!ok) {
      done(false, xml);
      return;
    }
    QVariant v;
    ParseValueXml(xml, v);
    done(true, v.toString());
  });
}

void TShockwaveFlashEx::CallFunction(const QString& request, ResultCallback done) {
  InvokeCall call;
  if (!ParseInvokeRequest(request, call)) {
    QMetaObject::invokeMethod(
        this, [done] { done(false, QStringLiteral("malformed request")); }, Qt::QueuedConnection);
    return;
  }
  RunCall(QStringLiteral("zvHost.call(%1, %2)")
              .arg(JsString(call.Function), JsLiteral(QJsonArray::fromVariantList(call.Arguments))),
          std::move(done));
}

void TShockwaveFlashEx::OfferFunction(const QString& name, const QString& reply_xml) {
  QVariant reply;
  ParseValueXml(reply_xml, reply);
  offered_.insert(name, reply);
  RunScript(QStringLiteral("zvHost.offer(%1, %2);").arg(JsString(name), JsLiteral(QJsonValue::fromVariant(reply))));
}

void TShockwaveFlashEx::SetReturnValue(const QString& xml) {
  if (current_call_.isEmpty()) return;
  QVariant reply;
  if (!ParseValueXml(xml, reply)) return;
  offered_.insert(current_call_, reply);
  RunScript(QStringLiteral("zvHost.setReply(%1, %2);")
                .arg(JsString(current_call_), JsLiteral(QJsonValue::fromVariant(reply))));
}

void TShockwaveFlashEx::HandleFlashCall(const QString& name, const QVariantList& args) {
  current_call_ = name;
  emit OnFlashCall(InvokeRequest(name, args));
  current_call_.clear();
}

bool TShockwaveFlashEx::eventFilter(QObject* watched, QEvent* event) {
  // The view paints through a child widget that it creates itself; the mouse arrives there.
  if (watched == view_) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) FollowVisibility();
    if (event->type() == QEvent::ChildAdded) {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
    }
    return false;
  }
  if (watched == picture_) {
    if (picture_when_still_) {
      // The still picture of a released page plays the movie afresh at a click.
      if (event->type() == QEvent::MouseButtonPress && !movie_.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { RecreateWindow(); }, Qt::QueuedConnection);
        return true;
      }
    } else if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
      // The mouse over a resting movie brings the movie back before it clicks.
      Wake();
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::MouseButtonDblClick) {
      // A click on the picture (the picture keeps the mouse from a press to its release) goes to the movie at
      // the same place, once the movie is awake.
      Wake();
      KeepClick(static_cast<QMouseEvent*>(event));
      DeliverHeldClicks();
      return true;
    }
    return false;
  }
  if (resting_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) Wake();
  if (HoldClick(event)) return true;
  FlashMouseInput input;
  auto* me = dynamic_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseMove:
      input = FlashMouseInput::Move;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (me->button() == Qt::LeftButton) {
        input = FlashMouseInput::LeftPress;
      } else if (me->button() == Qt::RightButton) {
        input = FlashMouseInput::RightPress;
      } else {
        return false;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (me->button() == Qt::LeftButton) {
        input = FlashMouseInput::LeftRelease;
      } else if (me->button() == Qt::RightButton) {
        input = FlashMouseInput::RightRelease;
      } else {
        return false;
      }
      break;
    case QEvent::Leave:
      input = FlashMouseInput::Leave;
      break;
    default:
      return false;
  }
  FlashMouseSettings settings;
  settings.process_mouse = process_mouse_;
  settings.menu = menu_;
  settings.lock_click = lock_click_;
  settings.has_popup = popup_ != nullptr;
  const FlashMouseOutcome out = mouse_.Handle(input, settings);
  // The drawing surface is not always a plain child of the view; screen positions map either way.
  const QPoint pos = me ? view_->mapFromGlobal(me->globalPosition().toPoint()) : QPoint();
  const Qt::KeyboardModifiers mods = me ? me->modifiers() : Qt::NoModifier;
  if (out.mouse_move) emit OnMouseMove(mods, pos.x(), pos.y());
  if (out.mouse_down) {
    emit OnMouseDown(Qt::LeftButton, process_mouse_ ? mods : Qt::NoModifier, pos.x(), pos.y());
  }
  if (out.mouse_up) emit OnMouseUp(Qt::LeftButton, mods, pos.x(), pos.y());
  if (out.click) emit OnClick();
  if (out.popup && popup_) popup_->popup(me->globalPosition().toPoint());
  return !out.to_movie;
}

}  // namespace zv

#include "shockwave_flash_ex.moc"
