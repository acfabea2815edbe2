#pragma once
// Edit boxes that are switched off stay readable but grey, as everywhere in the program.

class QLineEdit;

namespace zv {

// Enabled: white background, black text; disabled: grey text (0x808080).
void SetEditEnabled(QLineEdit* edit, bool enabled);

}  // namespace zv
