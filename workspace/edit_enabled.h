#pragma once
// Edit boxes as every dialog of the program has them: switched off they stay readable but grey;
// number boxes take digits only.

class QLineEdit;
class QWidget;

namespace zv {

// Enabled: white background, black text; disabled: grey text (0x808080).
void SetEditEnabled(QLineEdit* edit, bool enabled);

// A box for a whole number of at most `digits` digits, no wider than `max_width` pixels.
QLineEdit* DigitsEdit(QWidget* parent, int digits, int max_width);

}  // namespace zv
