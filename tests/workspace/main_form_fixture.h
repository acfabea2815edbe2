#pragma once
// A main window inside a sandbox of folders, with its questions and dialogs answered from a script
// and recording player controls in place of the movie player.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "document/environment/folders.h"
#include "document/environment/settings_data.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "platform/registry.h"
#include "qt_wait.h"
#include "tests/document/folders_sandbox.h"
#include "tests/document/settings_scope.h"
#include "tests/publish_ui/preview_fakes.h"
#include "workspace/main_form.h"
#include "workspace/main_form_dialogs.h"
#include "workspace/outline_commands.h"
#include "workspace/quiz_frame_widget.h"
#include "workspace/surface_ex.h"
#include "workspace/text_page.h"

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zv_test {

class ScriptedDialogs : public zv::MainFormDialogs {
 public:
  struct Shown {
    int kind;
    QString text1, text2;
  };
  std::vector<Shown> messages;
  std::deque<int> msg_answers;          // empty: 1 (OK, Yes)
  std::deque<SaveAnswer> save_answers;  // empty: Cancel
  int save_questions = 0;
  std::vector<QString> system_errors;
  std::deque<QString> open_names, save_names;  // empty: the dialog is cancelled
  std::deque<int> compatibility;               // empty: 1
  bool overwrite = true;
  // The program's own Save As dialog and replace question, to be answered on screen.
  bool real_save_dialogs = false;

  int ShowMsg(zv::TMsgForm::Kind kind, const QString& t1, const QString& t2) override {
    messages.push_back({kind, t1, t2});
    return Take(msg_answers, 1);
  }
  SaveAnswer AskSaveChanges(QWidget*, const QString&) override {
    ++save_questions;
    return Take(save_answers, SaveAnswer::Cancel);
  }
  void ShowSystemError(QWidget*, const QString& text) override { system_errors.push_back(text); }
  QString OpenProjectName(QWidget*, const QString&) override { return Take(open_names, QString()); }
  QString SaveProjectName(QWidget* parent, const QString& folder, const QString& title) override {
    if (real_save_dialogs) return MainFormDialogs::SaveProjectName(parent, folder, title);
    return Take(save_names, QString());
  }
  int Compatibility() override { return Take(compatibility, 1); }
  bool ConfirmOverwrite(QWidget* parent, const QString& path) override {
    return real_save_dialogs ? MainFormDialogs::ConfirmOverwrite(parent, path) : overwrite;
  }

 private:
  template <class T>
  static T Take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};

inline void AddFromMenu(zv::TMainForm& form, int type_or_kind) {
  zv::TTextPage& page = *form.TextPage();
  emit page.AddMenu()->aboutToShow();
  for (std::size_t i = 0; i < zv::kAddMenu.size(); ++i) {
    const int what = i == 0 ? -1 : i == zv::kAddMenu.size() - 1 ? -2 : zv::kAddMenu[i].type;
    if (what == type_or_kind) {
      ASSERT_TRUE(page.AddActions[i]->isEnabled());
      page.AddActions[i]->trigger();
      return;
    }
  }
  FAIL() << "no Add menu entry " << type_or_kind;
}

class MainFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::InitCommonFolders();
    registry = std::make_unique<zv::Registry>(box.str() + "registry");
  }
  void TearDown() override {
    form.reset();
    registry.reset();
  }

  zv::TMainForm& MakeForm(const QStringList& arguments = {}) {
    auto owned = std::make_unique<ScriptedDialogs>();
    dialogs = owned.get();
    form = std::make_unique<zv::TMainForm>(*registry, arguments, std::move(owned), players.Make());
    form->show();
    QApplication::processEvents();
    return *form;
  }
  zv::TQuiz& Quiz() { return *form->Quiz(); }
  QWidget* Surface() { return form->TextPage()->Outline()->Surface(); }
  // Characters typed into the outline as the keyboard sends them.
  void Type(const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Surface(), &press);
    }
  }
  // A click on a text of the outline where the outline shows it, as the author moves the focus there.
  void ClickText(zv::TQEdit* edit) {
    int left = 0, top = 0, right = 0, bottom = 0;
    edit->GetBounds(left, top, right, bottom);
    const int y = (top + bottom) / 2 - form->TextPage()->Outline()->ScrollPos();
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint(left + 1, y));
    QApplication::processEvents();
  }
  // A key pressed on the outline.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(Surface(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(Surface(), &release);
  }
  // Selects the current text's characters from caret position `anchor` up to `caret` with the keys,
  // makes them a hyperlink with the toolbar's button, then moves the caret inside the link.
  zv::TQEdit& MakeLink(int anchor, int caret) {
    zv::TQEdit& text = *Outline(Quiz()).CurrentEdit;
    Key(Qt::Key_Home);
    for (int i = 1; i < anchor; ++i) Key(Qt::Key_Right);
    for (int i = anchor; i < caret; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    QWidget* button = nullptr;
    for (QObject* o : form->TextPage()->btHyperlink->associatedObjects())
      if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QMenu*>(w)) button = w;
    EXPECT_NE(button, nullptr);
    if (button) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    for (int i = (anchor + caret) / 2; i < caret; ++i) Key(Qt::Key_Left);
    return text;
  }
  // A path in the author's "My Quizzes" folder.
  QString InMyQuizzes(const QString& name) { return QString::fromStdString(zv::AppFolders().MyQuizzesFolder) + name; }
  // New quiz, a question text typed, saved as `name` and left open.
  void NewSavedQuiz(const QString& name, const QString& text = QStringLiteral("Question one")) {
    form->NewProject();
    Type(text);
    dialogs->save_names.push_back(InMyQuizzes(name));
    form->SaveAsCommand();
    ASSERT_FALSE(Quiz().Modified);
  }

  // Each test starts from the default settings and leaves the record as it found it.
  SettingsScope settings;
  FoldersSandbox box;
  std::unique_ptr<zv::Registry> registry;
  ScriptedDialogs* dialogs = nullptr;
  FakeFactory players;
  std::unique_ptr<zv::TMainForm> form;
};

// The visible window of type Form, if any.
template <typename Form>
Form* OpenWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<Form*>(w); form && form->isVisible()) return form;
  }
  return nullptr;
}

// Answers the modal window of type Form that `open` shows: `act` works on it, then it closes with
// OK or Cancel. False when no such window came up; one that does not come up while `open` waits fails the
// test, naming it, and the modal windows close so that `open` returns.
template <typename Form>
bool AnswerWindow(const std::function<void()>& open, const std::function<void(Form&)>& act, bool ok,
                  const SourcePlace where = SourcePlace::current()) {
  bool seen = false;
  const auto watch = StepUntil(
      [&] {
        Form* form = OpenWindow<Form>();
        if (!form) return false;
        seen = true;
        act(*form);
        (ok ? form->btOK : form->btCancel)->click();
        return true;
      },
      std::string("the window ") + Form::staticMetaObject.className() + " to open", 30000, where);
  open();
  return seen;
}

}  // namespace zv_test
