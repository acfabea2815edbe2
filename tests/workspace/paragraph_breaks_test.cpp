// A text of two paragraphs, typed with Enter in the Properties window and in the property panels, reaches the
// quiz XML the player reads with the same paragraph break: one CR, the player's paragraph break in its texts.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <pugixml.hpp>
#include <string>

#include "document/model/quiz.h"
#include "main_form_fixture.h"
#include "user_input.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "workspace/main_form.h"
#include "workspace/property_panels.h"
#include "workspace/quiz_properties_form.h"
#include "workspace/text_page.h"

namespace {

using zv::TPropertiesForm;

// The two paragraphs typed as the author types them: a line, Enter, a line.
void TypeParagraphs(QPlainTextEdit* box, const QString& first, const QString& second) {
  zv_test::Click(box);
  zv_test::Retype(box, first);  // once the box has the keyboard
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClicks(box, second);
}

class ParagraphBreaks : public zv_test::MainFormFixture {};

TEST_F(ParagraphBreaks, TypedInEitherWindowTheyReachThePlayerAsCR) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  Type(QStringLiteral("Which river runs through Paris?"));

  struct Place {
    const char* window;
    std::function<QPlainTextEdit*(TPropertiesForm&)> properties_box;  // null: a box of the property panels
    std::function<QPlainTextEdit*(zv::TPropertyPanels&)> panel_box;
    int tab;                // of the Properties window
    const char* panel_tab;  // of the question panel
  };
  const Place places[] = {
      {"Properties: introduction", [](TPropertiesForm& w) { return w.rchIntroduction; }, nullptr, 2, nullptr},
      {"Properties: pass message", [](TPropertiesForm& w) { return w.rchOnPassFeedback; }, nullptr, 3, nullptr},
      {"Properties: fail message", [](TPropertiesForm& w) { return w.rchOnFailureFeedback; }, nullptr, 3, nullptr},
      {"panels: correct feedback", nullptr, [](zv::TPropertyPanels& p) { return p.rchQFeedbackCorrect; }, 0, "Correct"},
      {"panels: wrong feedback", nullptr, [](zv::TPropertyPanels& p) { return p.rchQFeedbackIncorrect; }, 0, "Wrong"},
      {"panels: review (8-bit)", nullptr, [](zv::TPropertyPanels& p) { return p.rchQReview; }, 0, "Review"},
  };

  zv::TPropertyPanels& panels = *f.TextPage()->Panels;
  ASSERT_FALSE(panels.NotebookProperties->isHidden());
  zv_test::Click(panels.btQFeedbackByQuestion);
  int n = 0;
  for (const Place& place : places) {
    const QString first = QStringLiteral("Place %1 first").arg(++n), second = QStringLiteral("second");
    if (place.panel_box) {
      zv::TNewTabSet* tabs = panels.tsQProperties;
      const int index = static_cast<int>(tabs->Tabs().indexOf(QString::fromUtf8(place.panel_tab)));
      ASSERT_GE(index, 0) << place.window;
      zv_test::ClickAt(tabs, tabs->TabRect(index).center());
      QPlainTextEdit* box = place.panel_box(panels);
      ASSERT_TRUE(box->isVisible()) << place.window;
      TypeParagraphs(box, first, second);
    } else {
      const bool shown = zv_test::AnswerWindow<TPropertiesForm>(
          [&] { f.itProperties->trigger(); },
          [&](TPropertiesForm& w) {
            ASSERT_TRUE(zv_test::AwaitActiveWindow(&w));
            QTest::mouseClick(w.TabSet, Qt::LeftButton, {}, w.TabSet->TabRect(place.tab).center());
            TypeParagraphs(place.properties_box(w), first, second);
          },
          true);
      ASSERT_TRUE(shown) << "no Properties window";
    }
  }

  // The quiz XML as the player gets it, read as the player's XML reader reads it: character references resolved,
  // line ends kept as written. The player breaks a paragraph at each CR (at LF and CR LF too), so the same
  // break in every text shows the same lines; the core and the project file keep it as CR.
  std::string xml;
  zv::QuizXmlOptions player;
  player.For = zv::QuizXmlFor::Player;
  Quiz().WriteQuizXml(player, &xml);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default & ~pugi::parse_eol));
  n = 0;
  for (const Place& place : places) {
    const std::string first = "Place " + std::to_string(++n) + " first";
    const std::string match = "[starts-with(., '" + first + "')]";
    const pugi::xpath_node found = doc.select_node(("//text()" + match + " | //@*" + match).c_str());
    ASSERT_TRUE(found) << place.window << ": not in the quiz XML";
    const std::string text = found.attribute() ? found.attribute().value() : found.node().value();
    EXPECT_EQ(text, first + "\rsecond") << place.window;
  }
}

}  // namespace
