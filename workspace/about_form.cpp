/*
 * Builds the About dialog. A banner is painted at construction, with two link labels laid over its
 * lower right, and below it come the name, version, legal text, a home-page link and OK.
 * TLinkLabel follows the mouse with enter and leave events to switch its underline and colour, and
 * a left-button release inside it hands Address to OpenWithShell. ShowAbout runs the dialog
 * modally over the active window.
 */
#include "workspace/about_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/quiz_id.h"
#include "platform/shell_open.h"

namespace zv {

namespace {

const char* const kHomePage = "https://zentrova.example/";
const char* const kSupportPage = "https://zentrova.example/support";
const char* const kForumPage = "https://zentrova.example/forum";

// The banner: a blue gradient with a few light arcs, drawn here rather than loaded.
QPixmap DrawBanner(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs diagonally from the top-left to the bottom-right corner.
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(0x1B, 0x3A, 0x6B));
  gradient.setColorAt(1, QColor(0x3E, 0x8E, 0xC8));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(QPen(QColor(255, 255, 255, 60), 3));
  // Four concentric circles centred 60 px in from the right edge and 20 px below the bottom, radii
  // 60, 90, 120 and 150, so only their upper arcs show, in translucent white.
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPoint(width - 60, height + 20), 60 + 30 * i, 60 + 30 * i);
  return pixmap;
}

}  // namespace

TLinkLabel::TLinkLabel(const QString& text, const QString& address, const QColor& hot_color, QWidget* parent)
    : QLabel(text, parent), Address(address), hot_color_(hot_color) {
  setCursor(Qt::PointingHandCursor);
  // Plain text keeps the caption from being read as rich text or markup.
  setTextFormat(Qt::PlainText);
}

void TLinkLabel::SetHot(bool hot) {
  QFont f = font();
  f.setUnderline(hot);
  setFont(f);
  // An invalid hot colour, as the banner links pass, leaves the palette alone so their white
  // stays; only the underline changes.
  if (hot_color_.isValid()) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, hot ? hot_color_ : QColor(Qt::black));
    setPalette(pal);
  }
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
  SetHot(true);
  QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
  SetHot(false);
  QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the label, so dragging off it before letting go opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    OpenWithShell(Address.toStdString());
  }
  QLabel::mouseReleaseEvent(event);
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
  setWindowTitle(QStringLiteral("  ") + tr("Korvane Zentrova"));
  resize(453, 353);

  Banner = new QLabel(this);
  // Drawn at the dialog's starting width; scaled contents stretch it if the label's width changes.
  Banner->setPixmap(DrawBanner(453, 120));
  Banner->setFixedHeight(120);
  Banner->setScaledContents(true);
  // The support and forum links stand on the banner, in white.
  lbSupport = new TLinkLabel(tr("Korvane Support Desk"), QString::fromLatin1(kSupportPage), QColor(), Banner);
  lbForum = new TLinkLabel(tr("Korvane Online Forums"), QString::fromLatin1(kForumPage), QColor(), Banner);
  for (TLinkLabel* l : {lbSupport, lbForum}) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
  }
  // The stretch pushes the two links to the banner's bottom edge, aligned right.
  auto* banner_links = new QVBoxLayout(Banner);
  banner_links->addStretch(1);
  banner_links->addWidget(lbSupport, 0, Qt::AlignRight);
  banner_links->addWidget(lbForum, 0, Qt::AlignRight);

  auto* name = new QLabel(tr("Zentrova"), this);
  QFont big = name->font();
  // The name is shown at twice the normal point size, in bold.
  big.setPointSizeF(big.pointSizeF() * 2);
  big.setBold(true);
  name->setFont(big);
  lbVersion = new QLabel(tr("Version : %1").arg(QString::fromStdString(ProgramVersionString())), this);
  auto* legal = new QLabel(tr("This program is protected by copyright law. Copying or distributing it, or any part of "
                              "it, without permission is not allowed."),
                           this);
  legal->setWordWrap(true);
  lbHomePage = new TLinkLabel(QString::fromLatin1(kHomePage), QString::fromLatin1(kHomePage), QColor(0x80, 0, 0), this);
  auto* home_row = new QHBoxLayout;
  home_row->addWidget(new QLabel(tr("Home Page :"), this));
  home_row->addWidget(lbHomePage);
  home_row->addStretch(1);

  btOK = new QPushButton(tr("OK"), this);
  btOK->setDefault(true);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  auto* ok_row = new QHBoxLayout;
  ok_row->addStretch(1);
  ok_row->addWidget(btOK);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 12, 16, 12);
  body->addWidget(name);
  body->addWidget(lbVersion);
  body->addSpacing(8);
  body->addWidget(legal);
  body->addStretch(1);
  body->addLayout(home_row);
  body->addLayout(ok_row);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(Banner);
  // The body takes stretch 1, so the fixed-height banner keeps its 120 px and the body gets the
  // rest.
  root->addLayout(body, 1);
}

void TAboutForm::ShowAbout() {
  // A stack dialog: exec blocks until it closes, with the active window, possibly null, as parent.
  TAboutForm form(QApplication::activeWindow());
  form.exec();
}

}  // namespace zv
