/*
 * Checks the points key filter, how typed point text lands on answers and questions (alone or
 * copied to siblings), and how glyph buttons and marks respond to presses.
 */
#include <gtest/gtest.h>

#include "document/outline/glyph_controls.h"
#include "document/model/question.h"
#include "document/outline/points_popup.h"
#include "recording_host.h"

namespace zv {
namespace {

using zv_test::QuizFixture;

TEST(PointsPopup, KeyFilter) {
  EXPECT_TRUE(PointsKeyAllowed('7', 2));
  EXPECT_TRUE(PointsKeyAllowed('\b', 1));
  // A minus sign passes only with a second argument of 0.
  EXPECT_TRUE(PointsKeyAllowed('-', 0));
  EXPECT_FALSE(PointsKeyAllowed('-', 1));
  EXPECT_FALSE(PointsKeyAllowed('a', 0));
  EXPECT_FALSE(PointsKeyAllowed('+', 0));
}

using PointsApply = QuizFixture;

TEST_F(PointsApply, ValuesAndApplyToAll) {
  TCategory* c = AddCategoryWith(2, kSingleAnswer, {"a", "b"});
  TQuestion* q = c->Questions[0].get();
  const struct {
    const char* text;
    int points;
  } cases[] = {{"-5", -5}, {"", 0}, {"-", 0}, {"12", 12}};
  for (const auto& k : cases) {
    ApplyPoints(*q->Answers[0], k.text, false);
    EXPECT_EQ(q->Answers[0]->Points, k.points) << k.text;
  }
  // Editing one answer leaves its sibling at the fixture's 10.
  EXPECT_EQ(q->Answers[1]->Points, 10);
  EXPECT_TRUE(quiz->Modified);
  // With the flag set, the value reaches every answer of the same question, so the first answer
  // becomes 3.
  ApplyPoints(*q->Answers[1], "3", true);
  EXPECT_EQ(q->Answers[0]->Points, 3);
  EXPECT_EQ(c->Questions[1]->Answers[0]->Points, 10);  // another question's answers stay
  // On a question, the flag copies the value to the category's other questions.
  ApplyPoints(*q, "25", true);
  EXPECT_EQ(c->Questions[1]->Points, 25);
}

TEST(GlyphControls, PressesAndClicks) {
  int clicks = 0;
  TQButton button;
  button.OnClick = [&clicks](TQControl*) { ++clicks; };
  button.MouseDown();
  EXPECT_TRUE(button.Pressed);
  button.MouseUp();
  EXPECT_FALSE(button.Pressed);
  // While disabled, the button neither presses nor clicks, so clicks stay at 1.
  button.Enabled = false;
  button.MouseDown();
  EXPECT_FALSE(button.Pressed);
  EXPECT_EQ(clicks, 1);

  // A mark reports every press while enabled, and keeps no state of its own: its answer decides what it shows.
  TQMark mark;
  mark.OnClick = [&clicks](TQControl*) { ++clicks; };
  mark.MouseDown();
  mark.MouseDown();
  EXPECT_EQ(clicks, 3);
  mark.Enabled = false;
  mark.MouseDown();
  EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace zv
