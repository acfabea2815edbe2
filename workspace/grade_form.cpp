/*
 * A small tool dialog for one result grade: a status text and two percent bounds. Execute fills
 * the boxes, each keystroke reruns Validate so OK is enabled only for acceptable input, and after
 * OK the texts are read back with fallback bounds.
 */
#include "workspace/grade_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/text/text_helpers.h"
#include "widgets/dialog_parts.h"
#include "workspace/code_page_field.h"

namespace zv {

namespace {

// A bound typed into its box: whole numbers only.
bool ReadBound(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  // Surrounding spaces are ignored, so " 42 " reads as 42; any other non-numeric text fails and
  // leaves value at 0.
  return ok && !text.trimmed().isEmpty();
}

// Bounds go no higher than 100, so three digits are enough.
QLineEdit* PercentEdit(QWidget* parent) { return DigitsEdit(parent, 3, 60); }

}  // namespace

TGradeForm::TGradeForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Grade"));
  setWindowFlag(Qt::Tool);
  auto* grid = new QGridLayout;
  edStatus = new QLineEdit(this);
  GuardCodePageField(edStatus);
  edFrom = PercentEdit(this);
  edTo = PercentEdit(this);
  auto* lbStatus = new QLabel(tr("Status"), this);
  lbStatus->setBuddy(edStatus);
  auto* lbFrom = new QLabel(tr("From"), this);
  lbFrom->setBuddy(edFrom);
  auto* lbTo = new QLabel(tr("To"), this);
  lbTo->setBuddy(edTo);
  grid->addWidget(lbStatus, 0, 0);
  // The status box spans columns 1 to 5, over both bounds and their percent signs; column 6 takes
  // the spare width.
  grid->addWidget(edStatus, 0, 1, 1, 5);
  grid->addWidget(lbFrom, 1, 0);
  grid->addWidget(edFrom, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
  grid->addWidget(lbTo, 1, 3);
  grid->addWidget(edTo, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 5);
  grid->setColumnStretch(6, 1);

  auto* buttons = OkCancelButtons(this, btOK, btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(buttons);
  // Fill's setText calls also fire Validate through these connections.
  for (QLineEdit* e : {edStatus, edFrom, edTo}) connect(e, &QLineEdit::textChanged, this, &TGradeForm::Validate);
  resize(378, 134);
}

bool TGradeForm::IsValid(const QString& status, const QString& from, const QString& to) {
  int f = 0, t = 0;
  if (!ReadBound(from, f) || !ReadBound(to, t)) return false;
  // Example: from 30 and to 20 fails because to is below from; 50 and 50 passes as a single-value
  // range.
  if (f < 0 || f > 100 || t < 0 || t > 100 || t < f) return false;
  return !status.trimmed().isEmpty();
}

void TGradeForm::Fill(const QString& status, int from, int to) {
  edStatus->setText(status);
  // A bound of -1 shows an empty box, which keeps OK disabled until a number is typed.
  edFrom->setText(from == -1 ? QString() : QString::number(from));
  edTo->setText(to == -1 ? QString() : QString::number(to));
  // Called directly because setText emits no textChanged when the text stays the same, for example
  // an empty status filled with an empty one.
  Validate();
}

void TGradeForm::Validate() { btOK->setEnabled(IsValid(edStatus->text(), edFrom->text(), edTo->text())); }

bool TGradeForm::Execute(QString& status, int& from, int& to, QWidget* parent) {
  TGradeForm form(parent);
  form.Fill(status, from, to);
  // Cancel or closing the window leaves all three arguments untouched.
  if (form.exec() != QDialog::Accepted) return false;
  status = form.edStatus->text();
  from = SafeStrToInt(form.edFrom->text().toStdString(), 0);
  to = SafeStrToInt(form.edTo->text().toStdString(), 100);
  return true;
}

}  // namespace zv
