#pragma once
// "Appearance...": the outline's font and colours with a live preview on the outline. Cancel puts
// the scheme back as it was when the dialog opened.

#include <QDialog>
#include <array>

#include "document/outline/appearance_scheme.h"

class QButtonGroup;
class QComboBox;
class QListWidget;
class QToolButton;
class QWidget;

namespace zv {

class Registry;
class TQuiz;

class TAppearanceForm : public QDialog {
  Q_OBJECT

 public:
  // The quiz's outline shows every change at once; it may be null.
  TAppearanceForm(TQuiz* quiz, QWidget* parent = nullptr);

  // Shows the dialog modally; with OK the scheme is saved, otherwise restored.
  static bool Execute(TQuiz* quiz, Registry& registry, QWidget* parent = nullptr);
  // Step 4 and 5 of the dialog's run: save, or restore the copy and re-apply; remember the element.
  void Finish(bool ok, Registry& registry);

  // The colours of the basic buttons, in button order (0x00BBGGRR).
  static const std::array<std::uint32_t, 16> kBasicColors;

  QComboBox* cbFontName = nullptr;
  QComboBox* cbFontSize = nullptr;
  QListWidget* lstElement = nullptr;
  QToolButton* btFG = nullptr;
  QToolButton* btBG = nullptr;
  QWidget* pBasicColors = nullptr;
  std::array<QToolButton*, 16> btBasic{};
  QToolButton* btTransparent = nullptr;
  QToolButton* btCustomDialog = nullptr;
  QToolButton* btCustom = nullptr;
  QToolButton* btBold = nullptr;
  QToolButton* btItalic = nullptr;

  // Reloads the buttons for the selected element.
  void ShowElement();
  // Writes the controls into the scheme and re-applies it to the outline.
  void ApplyControls();
  void Reset();

 private:
  void LoadControls();
  void SelectColor(std::uint32_t color);
  void FontChanged();
  void Reapply(bool metrics);

  TQuiz* quiz_;
  TAppearanceScheme copy_;
  QButtonGroup* colors_ = nullptr;
  std::uint32_t custom_color_ = 0;
  bool loading_ = false;
  static inline int last_element_ = 0;
};

}  // namespace zv
