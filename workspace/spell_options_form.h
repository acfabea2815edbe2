#pragma once
// The spelling options: the dictionary's language (from the dictionaries installed) and which
// words the check leaves alone.

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace zv {

class Registry;
struct SpellOptions;

class TSpellOptionsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSpellOptionsForm(const SpellOptions& options, QWidget* parent = nullptr);

  // Shows the options saved in the user's settings; OK saves them (a failed save is reported).
  // Returns whether OK was pressed; `options`, when given, receives what is in force afterwards.
  static bool Execute(Registry& registry, QWidget* parent = nullptr, SpellOptions* options = nullptr);

  SpellOptions Options() const;

  QComboBox* cbLanguage = nullptr;
  QCheckBox* ckNumbers = nullptr;
  QCheckBox* ckInternet = nullptr;
  QCheckBox* ckAbbreviations = nullptr;
  QCheckBox* ckRepeated = nullptr;
  QCheckBox* ckAutoCorrect = nullptr;
  QCheckBox* ckLearn = nullptr;
};

}  // namespace zv
