// The import window over a project file written by the test: the tree, its check marks and the
// "Import" button, and the whole command from file to quiz.
#include "workspace/import_form.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Each test starts with other.pzv beside the sandbox's depot: a zip holding only quiz.xml, for a
// quiz with the categories Planets and Moons and three questions in each.
class ImportForm : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    file = sandbox.Depot().parent_path() / "other.pzv";
    TQuiz other(nullptr);
    for (const char* name : {"Planets", "Moons"}) {
      TCategory* c = other.AddCategory();
      c->SetName(name);
      // The carriage return in the second text reaches the tree as a space, as the item "2. Which
      // is smallest?" shows.
      for (const char* text : {"Which is largest?", "Which is\rsmallest?", "How many?"}) {
        c->AddQuestion()->SetQuestionText(text);
      }
    }
    other.WriteQuizXml({.For = QuizXmlFor::ProjectSave});
    // WriteQuizXml writes into the other quiz's own folder, so the bytes are read back from there
    // to be zipped.
    const std::string xml = ReadFileBytes(other.QuizFolder / "quiz.xml");
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    // With freep 0, libzip neither copies nor frees the buffer and reads it at zip_close, so xml
    // has to stay alive until the close below.
    zip_file_add(zip, "quiz.xml", zip_source_buffer(zip, xml.data(), xml.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
  }
  // A screenshot is saved only when ZV_SCREENSHOTS names a folder; otherwise the form is never
  // shown.
  void Shot(QWidget& w, const char* name) {
    if (const char* folder = std::getenv("ZV_SCREENSHOTS")) {
      w.show();
      w.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
  }
  fs::path file;
};

TEST_F(ImportForm, ChecksFollowTheRulesAndEnableImport) {
  TImportForm form;
  form.LoadArchive(QString::fromStdString(file.string()));
  EXPECT_EQ(form.windowTitle(), "Import");
  ASSERT_EQ(form.TreeView->topLevelItemCount(), 2);
  QTreeWidgetItem* planets = form.TreeView->topLevelItem(0);
  EXPECT_EQ(planets->text(0), "Planets");
  ASSERT_EQ(planets->childCount(), 3);
  // Each question is labelled with its position from 1, followed by its text.
  EXPECT_EQ(planets->child(1)->text(0), "2. Which is smallest?");
  EXPECT_TRUE(planets->isExpanded());
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_TRUE(form.lbEmpty->isHidden());

  // Checking one child leaves its category partly checked, and a single checked question is enough
  // to enable Import.
  planets->child(0)->setCheckState(0, Qt::Checked);  // what a click on its mark does
  EXPECT_EQ(planets->checkState(0), Qt::PartiallyChecked);
  EXPECT_TRUE(form.btImport->isEnabled());
  Shot(form, "import_form");
  // Checking or clearing the category carries the state down to all three questions.
  planets->setCheckState(0, Qt::Checked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(planets->child(i)->checkState(0), Qt::Checked);
  planets->setCheckState(0, Qt::Unchecked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(planets->child(i)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_GE(form.minimumWidth(), 300);
  EXPECT_GE(form.minimumHeight(), 300);
}

TEST_F(ImportForm, ImportAddsTheCheckedQuestionsCancelAddsNothing) {
  // The scripted answer runs from the event loop once ImportQuestions shows the form modally;
  // child 2 of Moons is "How many?".
  auto answer = [](bool import) {
    QTimer::singleShot(0, [import] {
      auto* form = qobject_cast<TImportForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      form->TreeView->topLevelItem(1)->child(2)->setCheckState(0, Qt::Checked);
      (import ? form->btImport : form->btCancel)->click();
    });
  };
  answer(false);
  EXPECT_FALSE(TImportForm::ImportQuestions(QString::fromStdString(file.string()), *quiz));
  // Cancel adds nothing, not even an empty category.
  EXPECT_TRUE(quiz->Categories.empty());

  answer(true);
  EXPECT_TRUE(TImportForm::ImportQuestions(QString::fromStdString(file.string()), *quiz));
  // Only a category with a checked question is created, and it holds only that question.
  ASSERT_EQ(quiz->Categories.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->GetName(), "Moons");
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->Questions[0]->GetQuestionText(), "How many?");
  EXPECT_TRUE(quiz->Modified);
}

// An imported question takes new ids in a quiz that has questions of its own: each answer's sound is found by
// that answer, and by no other, where the export and the player look for it.
TEST_F(ImportForm, EachImportedAnswerKeepsItsOwnSound) {
  TCategory* own = quiz->AddCategory();
  own->AddQuestion()->SetQuestionText("Already here");
  own->AddQuestion()->SetQuestionText("And here");
  TQuiz other(nullptr);
  TQuestion* source = other.AddCategory()->AddQuestion();
  source->SetQuestionText("Which sounds like a bell?");
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* text : {"Drum", "Bell", "Horn"}) {
    TAnswer* a = source->AddAnswer();
    a->Texts()[0]->SetText(text);
    // Drum gets no sound; Bell and Horn each get an archive entry under their own audio file name,
    // holding their own text, so each file tells which answer it belongs to.
    if (std::string(text) != "Drum") files.emplace_back(a->GetAudioFileName().filename().string(), text);
  }
  other.WriteQuizXml({.For = QuizXmlFor::ProjectSave});
  // quiz.xml goes into the same archive as the sound files.
  files.emplace_back("quiz.xml", ReadFileBytes(other.QuizFolder / "quiz.xml"));
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : files) {
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TImportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    // Checking the category checks its only question, so the whole question with its three answers
    // is imported.
    form->TreeView->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form->btImport->click();
  });
  ASSERT_TRUE(TImportForm::ImportQuestions(QString::fromStdString(file.string()), *quiz));
  ASSERT_EQ(quiz->Categories.size(), 2u);
  ASSERT_EQ(quiz->Categories[1]->Questions.size(), 1u);
  const TQuestion& imported = *quiz->Categories[1]->Questions[0];
  // The quiz already has questions of its own, so the import gives the question a new id, and the
  // loop checks where each answer's sound went.
  EXPECT_NE(imported.Id, source->Id);
  ASSERT_EQ(imported.Answers.size(), 3u);
  for (const auto& answer : imported.Answers) {
    const std::string text = answer->Texts()[0]->Text;
    const fs::path sound = answer->GetAudioFileName();
    if (text == "Drum") {
      // Drum had no sound, so a file found here would be another answer's sound attached to the
      // wrong answer.
      EXPECT_FALSE(fs::exists(sound)) << sound;
    } else {
      ASSERT_TRUE(fs::exists(sound)) << text << "'s sound is not at " << sound;
      // Matching bytes show the answer got its own sound and not a neighbour's.
      EXPECT_EQ(ReadFileBytes(sound), text);
    }
  }
}

TEST_F(ImportForm, UnreadableFileShowsWhyAndOffersOnlyCancel) {
  // The file is not a zip, so the form cannot read a project from it.
  WriteFileAtomic(file, "not a project");
  TImportForm form;
  form.LoadArchive(QString::fromStdString(file.string()));
  // A failed load leaves the tree empty and shows the lbEmpty label.
  EXPECT_EQ(form.TreeView->topLevelItemCount(), 0);
  EXPECT_FALSE(form.lbEmpty->isHidden());
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_TRUE(form.btCancel->isEnabled());
}

}  // namespace
}  // namespace zv
