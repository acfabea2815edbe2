#pragma once
// Parts the program's dialogs share: edit boxes that stay readable but grey when switched off,
// number boxes that take digits only, and the OK/Cancel row.

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zv {

// Enabled: white background, black text; disabled: grey text (0x808080).
void SetEditEnabled(QLineEdit* edit, bool enabled);

// A box for a whole number of at most `digits` digits, no wider than `max_width` pixels.
QLineEdit* DigitsEdit(QWidget* parent, int digits, int max_width);

// The "OK" (default, accepts) and "Cancel" (rejects) buttons of `dialog`, in a row the caller lays
// out.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

}  // namespace zv
