/*
 * Builds the silence and volume frames that drop down from the editor's popup buttons. Each frame
 * is a column with two radio choices, a value control, a grey rule and Apply/Cancel buttons.
 * ShowIn creates a frame as a child of the popup's drop-down, and PlaceIn puts it into that
 * window's layout. Clicking a radio choice enables or disables the value control. Apply sets Tag
 * to 2 and closes the drop-down through the popup; Cancel only closes it. Return or Enter inside a
 * frame acts as Apply.
 */
#include "audio/ui/effect_frames.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/ui/d_radio_button.h"
#include "audio/ui/gauge_pick.h"
#include "audio/ui/popup_form.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

// Builds a flat 27x24 button using one of the style's standard icons, with enabled and disabled
// glyphs.
QToolButton* FrameButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint) {
  auto* b = new TToolBtn(parent);
  b->SetGrouped(false);
  const QIcon i = parent->style()->standardIcon(icon);
  b->SetGlyph(i.pixmap(16, 16));
  b->SetDisableGlyph(i.pixmap(16, 16, QIcon::Disabled));
  b->setToolTip(hint);
  b->setFixedSize(27, 24);
  return b;
}

// The seconds box takes any typed number and a blank field: the spin box's own check refuses a keystroke
// that passes the maximum ("45" stops at "4"), and Apply limits the value to the maximum instead.
class SecondsBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

  // The typed seconds; a blank field is 0.
  static bool Parse(const QLocale& locale, const QString& text, double& seconds) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
      seconds = 0;
      return true;
    }
    bool ok = false;
    seconds = locale.toDouble(t, &ok);
    // Tries the box's locale first, then the C locale, so "1.5" is also read in a locale whose
    // decimal point is a comma. Negative numbers are refused.
    if (!ok) seconds = t.toDouble(&ok);
    return ok && seconds >= 0;
  }

 protected:
  QValidator::State validate(QString& text, int&) const override {
    const QString t = text.trimmed();
    const QString point = QRegularExpression::escape(locale().decimalPoint());
    // Allows digits with one optional point, either the locale's or '.', followed by up to
    // decimals() digits. With 3 decimals, "1.2345" is Invalid. A lone "." matches but does not
    // parse, so it is Intermediate. A blank field is Acceptable as 0.
    const QRegularExpression number(QStringLiteral("^\\d*((%1|\\.)\\d{0,%2})?$").arg(point).arg(decimals()));
    if (!number.match(t).hasMatch()) return QValidator::Invalid;
    double v = 0;
    return Parse(locale(), t, v) ? QValidator::Acceptable : QValidator::Intermediate;
  }
  double valueFromText(const QString& text) const override {
    double v = 0;
    // Text that does not parse gives 0.
    Parse(locale(), text, v);
    return v;
  }
};

QFrame* Rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet("color: silver");
  return line;
}

// A frame on its drop-down: white, filling the window.
void PlaceIn(QWidget* frame, TPopupForm* popup) {
  QWidget* drop = popup->DropDown();
  // The layout is created only for the first frame placed in a drop-down window.
  if (!drop->layout()) {
    auto* lay = new QVBoxLayout(drop);
    lay->setContentsMargins(2, 2, 2, 2);
  }
  drop->layout()->addWidget(frame);
  // Without autoFillBackground the white window colour would not be painted.
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, Qt::white);
  frame->setPalette(pal);
}

}  // namespace

TSilenceFrame::TSilenceFrame(TPopupForm* popup, bool selection_exists, QWidget* parent)
    : QWidget(parent), popup_(popup) {
  setMinimumSize(170, 120);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(8, 6, 8, 4);
  lay->setSpacing(4);
  rbInsert = new TDRadioButton(tr("Insert silence"), this);
  // Insert is the default. Null signal can only be chosen when a selection exists.
  rbInsert->SetChecked(true);
  lay->addWidget(rbInsert);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 0, 0, 0);
  row->addWidget(new QLabel(tr("Seconds :"), this));
  edTime = new SecondsBox(this);
  edTime->setDecimals(3);
  edTime->setRange(0, 30);
  edTime->setValue(1);
  edTime->setAlignment(Qt::AlignLeft);
  row->addWidget(edTime, 1);
  lay->addLayout(row);
  // The message is built from the box's range, giving 0 to 30.
  lbRange = new QLabel(tr("Enter from %1 to %2 seconds.").arg(edTime->minimum()).arg(edTime->maximum()), this);
  lbRange->setStyleSheet(QStringLiteral("color: #c00000;"));
  lbRange->setContentsMargins(16, 0, 0, 0);
  lbRange->setWordWrap(true);
  lbRange->hide();
  lay->addWidget(lbRange);
  rbOverwrite = new TDRadioButton(tr("Null signal"), this);
  rbOverwrite->setEnabled(selection_exists);
  lay->addWidget(rbOverwrite);
  lay->addWidget(Rule(this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btOK = FrameButton(this, QStyle::SP_DialogApplyButton, tr("Apply"));
  btCancel = FrameButton(this, QStyle::SP_DialogCancelButton, tr("Cancel"));
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  lay->addLayout(buttons);
  connect(rbInsert, &TDRadioButton::Clicked, this, [this] { edTime->setEnabled(true); });
  connect(rbOverwrite, &TDRadioButton::Clicked, this, [this] { edTime->setEnabled(false); });
  connect(btOK, &QToolButton::clicked, this, &TSilenceFrame::Apply);
  connect(btCancel, &QToolButton::clicked, this, &TSilenceFrame::Cancel);
}

TSilenceFrame* TSilenceFrame::ShowIn(TPopupForm* popup, bool selection_exists) {
  auto* frame = new TSilenceFrame(popup, selection_exists, popup->DropDown());
  PlaceIn(frame, popup);
  return frame;
}

// Text that does not parse counts as 0. The result is clamped to the box's range, so "45" gives
// 30.
double TSilenceFrame::Seconds() const {
  double seconds = 0;
  if (!SecondsBox::Parse(edTime->locale(), edTime->text(), seconds)) seconds = 0;
  return std::clamp(seconds, edTime->minimum(), edTime->maximum());
}

void TSilenceFrame::Apply() {
  // A value above the maximum is not cut down without a word: the frame stays open and says the range.
  // A blank field is 0, which inserts nothing.
  double typed = 0;
  // Only checked while Insert is chosen: "45" shows the range line and keeps the frame open. Text
  // that does not parse is not caught here and is applied below as 0 seconds.
  if (rbInsert->Checked() && SecondsBox::Parse(edTime->locale(), edTime->text(), typed) &&
      (typed > edTime->maximum() || typed < edTime->minimum())) {
    lbRange->show();
    // The drop-down grows for the line, so that nothing of the frame is cut.
    popup_->DropDown()->adjustSize();
    edTime->setFocus();
    edTime->selectAll();
    return;
  }
  // Writes the clamped value back so that edTime->value() matches what the editor will read.
  edTime->setValue(Seconds());
  Tag = 2;
  popup_->CloseDropDown();
}

// Leaves Tag untouched, so it stays 0 unless Apply has already run.
void TSilenceFrame::Cancel() { popup_->CloseDropDown(); }

void TSilenceFrame::keyPressEvent(QKeyEvent* e) {
  // Return or Enter keys that a child control does not consume reach here and apply the frame.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Apply();
    return;
  }
  QWidget::keyPressEvent(e);
}

TVolumeFrame::TVolumeFrame(TPopupForm* popup, QWidget* parent) : QWidget(parent), popup_(popup) {
  setMinimumSize(183, 123);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(8, 6, 8, 4);
  lay->setSpacing(4);
  rbAdjust = new TDRadioButton(tr("Adjust volume"), this);
  rbAdjust->SetChecked(true);
  lay->addWidget(rbAdjust);
  gpPercent = new TGaugePick(this);
  gpPercent->Prefix = tr("Percent");
  gpPercent->Suffix = "%";
  // Percent is limited to 10..500 and starts at 100, meaning unchanged volume.
  gpPercent->SetRange(10, 500);
  gpPercent->SetPosition(100);
  lay->addWidget(gpPercent);
  rbNormalize = new TDRadioButton(tr("Normalize ( select best volume )"), this);
  lay->addWidget(rbNormalize);
  lay->addWidget(Rule(this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ToolBtn2 = FrameButton(this, QStyle::SP_DialogApplyButton, tr("Apply"));
  ToolBtn1 = FrameButton(this, QStyle::SP_DialogCancelButton, tr("Cancel"));
  buttons->addWidget(ToolBtn2);
  buttons->addWidget(ToolBtn1);
  lay->addLayout(buttons);
  connect(rbAdjust, &TDRadioButton::Clicked, this, [this] { gpPercent->setEnabled(true); });
  connect(rbNormalize, &TDRadioButton::Clicked, this, [this] { gpPercent->setEnabled(false); });
  connect(ToolBtn2, &QToolButton::clicked, this, &TVolumeFrame::Apply);
  connect(ToolBtn1, &QToolButton::clicked, this, &TVolumeFrame::Cancel);
}

TVolumeFrame* TVolumeFrame::ShowIn(TPopupForm* popup) {
  auto* frame = new TVolumeFrame(popup, popup->DropDown());
  PlaceIn(frame, popup);
  return frame;
}

// No check is needed here: the gauge's range already limits the percent.
void TVolumeFrame::Apply() {
  Tag = 2;
  popup_->CloseDropDown();
}

void TVolumeFrame::Cancel() { popup_->CloseDropDown(); }

void TVolumeFrame::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Apply();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace zv
