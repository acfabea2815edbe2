/*
 * Implements the spelling options dialog: the constructor fills a language list from the installed
 * dictionaries and check boxes from the given SpellOptions, Options reads them back, and Execute
 * ties both to the registry by loading, showing and, on OK, saving. The form itself never touches
 * the registry; only Execute does.
 */
#include "workspace/spell_options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "document/spelling/hunspell_dictionary.h"
#include "document/spelling/spell_checker.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "widgets/msg_form.h"

namespace zv {

TSpellOptionsForm::TSpellOptionsForm(const SpellOptions& options, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Spelling Options"));
  cbLanguage = new QComboBox(this);
  // Languages are read from the dictionary folders when the form is built.
  for (const std::string& language : InstalledSpellLanguages(SpellDictionaryFolders())) {
    cbLanguage->addItem(QString::fromStdString(language));
  }
  // A language whose dictionary has gone stays visible, so it is not changed behind the author's back.
  const QString current = QString::fromStdString(options.Language);
  // A saved language missing from the list is appended, then selected below.
  if (cbLanguage->findText(current) < 0) cbLanguage->addItem(current);
  cbLanguage->setCurrentText(current);

  ckNumbers = new QCheckBox(tr("Ignore words with &numbers"), this);
  ckInternet = new QCheckBox(tr("Ignore &internet and e-mail addresses"), this);
  ckAbbreviations = new QCheckBox(tr("Ignore words in &CAPITALS (abbreviations)"), this);
  ckRepeated = new QCheckBox(tr("Report &repeated words"), this);
  ckAutoCorrect = new QCheckBox(tr("&Auto-correct words from the auto-correct list"), this);
  ckLearn = new QCheckBox(tr("&Learn from the replacements chosen"), this);
  ckNumbers->setChecked(options.IgnoreNumbers);
  ckInternet->setChecked(options.IgnoreInternet);
  ckAbbreviations->setChecked(options.IgnoreAbbreviations);
  ckRepeated->setChecked(options.ReportRepeated);
  ckAutoCorrect->setChecked(options.AutoCorrect);
  ckLearn->setChecked(options.LearnSuggestions);

  auto* form = new QFormLayout;
  form->addRow(tr("&Dictionary:"), cbLanguage);
  auto* group = new QGroupBox(tr("While checking"), this);
  auto* checks = new QVBoxLayout(group);
  for (QCheckBox* c : {ckNumbers, ckInternet, ckAbbreviations, ckRepeated, ckAutoCorrect, ckLearn})
    checks->addWidget(c);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addWidget(group);
  main->addWidget(buttons);
}

SpellOptions TSpellOptionsForm::Options() const {
  SpellOptions o;
  // Whatever the combo box shows, including an appended language whose dictionary is missing.
  o.Language = cbLanguage->currentText().toStdString();
  o.IgnoreNumbers = ckNumbers->isChecked();
  o.IgnoreInternet = ckInternet->isChecked();
  o.IgnoreAbbreviations = ckAbbreviations->isChecked();
  o.ReportRepeated = ckRepeated->isChecked();
  o.AutoCorrect = ckAutoCorrect->isChecked();
  o.LearnSuggestions = ckLearn->isChecked();
  return o;
}

bool TSpellOptionsForm::Execute(Registry& registry, QWidget* parent, SpellOptions* options) {
  SpellOptions current;
  current.Load(registry);
  TSpellOptionsForm form(current, parent);
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) {
    current = form.Options();
    try {
      // A failed save is reported, but OK still counts: current keeps the new options, so the
      // caller applies them although they were not stored.
      current.Save(registry);
    } catch (const Error& e) {
      TMsgForm::ShowMsg(TMsgForm::kError, tr("Cannot save the spelling options."), QString::fromStdString(e.what()));
    }
  }
  // After Cancel the caller gets the options as loaded from the registry.
  if (options) *options = current;
  return ok;
}

}  // namespace zv
