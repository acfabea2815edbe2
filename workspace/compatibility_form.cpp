/*
 * Builds a modal warning dialog about converting an older project to the current format, with
 * Save, Save As and Cancel buttons. Each button stores its code in Tag and then ends the dialog.
 * Execute runs the dialog over the active window and returns Tag after exec returns, so closing
 * the window without a button leaves Tag at its initial 0.
 */
#include "workspace/compatibility_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/quiz_id.h"

namespace zv {

TCompatibilityForm::TCompatibilityForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("  ZV"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // The buttons' minimum sizes and the layout margins below decide the final look; this only sets
  // the starting size.
  resize(427, 192);

  Image = new QLabel(this);
  Image->setFixedSize(48, 48);
  Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  lbInfo = new QLabel(
      tr("This file will be converted from an older format to Zentrova %s  format. You will not be able to open it "
         "in a previous version of Zentrova."),
      this);
  lbInfo->setWordWrap(true);
  // Plain text, so any markup-like characters in the translated message or the version string are
  // shown as typed.
  lbInfo->setTextFormat(Qt::PlainText);
  lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label's own text is the format; the version goes into its one "%s".
  lbInfo->setText(lbInfo->text().replace(QStringLiteral("%s"), QString::fromStdString(ProgramVersionString())));

  btSave = new QPushButton(tr("Save"), this);
  btSaveAs = new QPushButton(tr("Save As..."), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  for (QPushButton* b : {btSave, btSaveAs, btCancel}) b->setMinimumSize(89, 25);
  btSave->setDefault(true);

  auto* top = new QHBoxLayout;
  top->addWidget(Image, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addWidget(lbInfo, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btSave);
  buttons->addWidget(btSaveAs);
  buttons->addWidget(btCancel);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->addLayout(top, 1);
  root->addLayout(buttons);

  // Tag 0 gives Rejected, and both 1 and 2 give Accepted, so exec's result cannot tell Save from
  // Save As; only Tag can.
  auto finish = [this](int tag) {
    Tag = tag;
    done(tag == 0 ? QDialog::Rejected : QDialog::Accepted);
  };
  connect(btSave, &QPushButton::clicked, this, [finish] { finish(1); });
  connect(btSaveAs, &QPushButton::clicked, this, [finish] { finish(2); });
  connect(btCancel, &QPushButton::clicked, this, [finish] { finish(0); });
}

int TCompatibilityForm::Execute() {
  // The form lives on the stack, so Tag must be read after exec returns and before the form is
  // destroyed at the end of this scope.
  TCompatibilityForm form(QApplication::activeWindow());
  form.exec();
  return form.Tag;
}

}  // namespace zv
