/*
 * Builds small pieces that dialogs share: an enable switch for edit boxes that also sets their
 * colours, a digits-only line edit, and an OK/Cancel button row wired to a dialog's accept and
 * reject. Each function works alone and keeps no state.
 */
#include "widgets/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zv {

void SetEditEnabled(QLineEdit* edit, bool enabled) {
  // A null box is ignored, so callers can pass an edit that may not exist.
  if (edit == nullptr) return;
  edit->setEnabled(enabled);
  QPalette pal = edit->palette();
  if (enabled) {
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
  } else {
    // Only the Disabled group's text colour changes here, and the background is not set, so a
    // disabled box keeps whatever Base colour it already had.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  }
  edit->setFrame(true);
  edit->setPalette(pal);
}

QLineEdit* DigitsEdit(QWidget* parent, int digits, int max_width) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(digits);
  // The validator must match the whole text, so with digits = 3 the pattern "[0-9]{0,3}" takes "",
  // "7" and "123" but refuses "-1" and "1.5". The edit parents it.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
  edit->setMaximumWidth(max_width);
  return edit;
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(QDialog::tr("OK"), QDialogButtonBox::AcceptRole);
  cancel = buttons->addButton(QDialog::tr("Cancel"), QDialogButtonBox::RejectRole);
  // Being the default button, OK is pressed by Enter.
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace zv
