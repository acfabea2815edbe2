// The server-script editor: which file it opens, what Save, Restore and Save As write or remove,
// the bytes and line ends kept, and the quiz marked modified whenever its copy changes.

#include "publish/ui/script_editor_form.h"

#include <Qsci/qsciscintilla.h>

#include <QMenu>
#include <QPushButton>

#include "document/environment/folders.h"
#include "publish_ui_fixture.h"

namespace zv_test {
namespace {

namespace fs = std::filesystem;
using zv::TCodeEditorForm;

class ScriptEditorTest : public PublishUiTest {
 protected:
  void SetUp() override {
    PublishUiTest::SetUp();
    // The default script goes into the application's PHP folder; the quiz's own copy at
    // QuizFolder/login.php does not exist yet.
    Write(zv::AppFolders().PhpFolder + "login.php", kDefault);
    own_ = quiz_->QuizFolder / "login.php";
  }
  // CRLF line ends and a byte above 0x7F let the tests check that bytes and line ends survive
  // unchanged.
  static constexpr const char* kDefault = "<?php\r\n// default\r\necho 'caf\xE9';\r\n";
  fs::path own_;
};

TEST_F(ScriptEditorTest, SaveWritesTheEditedBytesOnlyWhenChanged) {
  {
    TCodeEditorForm form(*quiz_, "login.php");
    form.LoadScript();
    // Converting the text back with toLatin1 gives exactly the file's bytes.
    EXPECT_EQ(form.Editor->text().toLatin1().toStdString(), kDefault);
    // Unchanged text makes SaveScript answer false and write no copy.
    EXPECT_FALSE(form.SaveScript());  // unchanged: the default stays in force
    EXPECT_FALSE(fs::exists(own_));
    EXPECT_FALSE(quiz_->Modified);

    form.Editor->setCursorPosition(1, 0);
    form.Editor->insert("$x = 1;\r\n");
    // An edited text is saved into the quiz's own copy and marks the quiz modified.
    EXPECT_TRUE(form.SaveScript());
  }
  // Windows line ends and the Latin-1 byte survive as loaded.
  EXPECT_EQ(Read(own_), "<?php\r\n$x = 1;\r\n// default\r\necho 'caf\xE9';\r\n");
  EXPECT_TRUE(quiz_->Modified);

  // A new editor opens the quiz's copy rather than the default.
  TCodeEditorForm again(*quiz_, "login.php");
  again.LoadScript();
  EXPECT_TRUE(again.Editor->text().contains("$x = 1;"));
}

TEST_F(ScriptEditorTest, RestoreRemovesTheCopyAtOnceEvenWhenCancelled) {
  Write(own_, "<?php // own\n");
  TCodeEditorForm form(*quiz_, "login.php");
  form.LoadScript();
  EXPECT_EQ(form.Editor->text(), "<?php // own\n");
  QString asked;
  // Ask stands in for the confirmation question and returns the answer.
  form.Ask = [&](const QString& q) {
    asked = q;
    return true;
  };
  form.btRestore->click();
  EXPECT_EQ(asked, "Do you want to restore the default code ?");
  // Restore deletes the copy at once, marks the quiz modified and reloads the default text.
  EXPECT_FALSE(fs::exists(own_));
  EXPECT_TRUE(quiz_->Modified);
  EXPECT_EQ(form.Editor->text().toLatin1().toStdString(), kDefault);
  // Cancel after Restore does not bring the copy back.
  form.btCancel->click();
  EXPECT_FALSE(fs::exists(own_));

  // Saying No keeps everything.
  Write(own_, "<?php // own\n");
  TCodeEditorForm other(*quiz_, "login.php");
  other.LoadScript();
  // Answering No leaves the copy in place.
  other.Ask = [](const QString&) { return false; };
  other.btRestore->click();
  EXPECT_TRUE(fs::exists(own_));
}

TEST_F(ScriptEditorTest, SaveAsWritesOnlyTheChosenFile) {
  TCodeEditorForm form(*quiz_, "login.php");
  form.LoadScript();
  const fs::path target = scratch_ / "copy.php";
  QString suggested;
  // ChooseSaveFile gets the suggested file name and returns the path to write.
  form.ChooseSaveFile = [&](const QString& s) {
    suggested = s;
    return QString::fromStdString(target.string());
  };
  QMenu* menu = form.BuildEditMenu();
  QAction* save_as = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == "Save As...") save_as = a;
    // With nothing selected, Copy, Cut and Delete are disabled while Select All stays enabled.
    if (a->text() == "Copy" || a->text() == "Cut" || a->text() == "Delete") {
      EXPECT_FALSE(a->isEnabled());
    }
    if (a->text() == "Select All") {
      EXPECT_TRUE(a->isEnabled());
    }
  }
  ASSERT_NE(save_as, nullptr);
  save_as->trigger();
  EXPECT_EQ(suggested, "login.php");
  EXPECT_EQ(Read(target), kDefault);
  // Save As writes only the chosen file: no copy in the quiz folder, and the quiz stays
  // unmodified.
  EXPECT_FALSE(fs::exists(own_));
  EXPECT_FALSE(quiz_->Modified);
}

}  // namespace
}  // namespace zv_test
