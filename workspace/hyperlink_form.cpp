/*
 * A dialog for a hyperlink's window options. EditLinkWindow builds the form, Fill copies the link
 * into radio buttons and size boxes, and Store writes the choices back only after OK. Each toggle
 * of a window or size button reruns UpdateControls, which greys out the options that do not apply.
 */
#include "workspace/hyperlink_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/text/text_helpers.h"
#include "widgets/dialog_parts.h"
#include "widgets/qt_text.h"

namespace zv {

namespace {

// The width and height boxes take up to four digits.
QLineEdit* SizeEdit(QWidget* parent) { return DigitsEdit(parent, 4, 70); }

}  // namespace

TURLWindowForm::TURLWindowForm(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::Tool);
  rbNewWindow = new QRadioButton(tr("Display in new browser window"), this);
  rbCurrentWindow = new QRadioButton(tr("Display in current browser window"), this);
  // The two window buttons share a group, so only one is checked; the control and size buttons
  // have different group boxes as parents, which keeps their choices apart.
  auto* where = new QButtonGroup(this);
  where->addButton(rbNewWindow);
  where->addButton(rbCurrentWindow);

  auto* controls = new QGroupBox(tr("Browser controls"), this);
  rbDefaultBrowserControls = new QRadioButton(tr("Default"), controls);
  rbNoAddressBar = new QRadioButton(tr("No address bar"), controls);
  rbNoBrowserControls = new QRadioButton(tr("No browser controls"), controls);
  auto* controls_layout = new QVBoxLayout(controls);
  for (QRadioButton* b : {rbDefaultBrowserControls, rbNoAddressBar, rbNoBrowserControls}) controls_layout->addWidget(b);

  auto* size = new QGroupBox(tr("Window size"), this);
  rbDefaultWindowSize = new QRadioButton(tr("Default"), size);
  rbFullScreen = new QRadioButton(tr("Full-screen"), size);
  rbCustom = new QRadioButton(tr("Custom"), size);
  lbWidth = new QLabel(tr("Width"), size);
  edWidth = SizeEdit(size);
  lbWidth->setBuddy(edWidth);
  lbHeight = new QLabel(tr("Height"), size);
  edHeight = SizeEdit(size);
  lbHeight->setBuddy(edHeight);
  auto* size_layout = new QGridLayout(size);
  size_layout->addWidget(rbDefaultWindowSize, 0, 0, 1, 3);
  size_layout->addWidget(rbFullScreen, 1, 0, 1, 3);
  size_layout->addWidget(rbCustom, 2, 0, 1, 3);
  size_layout->addWidget(lbWidth, 3, 1);
  size_layout->addWidget(edWidth, 3, 2);
  size_layout->addWidget(lbHeight, 4, 1);
  size_layout->addWidget(edHeight, 4, 2);
  // The empty 16-pixel column 0 indents the width and height rows under Custom.
  size_layout->setColumnMinimumWidth(0, 16);
  size_layout->setColumnStretch(3, 1);

  auto* buttons = OkCancelButtons(this, btOK, btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rbNewWindow);
  layout->addWidget(controls);
  layout->addWidget(size);
  // The current-window button comes after both group boxes, so the options that belong to a new
  // window sit directly under its button.
  layout->addWidget(rbCurrentWindow);
  layout->addStretch(1);
  layout->addWidget(buttons);
  // The browser-control buttons are not connected because no other control's state depends on
  // them.
  for (QRadioButton* b : {rbNewWindow, rbCurrentWindow, rbDefaultWindowSize, rbFullScreen, rbCustom}) {
    connect(b, &QRadioButton::toggled, this, &TURLWindowForm::UpdateControls);
  }
  resize(325, 338);
}

void TURLWindowForm::Fill(const THyperlinkData& link) {
  // The window is captioned with the link's URL.
  setWindowTitle(QStringLiteral(" ") + QtFromAnsi(link.Url));
  (link.NewWindow ? rbNewWindow : rbCurrentWindow)->setChecked(true);
  QRadioButton* controls[] = {rbDefaultBrowserControls, rbNoAddressBar, rbNoBrowserControls};
  // The enum value indexes the button array and is capped at 2, so any larger value checks the
  // last button.
  controls[std::min(static_cast<int>(link.BrowserControls), 2)]->setChecked(true);
  QRadioButton* sizes[] = {rbDefaultWindowSize, rbFullScreen, rbCustom};
  sizes[std::min(static_cast<int>(link.WindowSize), 2)]->setChecked(true);
  edWidth->setText(QString::number(link.WindowWidth));
  edHeight->setText(QString::number(link.WindowHeight));
  // Run again once everything is set, because the toggles fired during filling saw a half-filled
  // form.
  UpdateControls();
}

void TURLWindowForm::UpdateControls() {
  const bool new_window = rbNewWindow->isChecked();
  for (QRadioButton* b :
       {rbDefaultBrowserControls, rbNoAddressBar, rbNoBrowserControls, rbDefaultWindowSize, rbFullScreen, rbCustom}) {
    b->setEnabled(new_window);
  }
  // Checking isEnabled ties the size boxes to the new-window choice: with the current window
  // picked, Custom may still be checked but the boxes stay off.
  const bool custom = rbCustom->isEnabled() && rbCustom->isChecked();
  lbWidth->setEnabled(custom);
  lbHeight->setEnabled(custom);
  for (QLineEdit* e : {edWidth, edHeight}) {
    SetEditEnabled(e, custom);
    // The boxes are made read-only as well as greyed, so they take no typing while off.
    e->setReadOnly(!custom);
  }
}

void TURLWindowForm::Store(THyperlinkData& link) const {
  // Stored as 1 or 0 rather than as a bool.
  link.NewWindow = rbNewWindow->isChecked() ? 1 : 0;
  // If no button is checked, this falls through to All; the size chain below falls through to
  // BrowserDefault in the same way.
  link.BrowserControls = rbNoBrowserControls->isChecked() ? TBrowserControls::None
                         : rbNoAddressBar->isChecked()    ? TBrowserControls::NoAddressBar
                                                          : TBrowserControls::All;
  link.WindowSize = rbCustom->isChecked()       ? TLinkWindowSize::Custom
                    : rbFullScreen->isChecked() ? TLinkWindowSize::FullScreen
                                                : TLinkWindowSize::BrowserDefault;
  // Width and height are stored even when the size is not Custom, so the typed values are kept.
  link.WindowWidth = SafeStrToInt(edWidth->text().toStdString(), 800);
  link.WindowHeight = SafeStrToInt(edHeight->text().toStdString(), 600);
}

bool TURLWindowForm::EditLinkWindow(THyperlinkData& link, QWidget* parent) {
  TURLWindowForm form(parent);
  form.Fill(link);
  if (form.exec() != QDialog::Accepted) return false;
  // Cancel leaves the link unchanged.
  form.Store(link);
  return true;
}

}  // namespace zv
