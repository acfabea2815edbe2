/*
 * Edits one server script of a quiz in a Scintilla editor. The quiz's own copy in its folder is
 * loaded when it exists, otherwise the data tree's default is used. SetBytes records whether the
 * bytes are UTF-8 and which line ends they use, and Bytes turns the text back into bytes the same
 * way. SaveScript writes the copy atomically and marks the quiz modified. RestoreDefault reloads
 * the default and deletes the copy. Ask and ChooseSaveFile are plain function members, so the
 * question and file dialogs can be replaced.
 */
#include "publish/ui/script_editor_form.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "widgets/msg_form.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// A round trip through QString decides it: an invalid sequence becomes U+FFFD and re-encodes
// differently. For example, a lone 0xE9 comes back as EF BF BD, so the file counts as Latin-1.
bool IsUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() ==
         QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

void ShowFileError(const Error& e) { TMsgForm::ShowMsg(TMsgForm::kError, QString::fromStdString(e.what()), {}); }

}  // namespace

TCodeEditorForm::TCodeEditorForm(TQuiz& quiz, std::string script, QWidget* parent)
    : QDialog(parent), quiz_(quiz), script_(std::move(script)) {
  setWindowTitle(tr("Code"));
  setMinimumSize(400, 300);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  btRestore = new QPushButton(tr("Restore default code"), this);
  top->addWidget(btRestore);
  top->addStretch();
  root->addLayout(top);

  Editor = new QsciScintilla(this);
  auto* lexer = new QsciLexerHTML(Editor);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(10);
  lexer->setDefaultFont(font);
  lexer->setFont(font);
  Editor->setLexer(lexer);
  Editor->setMarginType(0, QsciScintilla::NumberMargin);
  Editor->setMarginWidth(0, QStringLiteral("00000"));
  Editor->setMarginLineNumbers(0, true);
  Editor->setEolVisibility(false);
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  root->addWidget(Editor, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  btSave = new QPushButton(tr("Save"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  bottom->addWidget(btSave);
  bottom->addWidget(btCancel);
  root->addLayout(bottom);

  // Counts as yes only when the message form returns 1.
  Ask = [](const QString& text) { return TMsgForm::ShowMsg(TMsgForm::kQuestion, text, {}) == 1; };
  ChooseSaveFile = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, tr("Save As..."), suggested, tr("PHP Files(*.php)"));
  };

  // The window closes after a successful write, or when there was nothing to save. A failed write
  // keeps it open with the text still marked modified.
  connect(btSave, &QPushButton::clicked, this, [this] {
    if (SaveScript() || !Editor->isModified()) accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btRestore, &QPushButton::clicked, this, [this] {
    if (Ask(tr("Do you want to restore the default code ?"))) RestoreDefault();
  });
  connect(Editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Built fresh on each request, so the enabled states match the editor at that moment. The menu
    // is freed once exec returns.
    QMenu* menu = BuildEditMenu();
    menu->exec(Editor->mapToGlobal(at));
    menu->deleteLater();
  });
  resize(699, 584);
}

void TCodeEditorForm::EditScript(TQuiz& quiz, const std::string& script, QWidget* parent) {
  TCodeEditorForm form(quiz, script, parent);
  try {
    // A file that cannot be read is reported, and the window is never shown.
    form.LoadScript();
  } catch (const Error& e) {
    ShowFileError(e);
    return;
  }
  form.exec();
}

std::string TCodeEditorForm::OwnCopy() const { return (quiz_.QuizFolder / script_).string(); }
std::string TCodeEditorForm::DefaultScript() const { return ResolveDataPath(AppFolders().PhpFolder + script_); }

void TCodeEditorForm::SetBytes(const std::string& bytes) {
  // A file that is not UTF-8 is shown byte for byte as Latin-1, so saving gives the same bytes.
  utf8_ = IsUtf8(bytes);
  Editor->setUtf8(utf8_);
  const QString text = utf8_ ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                             : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // New lines typed follow the file's own line ends.
  if (bytes.find("\r\n") != std::string::npos) {
    Editor->setEolMode(QsciScintilla::EolWindows);
  } else if (bytes.find('\n') == std::string::npos && bytes.find('\r') != std::string::npos) {
    Editor->setEolMode(QsciScintilla::EolMac);
  } else {
    Editor->setEolMode(QsciScintilla::EolUnix);
  }
  // setModified(false) follows setText, so loading never counts as an edit.
  Editor->setText(text);
  Editor->setModified(false);
}

std::string TCodeEditorForm::Bytes() const {
  const QByteArray b = utf8_ ? Editor->text().toUtf8() : Editor->text().toLatin1();
  return b.toStdString();
}

void TCodeEditorForm::LoadScript() {
  std::error_code ec;
  const std::string own = OwnCopy();
  // If the own copy is missing or its status cannot be read, the error code is swallowed and the
  // default is used. Read errors propagate as Error to EditScript.
  SetBytes(ReadFileBytes(fs::is_regular_file(own, ec) ? own : DefaultScript()));
}

bool TCodeEditorForm::SaveScript() {
  // An unchanged text is never written. The Save button still accepts in that case.
  if (!Editor->isModified()) return false;
  try {
    WriteFileAtomic(OwnCopy(), Bytes());
  } catch (const Error& e) {
    ShowFileError(e);
    return false;
  }
  Editor->setModified(false);
  // The copy is part of the project: without this a close would not offer to save it.
  quiz_.SetModified(true);
  return true;
}

void TCodeEditorForm::RestoreDefault() {
  try {
    // The default is read first. If that read fails, neither the editor nor the own copy changes.
    SetBytes(ReadFileBytes(DefaultScript()));
  } catch (const Error& e) {
    ShowFileError(e);
    return;
  }
  std::error_code ec;
  // The quiz is marked modified only when a copy was actually removed. SetBytes has already
  // cleared the editor's flag, so a later Save writes nothing unless the text is edited again.
  if (fs::remove(OwnCopy(), ec)) quiz_.SetModified(true);
}

void TCodeEditorForm::SaveAs() {
  // The script's name is offered as the suggestion.
  const QString file = ChooseSaveFile(QString::fromStdString(script_));
  if (file.isEmpty()) return;
  try {
    WriteFileAtomic(file.toStdString(), Bytes());
  } catch (const Error& e) {
    ShowFileError(e);
  }
}

QMenu* TCodeEditorForm::BuildEditMenu() {
  // Parented to the form; the caller frees it after use.
  auto* menu = new QMenu(this);
  const bool selection = Editor->hasSelectedText();
  auto add = [&](const QString& text, QKeySequence keys, bool enabled, auto slot) {
    QAction* a = menu->addAction(text, this, slot);
    a->setShortcut(keys);
    a->setEnabled(enabled);
    return a;
  };
  add(tr("Undo"), QKeySequence::Undo, Editor->isUndoAvailable(), [this] { Editor->undo(); });
  menu->addSeparator();
  add(tr("Cut"), QKeySequence::Cut, selection && !Editor->isReadOnly(), [this] { Editor->cut(); });
  add(tr("Copy"), QKeySequence::Copy, selection, [this] { Editor->copy(); });
  // Scintilla itself reports whether the clipboard holds something it can paste.
  add(tr("Paste"), QKeySequence::Paste, Editor->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0,
      [this] { Editor->paste(); });
  add(tr("Delete"), QKeySequence(), selection, [this] { Editor->removeSelectedText(); });
  menu->addSeparator();
  add(tr("Select All"), QKeySequence::SelectAll, true, [this] { Editor->selectAll(); });
  menu->addSeparator();
  add(tr("Save As..."), QKeySequence(), true, [this] { SaveAs(); });
  return menu;
}

}  // namespace zv
