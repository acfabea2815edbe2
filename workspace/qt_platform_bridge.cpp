/*
 * Gives the outline code, which has no Qt of its own, two callbacks: InstallQtSystemColors makes
 * system colour constants resolve through the application palette, and InstallQtFontMeasure makes
 * character widths come from Qt fonts. StyledFont is the one place where a character style becomes
 * a font, used both for measuring here and for drawing in the outline painter, so the two agree.
 */
#include "workspace/qt_platform_bridge.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <array>
#include <memory>

#include "document/outline/appearance_scheme.h"
#include "document/text/text_helpers.h"
#include "platform/text_codec.h"
#include "widgets/qt_text.h"

namespace zv {

QFont StyledFont(const QString& family, int point_size, CharStyle style) {
  QFont font(family, point_size);
  font.setKerning(false);
  font.setBold(style == CharStyle::kBold || style == CharStyle::kBoldItalic || style == CharStyle::kBoldUnderline ||
               style == CharStyle::kBoldItalicUnderline);
  font.setItalic(style == CharStyle::kItalic || style == CharStyle::kBoldItalic ||
                 style == CharStyle::kBoldItalicUnderline || style == CharStyle::kItalicUnderline);
  font.setUnderline(style == CharStyle::kUnderline || style == CharStyle::kBoldUnderline ||
                    style == CharStyle::kBoldItalicUnderline || style == CharStyle::kItalicUnderline);
  return font;
}

CharMeasureFn MakeQtCharMeasure(const QString& family, int point_size) {
  // One metrics object per style combination, built once for the whole table.
  auto metrics = std::make_shared<std::array<std::unique_ptr<QFontMetrics>, kCharStyleCount>>();
  for (int s = 0; s < kCharStyleCount; ++s) {
    (*metrics)[s] = std::make_unique<QFontMetrics>(StyledFont(family, point_size, static_cast<CharStyle>(s)));
  }
  // The shared pointer lets every copy of the returned function use the same metrics, which stay
  // alive while any copy lives. style must index below kCharStyleCount.
  return [metrics](unsigned char code, CharStyle style) {
    const QFontMetrics& fm = *(*metrics)[static_cast<int>(style)];
    // The byte is read in the system code page and measured as its Unicode character; every
    // character reports the font's full line height.
    const QChar ch(static_cast<char16_t>(CodePageToUnicode(code, SystemCodePage())));
    return CharSize{fm.horizontalAdvance(ch), fm.height()};
  };
}

namespace {

// The system colour indexes the outline and pages use, mapped onto palette roles.
std::uint32_t PaletteColor(int index) {
  // The palette is read on each call, so a palette changed later shows up at the next lookup.
  const QPalette pal = QApplication::palette();
  QColor c;
  switch (index) {
    case 5:  // window
      c = pal.color(QPalette::Base);
      break;
    case 8:  // window text
    case 7:  // menu text
      c = pal.color(QPalette::Text);
      break;
    case 13:  // highlight
    case 29:  // menu highlight
      c = pal.color(QPalette::Highlight);
      break;
    case 14:  // highlight text
      c = pal.color(QPalette::HighlightedText);
      break;
    case 4:   // menu
    case 15:  // button face
    case 30:  // menu bar
      c = pal.color(QPalette::Button);
      break;
    case 16:  // button shadow
      c = pal.color(QPalette::Mid);
      break;
    case 17:  // grey text
      c = pal.color(QPalette::Disabled, QPalette::Text);
      break;
    case 18:  // button text
      c = pal.color(QPalette::ButtonText);
      break;
    case 20:  // button highlight
      c = pal.color(QPalette::Light);
      break;
    case 21:  // 3D dark shadow
      c = pal.color(QPalette::Shadow);
      break;
    case 23:  // tooltip text
      c = pal.color(QPalette::ToolTipText);
      break;
    case 24:  // tooltip background
      c = pal.color(QPalette::ToolTipBase);
      break;
    default:
      // Any index not listed above, unknown ones included, falls back to the window colour.
      c = pal.color(QPalette::Window);
      break;
  }
  // rgb() is 0xAARRGGBB; the mask drops alpha, and RgbToBgr turns the order round into the
  // red-in-the-low-byte form that ToQColor reads.
  return RgbToBgr(static_cast<std::uint32_t>(c.rgb()) & 0xFFFFFFu);
}

}  // namespace

void InstallQtSystemColors() { SetSystemColorResolver(&PaletteColor); }

void InstallQtFontMeasure() {
  // The scheme's ANSI font name is converted before Qt sees it, and each request builds a new
  // measuring function.
  SetFontMeasureFactory([](const std::string& name, int size) { return MakeQtCharMeasure(QtFromAnsi(name), size); });
}

}  // namespace zv
