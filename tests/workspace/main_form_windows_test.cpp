// The windows the main window opens on the open quiz: the quiz properties dialog from F7 and the
// toolbar, the Media tab of the question panel, and the browser window settings of a hyperlink.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "audio/ui/mng_audio_frame.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/question.h"
#include "document/outline/outline_editor.h"
#include "main_form_fixture.h"
#include "qt_test_app.h"
#include "reports/report_views.h"
#include "reports/ui/reports_frame.h"
#include "user_input.h"
#include "widgets/new_tab_set.h"
#include "workspace/design_frame.h"
#include "workspace/hyperlink_form.h"
#include "workspace/manifest_form.h"
#include "workspace/media_panel.h"
#include "workspace/property_panels.h"
#include "workspace/quiz_properties_form.h"

namespace {

namespace fs = std::filesystem;
using SaveAnswer = zv::MainFormDialogs::SaveAnswer;
using zv_test::AnswerWindow;
using zv_test::MainFormFixture;
using zv_test::Retype;

// The manifest dialog behind Properties > Reporting writes the quiz when its own OK is pressed; Cancel on
// Properties takes that back with the rest, OK on Properties keeps it.
TEST_F(MainFormFixture, CancelOnPropertiesUndoesTheManifestsChanges) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  ASSERT_EQ(Quiz().Settings.ScoVersion, zv::TScoVersion::Scorm12);
  Quiz().SetModified(false);
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool manifest_shown = false;
    ASSERT_TRUE(AnswerWindow<zv::TPropertiesForm>(
        [&] { f.itProperties->trigger(); },
        [&](zv::TPropertiesForm& form) {
          QTest::mouseClick(form.TabSet, Qt::LeftButton, {},
                            form.TabSet->TabRect(4).center());  // "Reporting"
          zv_test::ClickMark(form.rbLMS);
          zv_test::ClickMark(form.rbSCORM);
          manifest_shown =
              AnswerWindow<zv::TManifestForm>([&] { zv_test::Click(form.btManifest); },
                                              [](zv::TManifestForm& m) { zv_test::ClickMark(m.rbSCO2004); }, true);
        },
        ok));
    ASSERT_TRUE(manifest_shown);
    EXPECT_EQ(Quiz().Settings.ScoVersion, ok ? zv::TScoVersion::Scorm2004 : zv::TScoVersion::Scorm12);
    EXPECT_EQ(Quiz().Settings.ReportingEnabled, ok);
    EXPECT_EQ(Quiz().Modified, ok);
  }
}

TEST_F(MainFormFixture, PropertiesOpensOnF7AndWritesBackOnlyOnOk) {
  zv::TMainForm& f = MakeForm();
  EXPECT_FALSE(f.itProperties->isEnabled());
  EXPECT_EQ(f.itProperties->shortcut(), QKeySequence(Qt::Key_F7));
  EXPECT_TRUE(f.pMainToolbar->actions().contains(f.itProperties));
  f.NewProject();
  ASSERT_TRUE(f.itProperties->isEnabled());
  const std::string title = Quiz().Settings.Title;
  QTableView* history = f.ReportsFrame()->Grid(zv::ReportView::History);
  zv::TDesignFrame& design = *f.DesignFrame();

  // Cancel keeps the quiz as it was, yet the custom column follows the quiz and the design
  // preview asks for a rebuild: both happen whichever button closed the dialog.
  Quiz().SetModified(false);
  Quiz().Settings.AskCustomField = true;
  ASSERT_TRUE(history->isColumnHidden(9));
  bool buttons_offered = false;
  ASSERT_TRUE(AnswerWindow<zv::TPropertiesForm>([&] { f.itProperties->trigger(); },
                                                [&](zv::TPropertiesForm& form) {
                                                  // The certificate designer and the manifest dialog are behind their
                                                  // buttons.
                                                  buttons_offered =
                                                      !form.btCertificate->isHidden() && !form.btManifest->isHidden();
                                                  form.edTitle->setText(QStringLiteral("Not kept"));
                                                },
                                                false));
  EXPECT_TRUE(buttons_offered);
  EXPECT_EQ(Quiz().Settings.Title, title);
  EXPECT_FALSE(Quiz().Modified);
  EXPECT_FALSE(history->isColumnHidden(9));
  EXPECT_FALSE(design.btNeedRefresh->isHidden());

  // OK writes the dialog's settings into the quiz and marks it modified.
  Quiz().Settings.AskCustomField = false;
  design.btNeedRefresh->hide();
  ASSERT_TRUE(AnswerWindow<zv::TPropertiesForm>([&] { f.itProperties->trigger(); },
                                                [](zv::TPropertiesForm& form) {
                                                  form.edTitle->setText(QStringLiteral("Capitals of Europe"));
                                                  form.ckAskCustomField->setChecked(true);
                                                },
                                                true));
  EXPECT_EQ(Quiz().Settings.Title, "Capitals of Europe");
  EXPECT_TRUE(Quiz().Settings.AskCustomField);
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_FALSE(history->isColumnHidden(9));
  EXPECT_FALSE(design.btNeedRefresh->isHidden());
}

// The Syntax Check list on screen follows the quiz: a click map's "no image" goes once the picture is added, without
// pressing Check again. Before, the finding stayed until the next check.
TEST_F(MainFormFixture, SyntaxListOnScreenFollowsAPictureAdded) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  AddFromMenu(f, zv::kClickMap);
  Type("Where is Lyon?");
  zv::TTextPage& page = *f.TextPage();
  QTest::mouseClick(page.btLiveSyntaxCheck, Qt::LeftButton);  // opens the list and checks
  ASSERT_TRUE(page.SyntaxLogShown());
  const auto findings = [&] {
    QStringList lines;
    QTreeWidget* list = page.SyntaxList()->List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      lines << list->topLevelItem(i)->text(0) + ": " + list->topLevelItem(i)->text(1);
    }
    return lines;
  };
  ASSERT_TRUE(findings().contains("Category 1, Question 2: no image")) << findings().join("; ").toStdString();

  const QString picture = QString::fromStdString((box.path() / "map.png").string());
  QImage image(120, 90, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(picture));
  zv::TMediaPanel& media = *page.Panels->MediaPanel();
  media.ChooseFile = [&](const QString&) { return picture; };
  media.btQMediaLoad->click();
  ASSERT_TRUE(Quiz().Categories[0]->Questions[1]->HasMedia());
  EXPECT_FALSE(findings().contains("Category 1, Question 2: no image")) << findings().join("; ").toStdString();
  // What is still missing is named: the area to click.
  EXPECT_TRUE(findings().contains("Category 1, Question 2: no click area selected"))
      << findings().join("; ").toStdString();
  if (const char* shot = std::getenv("ZV_SYNTAX_LIST_SHOT")) f.grab().save(shot);
}

TEST_F(MainFormFixture, MediaTabFollowsTheQuestionAndAPictureMarksTheQuiz) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  zv::TPropertyPanels& panels = *f.TextPage()->Panels;
  zv::TMediaPanel& media = *panels.MediaPanel();
  EXPECT_TRUE(panels.MediaPage()->isAncestorOf(&media));
  EXPECT_TRUE(panels.MediaPage()->isAncestorOf(panels.pSound));
  EXPECT_TRUE(media.isEnabled());

  const QString picture = QString::fromStdString((box.path() / "picked.png").string());
  QImage image(100, 80, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  media.ChooseFile = [&](const QString&) { return picture; };
  Quiz().SetModified(false);
  media.btQMediaLoad->click();
  zv::TQuestion& first = *Quiz().Categories[0]->Questions[0];
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_EQ(first.MediaType, zv::TMediaType::Picture);
  EXPECT_TRUE(fs::is_regular_file(first.GetMediaFileName()));
  EXPECT_FALSE(media.imgQImage->isHidden());
  EXPECT_EQ(media.imgQImage->size(), QSize(100, 80));  // small enough to show at its own size

  // A new question: the tab shows it, without the first one's picture.
  f.TextPage()->AddItem(zv::kSingleAnswer);
  ASSERT_EQ(Quiz().GetCurrentQuestion(), Quiz().Categories[0]->Questions[1].get());
  EXPECT_TRUE(media.isEnabled());
  EXPECT_TRUE(media.imgQImage->isHidden());

  // The category's name in focus: no question, nothing to attach to.
  zv::TQEdit* name = &zv::EditorOf(Quiz().Categories[0]->NameText);
  ClickText(name);
  ASSERT_EQ(Outline(Quiz()).CurrentEdit, name);
  EXPECT_FALSE(media.isEnabled());

  dialogs->save_answers = {SaveAnswer::No};
  ASSERT_TRUE(f.CloseProject());
  EXPECT_FALSE(media.isEnabled());
}

TEST_F(MainFormFixture, BrowserWindowButtonEditsTheLinkAtTheCaret) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  Type("see here");
  zv::TTextPage& page = *f.TextPage();
  zv::TQEdit* text = &MakeLink(5, 9);
  ASSERT_FALSE(page.pLink->isHidden());
  EXPECT_FALSE(page.btURLWindowSettings->isHidden());
  EXPECT_EQ(page.btURLWindowSettings->text(), "Browser window");
  ASSERT_EQ(text->Doc.LinkRanges.size(), 1u);
  const zv::THyperlinkData& link = text->Doc.LinkRanges[0];

  // Cancel changes nothing.
  Quiz().SetModified(false);
  ASSERT_TRUE(AnswerWindow<zv::TURLWindowForm>([&] { page.btURLWindowSettings->click(); },
                                               [](zv::TURLWindowForm& form) { form.rbCurrentWindow->setChecked(true); },
                                               false));
  EXPECT_EQ(link.NewWindow, 1);
  EXPECT_FALSE(Quiz().Modified);

  // OK stores the options into the link; an empty height is 600.
  ASSERT_TRUE(AnswerWindow<zv::TURLWindowForm>([&] { page.btURLWindowSettings->click(); },
                                               [](zv::TURLWindowForm& form) {
                                                 zv_test::ClickMark(form.rbNoAddressBar);
                                                 zv_test::ClickMark(form.rbCustom);
                                                 Retype(form.edWidth, QStringLiteral("1024"));
                                                 Retype(form.edHeight, QString());
                                               },
                                               true));
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_EQ(link.NewWindow, 1);
  EXPECT_EQ(link.BrowserControls, zv::TBrowserControls::NoAddressBar);
  EXPECT_EQ(link.WindowSize, zv::TLinkWindowSize::Custom);
  EXPECT_EQ(link.WindowWidth, 1024);
  EXPECT_EQ(link.WindowHeight, 600);
}

}  // namespace
