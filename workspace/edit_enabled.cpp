/*
 * Turns an edit box on or off and sets its palette colours to match; a null box is left alone.
 */
#include "workspace/edit_enabled.h"

#include <QLineEdit>
#include <QPalette>

namespace zv {

void SetEditEnabled(QLineEdit* edit, bool enabled) {
  if (edit == nullptr) return;
  edit->setEnabled(enabled);
  QPalette pal = edit->palette();
  if (enabled) {
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
  } else {
    // Only the Disabled text colour changes, so the white base set for an enabled box stays in the
    // palette.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  }
  edit->setFrame(true);
  edit->setPalette(pal);
}

}  // namespace zv
