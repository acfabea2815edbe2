// The Design page over a quiz with a recording preview: loading and storing give back the design,
// each control group writes its field and marks the quiz modified, changes reach the preview as
// one design after a burst, the refresh, the element tabs, and the presets (the default one saved
// into the user's data folder).
#include "workspace/design_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <memory>

#include "design_test_kit.h"
#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "document/page_logic/design_controls.h"
#include "document/text/text_helpers.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "user_input.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"
#include "workspace/color_button_ex.h"

namespace {

using zv::TDesignFrame;

// Each test gets a fresh frame over the fixture's quiz. The frame owns a fake preview that records
// what reaches it, and the test keeps a raw pointer to that preview so it can inspect it.
class DesignFrameTest : public zv_test::DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    // The pointer is taken before the preview is moved into the frame. It stays valid for as long
    // as the frame lives.
    auto preview = std::make_unique<zv_test::FakePreview>();
    fake = preview.get();
    frame = std::make_unique<TDesignFrame>(nullptr, design_host, std::move(preview));
    frame->resize(1000, 700);
    // The workspace is reset before the quiz is set. The modified flag is then cleared, so any
    // later true value can only come from a test's own action.
    frame->ResetWorkspace();
    frame->SetQuiz(quiz.get());
    quiz->SetModified(false);
  }
  void TearDown() override {
    // The frame and the preview it owns are destroyed first, while the quiz and host they were
    // given still exist.
    frame.reset();
    DesignFixture::TearDown();
  }
  // Titles of the element tabs, in display order.
  QStringList Tabs() const { return frame->TabSetQuestionsDesign->Tabs(); }
  // The frame on screen with the page (and the part of it) that holds `control` shown, and the keyboard on
  // the control, as the author's click there leaves it.
  void KeyboardOn(QWidget* control) {
    frame->show();
    // The control can sit inside nested page stacks. Each stacked widget on the way up is switched
    // to the child that leads to the control, because a control on a hidden page is not visible
    // and cannot take the keyboard.
    for (QWidget* w = control; w->parentWidget(); w = w->parentWidget()) {
      if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) pages->setCurrentWidget(w);
    }
    // A failed ASSERT here ends only this helper. The calling test goes on, and the case's own
    // check then fails.
    ASSERT_TRUE(control->isVisible()) << "no settings page shows the control";
    ASSERT_TRUE(zv_test::AwaitKeyboard(control));
  }
  // Index of the settings page the notebook shows.
  int CurrentPage() const { return frame->NotebookQuestionsDesign->currentIndex(); }
  QAction* MenuAction(const QString& text) {
    // The menu is rebuilt on every lookup, so presets written during the test are listed. Null
    // comes back when no action has exactly this text.
    frame->RebuildStylesMenu();
    for (QAction* a : frame->ppmDesign->actions()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }

  zv_test::FakeDesignHost design_host;
  zv_test::FakePreview* fake = nullptr;
  std::unique_ptr<TDesignFrame> frame;
};

TEST_F(DesignFrameTest, LoadingAndStoringGiveTheSameDesign) {
  // Every preset is loaded over a copy of the built-in design. The copy's texts are the ones
  // filled in by SetDefaultDesign.
  zv::TQDesign built_in;
  zv::TDesignQuizTexts texts;
  zv::SetDefaultDesign(built_in, texts);
  std::vector<std::pair<std::string, zv::TQDesign>> designs = {{"built-in defaults", built_in}};
  for (const char* name : {"default", "forest", "ocean", "slate"}) {
    zv::TQDesign d = built_in;
    ASSERT_TRUE(zv::LoadDesignPreset(zv::AppFolders().DesignFolder + name + ".zvdesign", d, texts)) << name;
    designs.emplace_back(name, d);
  }
  // Round trip: SetQuiz fills the controls from the quiz, and StoreDesign writes them back. The
  // whole design and the player size must come back equal.
  for (const auto& [name, design] : designs) {
    quiz->Design = design;
    quiz->Settings.Width = 780;
    quiz->Settings.Height = 560;
    frame->SetQuiz(quiz.get());
    frame->StoreDesign();
    EXPECT_EQ(quiz->Design, design) << name;
    EXPECT_EQ(quiz->Settings.Width, 780) << name;
    EXPECT_EQ(quiz->Settings.Height, 560) << name;
  }
}

TEST_F(DesignFrameTest, LoadingShowsTheStoredSettings) {
  // The second value selects that row's speed button and the third its direction button. The
  // answers' {.., 2, 1} shows btDirection[2][1] and btSpeed[2][2]. Both spellings of the name
  // leave their animation box checked.
  quiz->Design.QuestionAnimation = {"fly in", 1, 3};
  quiz->Design.AnswerAnimation = {"Fly In", 2, 1};
  quiz->Design.Transition = {"fade", 0, 0};
  // A linear gradient shows fill page 1, and a rectangle slide shows panel page 2.
  quiz->Design.Player.FillType = zv::TDesignFillType::LinearGradient;
  quiz->Design.SlideType = zv::TSlideType::Rectangle;
  quiz->Design.RadioButtonStyle = "round";
  // Turning off the preset save selects the custom-server option and enables its results field.
  quiz->Design.SavePreset = false;
  // The preview gets the colour with its first and last bytes swapped: 0x112233 arrives as
  // 0x332211.
  quiz->Design.PageColor = 0x112233;
  frame->SetQuiz(quiz.get());
  EXPECT_TRUE(frame->btDirection[1][3]->Down());  // question: Top
  EXPECT_TRUE(frame->btDirection[2][1]->Down());  // answers: Right
  EXPECT_TRUE(frame->btSpeed[2][2]->Down());
  EXPECT_TRUE(frame->ckAnimationQuestion->isChecked());
  EXPECT_TRUE(frame->ckAnimationAnswers->isChecked());
  EXPECT_TRUE(frame->btSlideKind[0]->Down());
  // Fade has no direction.
  EXPECT_TRUE(frame->pSlideDirections->isHidden());
  EXPECT_EQ(frame->pgcBackgroundFillType->currentIndex(), 1);
  EXPECT_EQ(frame->pgcPanelDesign->currentIndex(), 2);
  EXPECT_TRUE(frame->rbSaveCustom->isChecked());
  EXPECT_TRUE(frame->edSaveResults->isEnabled());
  EXPECT_EQ(fake->background, 0x332211u);
  // Exactly one of the three style buttons is checked, and the stored "round" shows as "Round".
  int checked = 0;
  for (QRadioButton* b : frame->RadioStyles) {
    if (b->isChecked()) {
      ++checked;
      EXPECT_EQ(b->text(), QStringLiteral("Round"));
    }
  }
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(frame->RadioStyles.size(), 3u);
  // Loading alone neither marks the quiz modified nor sends a design to the preview.
  EXPECT_FALSE(quiz->Modified);
  EXPECT_TRUE(fake->designs.isEmpty());
}

// Table of cases: each acts on one control, checks the field it should write, and says whether the
// change must bring out the refresh button.
TEST_F(DesignFrameTest, EachControlGroupWritesItsFieldAndMarksTheQuizModified) {
  zv::TQDesign& d = quiz->Design;
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<bool()> written;
    bool needs_refresh;
  };
  // Colours are chosen in the button's byte order and stored swapped. Choosing 0x0000FF stores
  // PageColor 0xFF0000, 0x123456 stores 0x563412, and 0x010203 stores 0x030201.
  const std::vector<Case> cases = {
      {"width", [&] { frame->tkWidth->setValue(700); }, [&] { return quiz->Settings.Width == 700; }, true},
      {"preset size", [&] { frame->btPresetSize->menu()->actions()[0]->trigger(); },
       [&] { return quiz->Settings.Width == 400 && quiz->Settings.Height == 400; }, true},
      {"display list", [&] { frame->cklGeneralLayout->item(2)->setCheckState(Qt::Unchecked); },
       [&] { return !d.DisplayPoints && d.DisplayTitle; }, false},
      {"numbering style", [&] { frame->cbNumberingStyle->setCurrentIndex(1); }, [&] { return d.NumberingStyle == 1; },
       false},
      {"info e-mail",
       [&] {
         // The address is typed as an author would type it, so the field must be shown and hold
         // the keyboard first.
         KeyboardOn(frame->edInfoEmail);
         zv_test::Retype(frame->edInfoEmail, QStringLiteral("a@b.c"));
       },
       [&] { return d.InfoEmail == "a@b.c"; }, false},
      {"page colour", [&] { TDesignFrame::ChooseColor(frame->clbBackgroundPage, 0x0000FF); },
       [&] { return d.PageColor == 0xFF0000u && fake->background == 0x0000FFu; }, false},
      {"font name",
       [&] {
         // The name is added to the list before it is chosen.
         frame->cbBackgroundFontName->addItem(QStringLiteral("Test Sans"));
         frame->cbBackgroundFontName->setCurrentText(QStringLiteral("Test Sans"));
       },
       [&] { return d.FontName == "Test Sans"; }, true},
      {"embed", [&] { frame->btBackgroundFontEmbed->click(); }, [&] { return !d.EmbedFont; }, true},
      {"border size", [&] { frame->tkbBackgroundBorderSize->setValue(7); }, [&] { return d.Player.BorderWidth == 7; },
       false},
      {"fill type wallpaper", [&] { frame->cbBackgroundFillType->setCurrentIndex(2); },
       [&] { return d.Player.FillType == zv::TDesignFillType::Wallpaper; }, true},
      {"gradient colour", [&] { TDesignFrame::ChooseColor(frame->clbBackgroundGradientColor2, 0x123456); },
       [&] { return d.Player.GradientColor2 == 0x563412u; }, false},
      {"texture", [&] { frame->ckBackgroundTexture->click(); }, [&] { return d.Player.EnableTexture; }, true},
      {"rollover", [&] { frame->ckRolloverEffect->click(); }, [&] { return !d.Rollover; }, false},
      {"toc item size", [&] { frame->cbTOCItemFontSize->setCurrentText(QStringLiteral("16")); },
       [&] { return d.TocItemFont.Size == 16; }, false},
      {"slide type", [&] { frame->cbPanelType->setCurrentIndex(1); },
       [&] { return d.SlideType == zv::TSlideType::TwoLines; }, false},
      {"slide line", [&] { frame->tkbPanelLineSize->setValue(9); }, [&] { return d.SlideLineWidth == 9; }, false},
      {"question direction", [&] { frame->btDirection[1][0]->click(); },
       [&] { return d.QuestionAnimation.EnterFrom == 0; }, false},
      {"slide kind",
       [&] {
         // The slide animation is switched on first.
         zv_test::ClickMark(frame->ckAnimationSlide);
         QTest::mouseClick(frame->btSlideKind[2], Qt::LeftButton);  // taken only once the slide is on
       },
       [&] { return d.Transition.Name == "cover"; }, false},
      {"word bank text colour", [&] { TDesignFrame::ChooseColor(frame->clbWordBankTextColor, 0x00FF00); },
       [&] { return d.WordBankTextColor == 0x00FF00u; }, true},
      {"word bank bold", [&] { frame->ckWordBankDestFontBold->click(); }, [&] { return d.WordBankDestFont.Bold; },
       false},
      {"match line", [&] { TDesignFrame::ChooseColor(frame->clbOrderLineDragColor, 0x010203); },
       [&] { return d.OrderDragLineColor == 0x030201u; }, false},
      {"finish buttons", [&] { frame->cklButtons->item(1)->setCheckState(Qt::Checked); }, [&] { return d.SaveButton; },
       false},
      {"own server", [&] { frame->rbSaveCustom->setChecked(true); }, [&] { return !d.SavePreset; }, false},
  };
  // `d` refers to the quiz's design, so changes add up across cases. SetQuiz reloads the controls
  // from what earlier cases left, so each case acts on controls that match the design.
  for (const Case& c : cases) {
    frame->SetQuiz(quiz.get());
    quiz->SetModified(false);
    // The refresh button is hidden before each case, so only that case's change can bring it back.
    frame->btNeedRefresh->hide();
    c.act();
    EXPECT_TRUE(c.written()) << c.name;
    EXPECT_TRUE(quiz->Modified) << c.name;
    EXPECT_EQ(!frame->btNeedRefresh->isHidden(), c.needs_refresh) << c.name;
  }
}

TEST_F(DesignFrameTest, LabelNodesEditTheirOwnRecords) {
  // The scenario font is kept so the test can check it is not touched by edits to another node.
  const zv::TQDesignFont scenario = quiz->Design.ScenarioFont;
  // The Message node offers no glow option.
  frame->SelectLabelNode(18);  // Others > Message
  ASSERT_EQ(frame->twLabels->currentItem()->text(0), QStringLiteral("Message"));
  EXPECT_TRUE(frame->ckLabelGlow->isHidden());
  // Size and italic write only the record of the selected node.
  frame->cbLabelSize->setCurrentText(QStringLiteral("22"));
  frame->ckLabelItalic->click();
  EXPECT_EQ(quiz->Design.MessageFont.Size, 22);
  EXPECT_TRUE(quiz->Design.MessageFont.Italic);
  EXPECT_EQ(quiz->Design.ScenarioFont, scenario);
  EXPECT_TRUE(quiz->Modified);

  // The Answer node also edits a background record, so its background controls are shown and the
  // border width goes there.
  frame->SelectLabelNode(6);  // Slide > Answer: the background record too
  EXPECT_EQ(frame->cbLabelSize->currentText(), QString::number(quiz->Design.AnswerFont.Size));
  EXPECT_FALSE(frame->ckLabelBackground->parentWidget()->isHidden());
  frame->tkbLabelBorderWidth->setValue(5);
  EXPECT_EQ(quiz->Design.AnswerBackground.BorderWidth, 5);
  // A group node has no record, so the whole style panel is hidden.
  frame->SelectLabelNode(3);  // the Slide group has no style
  EXPECT_TRUE(frame->pLabels->isHidden());
}

TEST_F(DesignFrameTest, ButtonsQuickFillAndRecordChoice) {
  // The quick fill writes only into the button record selected in the list. The top button's
  // record is kept to prove it stays unchanged.
  zv_test::ClickRow(frame->lsButtons, 1);  // Navigation
  const zv::TQDesignButton top = quiz->Design.TopButton;
  frame->ChooseButtonFillColor(0x302010);  // window order of 0x102030
  const zv::TQDesignButton& nav = quiz->Design.NavigationButton;
  EXPECT_EQ(nav.BorderColor1, 0x102030u);
  // The border and third fill take the chosen colour in stored order. The other fills get lighter
  // and darker values derived from it, pinned here exactly.
  EXPECT_EQ(nav.FillColor1, 0xD8E8F8u);
  EXPECT_EQ(nav.FillColor2, 0x748494u);
  EXPECT_EQ(nav.FillColor3, 0x102030u);
  EXPECT_EQ(nav.FillColor4, 0x748494u);
  EXPECT_EQ(quiz->Design.TopButton, top);
  zv_test::ClickRow(frame->lsButtons, 0);
  // Selecting the top button again shows its stored fourth fill in the button's byte order.
  EXPECT_EQ(frame->clbVistaStyle->SelectedColor(), zv::RgbToBgr(top.FillColor4));
}

TEST_F(DesignFrameTest, ColourDropDownClosedWithoutAChoiceChangesNothing) {
  // Closing the drop-down with no choice, or choosing the colour already shown, must not mark the
  // quiz modified.
  frame->clbBackgroundSolidColor->OnColorSelected();
  EXPECT_FALSE(quiz->Modified);
  TDesignFrame::ChooseColor(frame->clbBackgroundSolidColor, frame->clbBackgroundSolidColor->SelectedColor());
  EXPECT_FALSE(quiz->Modified);
}

// An unrelated control stores the whole design, and the animation names written by the built-in
// design must come back unchanged.
TEST_F(DesignFrameTest, TheBuiltInFlyInSurvivesAnUnrelatedChange) {
  quiz->Design.QuestionAnimation.Name = "Fly In";
  quiz->Design.AnswerAnimation.Name = "Fly In";
  frame->SetQuiz(quiz.get());
  frame->ckSoundEffects->click();
  EXPECT_EQ(quiz->Design.QuestionAnimation.Name, "Fly In");
  EXPECT_EQ(quiz->Design.AnswerAnimation.Name, "Fly In");
}

TEST_F(DesignFrameTest, ABurstOfChangesSendsOneDesignAfterTheLast) {
  // Eight changes in a row send nothing at once.
  for (int v = 1; v <= 8; ++v) frame->tkbBackgroundBorderSize->setValue(v);
  EXPECT_TRUE(fake->designs.isEmpty());
  // After the events are pumped, the first design sent carries the last value, 8, and equals the
  // quiz's own design XML.
  ASSERT_TRUE(zv_test::PumpUntil([&] { return !fake->designs.isEmpty(); }, 10000, "the burst's design"));
  EXPECT_TRUE(fake->designs[0].contains(QStringLiteral("borderwidth=\"8\""))) << fake->designs[0].toStdString();
  EXPECT_EQ(fake->designs[0].toStdString(), quiz->GetDesignXml());
  // A later change's design comes after anything the burst would still have sent.
  frame->tkbBackgroundBorderSize->setValue(3);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return fake->designs.size() > 1; }, 10000, "the later change's design"));
  ASSERT_EQ(fake->designs.size(), 2);
  EXPECT_TRUE(fake->designs[1].contains(QStringLiteral("borderwidth=\"3\""))) << fake->designs[1].toStdString();
}

TEST_F(DesignFrameTest, RefreshBuildsAndLoadsThePreview) {
  // The refresh button is shown so the test can see that a successful refresh hides it again.
  frame->btNeedRefresh->show();
  frame->Refresh();  // all questions: "View all questions" is pressed after a reset
  // A build with true, meaning all questions, behind a "Building..." wait. The movie is loaded at
  // the preview size, and "previewoneq=0" is set only after the load.
  ASSERT_EQ(design_host.builds, std::vector<bool>{true});
  EXPECT_EQ(design_host.waits, QStringList{QStringLiteral("Building...")});
  EXPECT_TRUE(fake->log.contains(QStringLiteral("LoadMovie /tmp/preview/quiz.swf 650x480")));
  EXPECT_EQ(fake->log.last(), QStringLiteral("previewoneq=0"));
  EXPECT_TRUE(frame->PreviewHoldsAll());
  EXPECT_TRUE(frame->btNeedRefresh->isHidden());

  // Switching to one question rebuilds at once with false and sets "previewoneq=1".
  frame->btViewAllQuestions->click();  // up: the current question only, rebuilt at once
  EXPECT_EQ(design_host.builds, (std::vector<bool>{true, false}));
  EXPECT_EQ(fake->log.last(), QStringLiteral("previewoneq=1"));
  EXPECT_FALSE(frame->PreviewHoldsAll());

  // A failed build loads nothing and reports one error. The refresh button stays shown, because
  // the preview is still out of date.
  design_host.fail_build = true;
  const qsizetype loads = fake->log.size();
  frame->btNeedRefresh->show();
  frame->Refresh();
  EXPECT_EQ(fake->log.size(), loads);
  ASSERT_EQ(design_host.messages.size(), 1);
  EXPECT_TRUE(design_host.messages[0].startsWith(QStringLiteral("1|Cannot preview quiz.|")));
  EXPECT_FALSE(frame->btNeedRefresh->isHidden());
}

TEST_F(DesignFrameTest, ElementCodesChooseTheTabs) {
  // The code "mdd" offers the Match tab, and selecting it shows the Match page.
  frame->BuildDesignTabs("mdd");
  EXPECT_TRUE(Tabs().contains(QStringLiteral("Match")));
  frame->SelectTab(static_cast<int>(Tabs().indexOf(QStringLiteral("Match"))));
  EXPECT_EQ(CurrentPage(), zv::kPageMatch);
  // A word bank has no Match page: the last tab, Finish.
  frame->BuildDesignTabs("wb");
  EXPECT_EQ(Tabs().last(), QStringLiteral("Finish"));
  EXPECT_EQ(frame->TabSetQuestionsDesign->TabIndex(), Tabs().size() - 1);
  EXPECT_EQ(CurrentPage(), zv::kPageFinish);
  // The labels page stays when it was shown; "intro" picks its label.
  frame->SelectTab(2);
  frame->BuildDesignTabs("intro");
  EXPECT_EQ(CurrentPage(), zv::kPageLabels);
  EXPECT_EQ(frame->twLabels->currentItem()->text(0), QStringLiteral("Introduction"));
}

TEST_F(DesignFrameTest, SelectSwitchesPickingAndTheMovieEndsIt) {
  frame->btSelect->click();
  EXPECT_EQ(fake->log.last(), QStringLiteral("Picking on"));
  frame->EndPicking();
  EXPECT_FALSE(frame->btSelect->Down());
  EXPECT_EQ(fake->log.last(), QStringLiteral("Picking off"));
}

// The installed default is read first so the test can prove that saving leaves it byte for byte
// unchanged.
TEST_F(DesignFrameTest, SetAsDefaultGoesToTheUserFolderAndIsUsedByTheNextQuiz) {
  const std::string installed = zv::AppFolders().DesignFolder + "default.zvdesign";
  std::ifstream in(installed, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 0x336699 is chosen in button order, so the next quiz reads it back as 0x996633.
  TDesignFrame::ChooseColor(frame->clbBackgroundSolidColor, 0x336699);
  QAction* set = MenuAction(QStringLiteral("Set as default"));
  ASSERT_NE(set, nullptr);
  set->trigger();
  EXPECT_TRUE(design_host.messages.first().contains(QStringLiteral("Do you want to set these settings as default ?")));
  // The default is written to the user's overlay path, which differs from the installed one. A new
  // quiz built with the fixture's host takes its design from there.
  const std::string overlay = zv::DataOverlayPath(installed);
  EXPECT_NE(overlay, installed);
  EXPECT_TRUE(std::filesystem::exists(overlay));
  std::ifstream again(installed, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);

  zv::TQuiz next(&host);
  EXPECT_EQ(next.Design.Player.SolidColor, 0x996633u);
}

TEST_F(DesignFrameTest, PresetsInTheMenuSaveAsAndLoad) {
  // Names holding "default" in any case stay out of the menu.
  sandbox.WriteDepotFile("Design/My Default.zvdesign", "<design/>");
  frame->RebuildStylesMenu();
  QStringList items;
  for (QAction* a : frame->ppmDesign->actions()) items << a->text();
  // Presets come first, named from their file names with a leading capital. Then come a separator,
  // Restore and Set as default, another separator, Open and Save As. Separators have empty text.
  EXPECT_EQ(items, (QStringList{QStringLiteral("Forest"), QStringLiteral("Ocean"), QStringLiteral("Slate"), QString(),
                                QStringLiteral("Restore"), QStringLiteral("Set as default"), QString(),
                                QStringLiteral("Open"), QStringLiteral("Save As")}));

  // Save As "blue.txt" writes "blue.zvdesign", starting in the user's design folder.
  const std::string user = zv::DataOverlayPath(zv::AppFolders().DesignFolder);
  // The fake host answers the save dialog with this name. The ".txt" is replaced by ".zvdesign",
  // and the dialog's start folder is recorded.
  design_host.save_name = QString::fromStdString(user + "blue.txt");
  quiz->Design.Player.GradientAngle = 123;
  MenuAction(QStringLiteral("Save As"))->trigger();
  EXPECT_EQ(design_host.folders.last().toStdString(), user);
  EXPECT_TRUE(std::filesystem::exists(user + "blue.zvdesign"));
  EXPECT_FALSE(std::filesystem::exists(user + "blue.txt"));

  // The new preset is offered and loads: design, controls, preview and the modified flag.
  quiz->Design.Player.GradientAngle = 5;
  quiz->SetModified(false);
  QAction* blue = MenuAction(QStringLiteral("Blue"));
  ASSERT_NE(blue, nullptr);
  blue->trigger();
  EXPECT_EQ(quiz->Design.Player.GradientAngle, 123);
  EXPECT_EQ(frame->tkbBackgroundGradientAngle->value(), 123);
  EXPECT_TRUE(quiz->Modified);
  EXPECT_FALSE(design_host.builds.empty());

  // A file that is not a preset leaves the design but still reloads and rebuilds.
  const zv::TQDesign before = quiz->Design;
  // The fake host answers the open dialog with a file that is not XML.
  sandbox.WriteDepotFile("broken.zvdesign", "not xml");
  design_host.open_name = QString::fromStdString((sandbox.Depot() / "broken.zvdesign").string());
  quiz->SetModified(false);
  // The design stays equal, yet the quiz is still marked modified and exactly one more build
  // follows.
  const std::size_t builds = design_host.builds.size();
  MenuAction(QStringLiteral("Open"))->trigger();
  EXPECT_EQ(quiz->Design, before);
  EXPECT_TRUE(quiz->Modified);
  EXPECT_EQ(design_host.builds.size(), builds + 1);
}

TEST_F(DesignFrameTest, AFailedPresetSaveIsReported) {
  // A folder that cannot be created makes the write fail, and one error message must come back.
  design_host.save_name = QStringLiteral("/nonexistent-folder/x/blue.zvdesign");
  MenuAction(QStringLiteral("Save As"))->trigger();
  ASSERT_EQ(design_host.messages.size(), 1);
  EXPECT_TRUE(design_host.messages[0].startsWith(QStringLiteral("1|Cannot save the design settings.|")));
}

TEST_F(DesignFrameTest, CustomPatternIsStoredAsTheQuizsOwnPicture) {
  // An 8 by 8 PNG is written, and the host's open dialog returns it when the Custom pattern is
  // chosen.
  const std::filesystem::path png = sandbox.Depot() / "tile.png";
  QImage tile(8, 8, QImage::Format_ARGB32);
  tile.fill(Qt::red);
  ASSERT_TRUE(tile.save(QString::fromStdString(png.string())));
  design_host.open_name = QString::fromStdString(png.string());
  KeyboardOn(frame->cbBackgroundPattern);
  // End picks the last item, so the choice is made through the keyboard as an author would make
  // it.
  QTest::keyClick(frame->cbBackgroundPattern, Qt::Key_End);  // "Custom", the last choice
  ASSERT_EQ(frame->cbBackgroundPattern->currentIndex(), frame->cbBackgroundPattern->count() - 1);
  EXPECT_EQ(quiz->Design.Player.PatternFile, "Custom");
  // The picture is saved into the quiz folder as pattern.jpg. The test checks that the file starts
  // with the JPEG start-of-image bytes FF D8.
  const std::filesystem::path own = quiz->QuizFolder / "pattern.jpg";
  ASSERT_TRUE(std::filesystem::exists(own));
  std::ifstream in(own, std::ios::binary);
  unsigned char magic[2] = {};
  in.read(reinterpret_cast<char*>(magic), 2);
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  // With a custom pattern, the browse button is shown and the refresh button appears.
  EXPECT_FALSE(frame->btBackgroundPatternBrowse->isHidden());
  EXPECT_FALSE(frame->btNeedRefresh->isHidden());
}

// At the main window's starting width the settings pages are wider than the page: a track bar's
// position label must stay beside its bar and the font list must show the whole font name.
TEST_F(DesignFrameTest, SettingsPagesAreNotSqueezedAtTheStartingWidth) {
  // The main window fixes its own minimum, so its layout does not grow the window to the pages.
  frame->setMinimumSize(650, 500);
  // This width is narrower than the pages need, so any squeezing shows up here.
  frame->resize(850, 700);
  frame->show();
  for (int page = 0; page < zv::kDesignPageCount; ++page) {
    frame->NotebookQuestionsDesign->setCurrentIndex(page);
    // Events are processed so the new page is laid out before positions are read.
    QApplication::processEvents();
    for (QSlider* s : frame->Page(page)->findChildren<QSlider*>()) {
      // A slider names its position label through the "zvShown" property. Sliders without that
      // property, or not visible, are skipped.
      auto* label = qobject_cast<QLabel*>(s->property("zvShown").value<QObject*>());
      if (!label || !s->isVisible()) continue;
      // Both rectangles are mapped into the frame's coordinates, so widgets with different parents
      // can be compared.
      const QRect bar(s->mapTo(frame.get(), QPoint(0, 0)), s->size());
      const QRect shown(label->mapTo(frame.get(), QPoint(0, 0)), label->size());
      EXPECT_FALSE(bar.intersects(shown)) << "page " << page << ": " << label->text().toStdString();
    }
  }
  frame->NotebookQuestionsDesign->setCurrentIndex(zv::kPagePlayer);
  QApplication::processEvents();
  QComboBox* font = frame->cbBackgroundFontName;
  // The font list must be wider than its current text by a margin, so the whole name shows.
  EXPECT_GE(font->width(), font->fontMetrics().horizontalAdvance(font->currentText()) + 30)
      << font->currentText().toStdString();
}

}  // namespace
