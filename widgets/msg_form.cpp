/*
 * Builds and runs the modal message box. The constructor lays out the kind's icon, a vertical rule
 * and the two texts above a row of buttons, sizes the window to fit its texts, and wires the
 * buttons so that they set Tag and close the box. ShowMsg creates a box on the stack over the
 * active window, runs it and returns its Tag. current_ and previous_ chain the open boxes: each
 * constructor pushes itself, and the destructor pops only while it is still on top.
 */
#include "widgets/msg_form.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace zv {

// The innermost open box; each box records the one it found here in previous_, so nested boxes
// unwind back to the outer one.
TMsgForm* TMsgForm::current_ = nullptr;

namespace {

QPixmap KindPicture(const QStyle* style, TMsgForm::Kind kind) {
  // kError gets the critical icon, kQuestion and kQuestionCancel (the values 2 and 3, hence the
  // >=) get the question icon, and kNotice gets the information icon.
  const QStyle::StandardPixmap icon = kind == TMsgForm::kError      ? QStyle::SP_MessageBoxCritical
                                      : kind >= TMsgForm::kQuestion ? QStyle::SP_MessageBoxQuestion
                                                                    : QStyle::SP_MessageBoxInformation;
  return style->standardIcon(icon).pixmap(48, 48);
}

}  // namespace

// CustomizeWindowHint with only the title hint turns off the default title-bar buttons and keeps
// the title.
TMsgForm::TMsgForm(Kind kind, const QString& text1, const QString& text2, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("  ") + tr("Korvane Zentrova"));
  // With auto fill and this palette, the box paints white with black text whatever the style's
  // window colour is.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  Image32 = new QLabel(this);
  Image32->setFixedSize(48, 48);
  Image32->setPixmap(KindPicture(style(), kind));
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::VLine);
  rule->setFrameShadow(QFrame::Sunken);
  lbInfo1 = new QLabel(text1, this);
  lbInfo1->setWordWrap(true);
  lbInfo1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbInfo1->setMinimumWidth(299);
  lbInfo1->setTextFormat(Qt::PlainText);
  lbInfo2 = new QLabel(text2, this);
  lbInfo2->setWordWrap(true);
  lbInfo2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbInfo2->setTextFormat(Qt::PlainText);
  // A hidden empty detail takes no room in the layout, so no spacing band is left below the
  // headline.
  lbInfo2->setVisible(!text2.isEmpty());

  // The detail follows its text; the room the window has beyond them stays below both.
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(lbInfo1);
  texts->addWidget(lbInfo2);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(12, 12, 12, 8);
  top->addWidget(Image32, 0, Qt::AlignTop);
  top->addWidget(rule);
  top->addLayout(texts, 1);

  auto* bottom = new QFrame(this);
  bottom->setFrameShape(QFrame::NoFrame);
  bottom->setMinimumHeight(40);
  auto* bottom_rule = new QFrame(this);
  bottom_rule->setFrameShape(QFrame::HLine);
  bottom_rule->setFrameShadow(QFrame::Sunken);
  btOK = new QPushButton(bottom);
  btNo = new QPushButton(bottom);
  btCancel = new QPushButton(bottom);
  for (QPushButton* b : {btOK, btNo, btCancel}) b->setMinimumSize(91, 25);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(12, 6, 12, 6);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btNo);
  buttons->addWidget(btCancel);
  // btNo is shown only for kQuestionCancel; for kQuestion its "No" is btCancel, which ends with
  // Tag 0.
  btNo->setVisible(kind == kQuestionCancel);

  // A notice or an error has the single "OK" at the right, where "No" stands in a question.
  if (kind == kQuestion) {
    btOK->setText(tr("Yes"));
    btCancel->setText(tr("No"));
  } else if (kind == kQuestionCancel) {
    btOK->setText(tr("Yes"));
    btNo->setText(tr("No"));
    btCancel->setText(tr("Cancel"));
  } else {
    btOK->setText(tr("OK"));
    btCancel->hide();
  }
  // Enter presses OK or Yes.
  btOK->setDefault(true);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addLayout(top, 1);
  root->addWidget(bottom_rule);
  root->addWidget(bottom);
  // As wide as the program's boxes have always been (wider for three buttons), as tall as the texts:
  // a line or two leaves no empty band above the buttons.
  const int width = std::max(377, bottom->sizeHint().width());
  // Activating first lets the layout know its word-wrapped labels, so the next line gets their
  // real height at this width.
  root->activate();
  resize(width, root->totalHeightForWidth(width));

  connect(btOK, &QPushButton::clicked, this, [this] {
    // Tag is set before accept(), so it is already in place when exec() returns.
    Tag = 1;
    accept();
  });
  connect(btNo, &QPushButton::clicked, this, [this] {
    Tag = 2;
    accept();
  });
  // Cancel and the "No" of kQuestion reject and leave Tag at 0, as Escape does.
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  previous_ = current_;
  current_ = this;
}

TMsgForm::~TMsgForm() {
  // A box that is no longer on top leaves current_ as it is.
  if (current_ == this) current_ = previous_;
}

int TMsgForm::ShowMsg(Kind kind, const QString& text1, const QString& text2) {
  // The box lives on the stack, so its destructor restores current_ before ShowMsg returns.
  TMsgForm form(kind, text1, text2, QApplication::activeWindow());
  form.exec();
  return form.Tag;
}

}  // namespace zv
