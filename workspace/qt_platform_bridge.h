#pragma once
// What the libraries without Qt ask of the window system: character measurement for the outline
// font and the colours behind system colour constants.

#include <QFont>
#include <QString>

#include "document/outline/char_metrics.h"

namespace zv {

// The font of one character style, kerning off so text and caret agree with the measured widths.
QFont StyledFont(const QString& family, int point_size, CharStyle style);

// Measures 8-bit characters (the system code page) in the given font, bold / italic / underline per style.
CharMeasureFn MakeQtCharMeasure(const QString& family, int point_size);

// System colour constants resolve through the application palette from now on.
void InstallQtSystemColors();

// The outline's character metrics are measured with Qt fonts from now on (BuildSchemeCharMetrics).
void InstallQtFontMeasure();

}  // namespace zv
