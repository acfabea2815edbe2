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

#include "document/quiz.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);

class ImportForm : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    file = sandbox.Depot().parent_path() / "other.pzv";
    TQuiz other(nullptr);
    for (const char* name : {"Planets", "Moons"}) {
      TCategory* c = other.AddCategory();
      c->SetName(name);
      for (const char* text : {"Which is largest?", "Which is\rsmallest?", "How many?"}) {
        c->AddQuestion()->SetQuestionText(text);
      }
    }
    other.WriteQuizXml(false, false);
    const std::string xml = ReadFileBytes(other.QuizFolder / "quiz.xml");
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    zip_file_add(zip, "quiz.xml", zip_source_buffer(zip, xml.data(), xml.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
  }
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
  EXPECT_EQ(planets->child(1)->text(0), "2. Which is smallest?");
  EXPECT_TRUE(planets->isExpanded());
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_TRUE(form.lbEmpty->isHidden());

  planets->child(0)->setCheckState(0, Qt::Checked);  // what a click on its mark does
  EXPECT_EQ(planets->checkState(0), Qt::PartiallyChecked);
  EXPECT_TRUE(form.btImport->isEnabled());
  Shot(form, "import_form");
  planets->setCheckState(0, Qt::Checked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(planets->child(i)->checkState(0), Qt::Checked);
  planets->setCheckState(0, Qt::Unchecked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(planets->child(i)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_GE(form.minimumWidth(), 300);
  EXPECT_GE(form.minimumHeight(), 300);
}

TEST_F(ImportForm, ImportAddsTheCheckedQuestionsCancelAddsNothing) {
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
  EXPECT_TRUE(quiz->Categories.empty());

  answer(true);
  EXPECT_TRUE(TImportForm::ImportQuestions(QString::fromStdString(file.string()), *quiz));
  ASSERT_EQ(quiz->Categories.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->GetName(), "Moons");
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->Questions[0]->GetQuestionText(), "How many?");
  EXPECT_TRUE(quiz->Modified);
}

TEST_F(ImportForm, UnreadableFileShowsWhyAndOffersOnlyCancel) {
  WriteFileAtomic(file, "not a project");
  TImportForm form;
  form.LoadArchive(QString::fromStdString(file.string()));
  EXPECT_EQ(form.TreeView->topLevelItemCount(), 0);
  EXPECT_FALSE(form.lbEmpty->isHidden());
  EXPECT_FALSE(form.btImport->isEnabled());
  EXPECT_TRUE(form.btCancel->isEnabled());
}

}  // namespace
}  // namespace zv
