// The outline widget under the offscreen platform: the sample quiz painted where the layout says,
// keys typed into the focused text, Tab kept by the surface and Ctrl+Tab leaving it, wheel notches
// summed.
#include "workspace/quiz_frame_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_editor.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "tests/document/folders_sandbox.h"
#include "workspace/points_form.h"
#include "workspace/qt_outline_painter.h"
#include "workspace/qt_platform_bridge.h"
#include "workspace/surface_ex.h"

namespace {


class OutlineWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string depot = box_.str() + "depot/";
    for (const char* d : {"Design", "Captions", "Certificates", "Patterns", "Textures"}) {
      std::filesystem::create_directories(depot + d);
    }
    zv::SetDataTreeRoots(depot, box_.str() + "overlay/");
    zv::AppFolders().DesignFolder = depot + "Design/";
    zv::AppFolders().CaptionsFolder = depot + "Captions/";
    zv::AppFolders().CertificatesFolder = depot + "Certificates/";
    zv::AppFolders().PatternsFolder = depot + "Patterns/";
    zv::AppFolders().TexturesFolder = depot + "Textures/";
    zv::AppearanceScheme = zv::TAppearanceScheme{};
    zv::InstallQtFontMeasure();
    zv::BuildSchemeCharMetrics();
    zv::SetOutlineClipboard(&clipboard_);

    quiz = std::make_unique<zv::TQuiz>();
    zv::TCategory* c = quiz->AddCategory();
    for (int i = 0; i < 2; ++i) {
      zv::TQuestion* q = c->AddQuestion();
      q->QuestionText.SetText("Question text");
      for (const char* t : {"first", "second"}) {
        static_cast<zv::TAnswerEx*>(q->AddAnswer())->AnswerText.SetText(t);
      }
    }
    widget = std::make_unique<zv::TQuizFrameWidget>(*quiz);
    widget->resize(818, 400);
    widget->show();
    QApplication::processEvents();
    Outline(*quiz).UpdateLayout();
  }
  void TearDown() override {
    widget.reset();
    quiz.reset();
    zv::SetOutlineClipboard(nullptr);
    zv::SetFontMeasureFactory(nullptr);
  }
  QImage Grab() {
    QApplication::processEvents();
    return widget->Surface()->grab().toImage();
  }
  zv::TQuestion& Q(int i) { return *quiz->Categories[0]->Questions[i]; }

  zv_test::FoldersSandbox box_;
  zv::QtOutlineClipboard clipboard_;
  std::unique_ptr<zv::TQuiz> quiz;
  std::unique_ptr<zv::TQuizFrameWidget> widget;
};

TEST_F(OutlineWidget, PaintsTheRowBandsWhereTheLayoutPutsThem) {
  Outline(*quiz).SetCurrentEdit(&zv::EditorOf(Q(1).QuestionText));
  zv::EditorOf(Q(1).QuestionText).ActivateAt(-1, -1);
  const QImage image = Grab();
  ASSERT_EQ(image.width(), widget->SurfaceWidth());
  const int q0 = Outline(*quiz).Row(Q(0)).GetTop();
  const int q1 = Outline(*quiz).Row(Q(1)).GetTop();
  const int a1 = Outline(*quiz).Row(*Q(0).Answers[1]).RowTop();
  // Category label box, question label boxes (the current one red), an answer's label cell.
  EXPECT_EQ(image.pixelColor(10, 1), zv::ToQColor(0x808080));
  EXPECT_EQ(image.pixelColor(104, q0 + 1), zv::ToQColor(0xC08000));
  EXPECT_EQ(image.pixelColor(104, q1 + 1), zv::ToQColor(0x0000FF));
  EXPECT_EQ(image.pixelColor(104, a1 + 1), zv::ToQColor(0x9BAAAE));
  // The rows: the first question even, its answers likewise; the current question's text on the
  // current-item background; the white gap between the two questions.
  EXPECT_EQ(image.pixelColor(600, a1 + 1), zv::ToQColor(0xFFFFFF));
  EXPECT_EQ(image.pixelColor(700, q1 + 1), zv::ToQColor(0x00FF00));
  EXPECT_EQ(image.pixelColor(112, q1 - 3), zv::ToQColor(0xFFFFFF));
}

// The labels of a match question's rows ("Choice 1", "Match 1") stand whole in their cells: their white
// letters stop short of the cell's right edge, where the next cell would cut them off.
TEST_F(OutlineWidget, MatchLabelsStandWholeInTheirCells) {
  zv::TQuestion& q = *quiz->Categories[0]->AddQuestion();
  q.SetType(zv::kMatch);
  q.QuestionText.SetText("Match the rivers");
  for (const char* t : {"Seine", "Rhine"}) {
    auto* pair = static_cast<zv::TAnswerPair*>(q.AddAnswer());
    pair->SetChoiceText(t);
    pair->SetMatchText("a river");
  }
  Outline(*quiz).UpdateLayout();
  const QImage image = Grab();
  ASSERT_FALSE(q.Answers.empty());
  for (const auto& answer : q.Answers) {
    auto* pair = dynamic_cast<zv::TAnswerPair*>(answer.get());
    ASSERT_NE(pair, nullptr);
    const int top = Outline(*quiz).Row(*pair).RowTop() - Outline(*quiz).GetScrollPos();
    const int choice_right = zv::EditorOf(pair->ChoiceText).Left() + zv::EditorOf(pair->ChoiceText).WrapWidth;
    struct Cell {
      const char* name;
      int left, right;
    };
    for (const Cell& cell : {Cell{"Choice", 23, 108}, Cell{"Match", choice_right + 23, choice_right + 85}}) {
      int last_letter = -1;
      for (int y = top + 1; y < top + zv::LineHeight - 2; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
          if (image.pixelColor(x, y).lightness() >= 220) last_letter = std::max(last_letter, x);
        }
      }
      EXPECT_GT(last_letter, cell.left) << cell.name << " label not drawn";
      EXPECT_LT(last_letter, cell.right - 2) << cell.name << " label cut at its cell's edge";
    }
  }
}

TEST_F(OutlineWidget, TypesIntoTheFocusedText) {
  zv::TQEdit* e = &zv::EditorOf(*Q(0).Answers[0]->Texts()[0]);
  Outline(*quiz).SetCurrentEdit(e);
  e->ActivateAt(-1, -1);
  widget->Surface()->setFocus();
  QApplication::processEvents();
  for (auto [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Eacute, "\xC3\xA9"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QApplication::sendEvent(widget->Surface(), &press);
  }
  EXPECT_EQ(e->Doc.Text, "firstx\xE9");
  // A character outside the code page is not typed.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xE2\x82\xAC\xE2\x98\x83"));
  QApplication::sendEvent(widget->Surface(), &other);
  EXPECT_EQ(e->Doc.Text, "firstx\xE9");
  // The caret stands at the end of the text.
  int x = 0, y = 0;
  e->CaretXY(e->CaretLine, e->CaretColumn, x, y);
  EXPECT_EQ(widget->CaretPoint(), QPoint(x - 1, y));
}

// Typing repaints only part of the surface; what the window shows afterwards must be what a
// whole repaint draws, with the rows below a text that gained or lost a line moved as well.
TEST_F(OutlineWidget, TypingLeavesTheWindowAsAWholeRepaintDrawsIt) {
  zv::TQEdit* e = &zv::EditorOf(*Q(0).Answers[0]->Texts()[0]);
  Outline(*quiz).SetCurrentEdit(e);
  e->ActivateAt(-1, -1);
  widget->Surface()->setFocus();
  QApplication::processEvents();
  auto on_screen = [this] {
    QApplication::processEvents();
    QWidget* surface = widget->Surface();
    const QPoint at = surface->mapTo(surface->window(), QPoint(0, 0));
    return QApplication::primaryScreen()
        ->grabWindow(surface->window()->winId(), at.x(), at.y(), surface->width(), surface->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers, const char* text) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers, QString::fromUtf8(text));
    QApplication::sendEvent(widget->Surface(), &press);
  };
  const int height = e->GetHeight();
  key(Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_EQ(on_screen(), Grab().convertToFormat(QImage::Format_RGB32));
  key(Qt::Key_Return, Qt::ControlModifier, "\r");  // a second line pushes the rows below down
  ASSERT_GT(e->GetHeight(), height);
  EXPECT_EQ(on_screen(), Grab().convertToFormat(QImage::Format_RGB32));
  key(Qt::Key_Backspace, Qt::NoModifier, "\b");  // and taking it back pulls them up again
  ASSERT_EQ(e->GetHeight(), height);
  EXPECT_EQ(on_screen(), Grab().convertToFormat(QImage::Format_RGB32));
}

TEST_F(OutlineWidget, TabReachesTheSurface) {
  Q(0).ChangeType(zv::kMatch);
  auto* pair = static_cast<zv::TAnswerPair*>(Q(0).AddAnswer());
  Outline(*quiz).UpdateLayout();
  Outline(*quiz).SetCurrentEdit(&zv::EditorOf(pair->ChoiceText));
  zv::EditorOf(pair->ChoiceText).ActivateAt(-1, -1);
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QApplication::sendEvent(widget->Surface(), &tab);
  EXPECT_EQ(Outline(*quiz).CurrentEdit, &zv::EditorOf(pair->MatchText));
  EXPECT_TRUE(pair->ChoiceText.Text.empty());
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the outline for the widgets after and before it.
TEST_F(OutlineWidget, CtrlTabLeavesTheOutline) {
  QWidget box;
  auto* before = new QLineEdit(&box);
  auto* frame = new zv::TQuizFrameWidget(*quiz, &box);
  auto* after = new QLineEdit(&box);
  before->move(0, 0);
  frame->setGeometry(0, 30, 400, 200);
  after->move(0, 240);
  box.show();
  QApplication::setActiveWindow(&box);
  const auto from_surface = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    frame->Surface()->setFocus();
    QApplication::processEvents();
    QKeyEvent e(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(frame->Surface(), &e);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(from_surface(Qt::Key_Tab, Qt::ControlModifier), after);
  EXPECT_EQ(from_surface(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), before);
  EXPECT_EQ(from_surface(Qt::Key_Tab, Qt::NoModifier), frame->Surface());  // plain Tab stays with the outline
}

TEST_F(OutlineWidget, WheelStepsAfterAWholeNotch) {
  for (int i = 0; i < 10; ++i) quiz->Categories[0]->AddQuestion();
  Outline(*quiz).UpdateLayout();
  ASSERT_GT(widget->VScroll()->maximum(), 3 * zv::LineHeight);
  widget->VScroll()->setValue(3 * zv::LineHeight);
  auto wheel = [this](int delta) {
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->Surface(), &e);
  };
  wheel(60);
  EXPECT_EQ(widget->ScrollPos(), 3 * zv::LineHeight);
  wheel(60);
  EXPECT_EQ(widget->ScrollPos(), 0);
  wheel(-120);
  EXPECT_EQ(widget->ScrollPos(), 3 * zv::LineHeight);
}

TEST_F(OutlineWidget, PointsPopupTakesDigitsAndALeadingMinus) {
  auto press = [](QWidget* target, Qt::Key key, const char* text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QApplication::sendEvent(target, &e);
  };
  struct Case {
    std::vector<std::pair<Qt::Key, const char*>> keys;
    int points;
  } cases[] = {
      {{{Qt::Key_Minus, "-"}, {Qt::Key_5, "5"}, {Qt::Key_Return, "\r"}}, -5},
      {{{Qt::Key_5, "5"}, {Qt::Key_Minus, "-"}, {Qt::Key_A, "a"}, {Qt::Key_Return, "\r"}}, 5},
      {{{Qt::Key_Minus, "-"}, {Qt::Key_Return, "\r"}}, 0},
      {{{Qt::Key_7, "7"}, {Qt::Key_Escape, "\x1b"}}, 10},
  };
  for (const Case& c : cases) {
    Q(0).Points = 10;
    QPointer<zv::TPointsForm> form = zv::TPointsForm::Show(*quiz, QPoint(100, 100), &Q(0), nullptr, widget.get());
    // The text starts selected, so the first key replaces it.
    for (auto [key, text] : c.keys) press(form->edPoints, key, text);
    QApplication::processEvents();
    EXPECT_EQ(Q(0).Points, c.points);
    if (form) form->close();
    QApplication::processEvents();
  }
  // Apply To All reaches the other questions of the category.
  QPointer<zv::TPointsForm> form = zv::TPointsForm::Show(*quiz, QPoint(100, 100), &Q(0), nullptr, widget.get());
  press(form->edPoints, Qt::Key_3, "3");
  QTest::mouseClick(form->btApplyToAll, Qt::LeftButton);
  EXPECT_EQ(Q(1).Points, 3);
}

}  // namespace
