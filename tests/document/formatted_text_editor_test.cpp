#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/environment/settings_data.h"
#include "document/model/formatted_text.h"
#include "document/outline/formatted_text_editor.h"
#include "document/outline/edit_keys.h"
#include "outline_fakes.h"

namespace {

using zv::TQEdit;
using Lines = std::vector<std::string>;

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    zv_test::UseFixedMetrics();
    zv::SettingsData.CapitalizeFirstLetter = false;
  }
  // An active editor holding `text` with the caret at `caret`.
  void Start(const std::string& text, int caret, int wrap = 1000) {
    e.WrapWidth = wrap;
    SetText(text);
    e.SetActive(true);
    e.SetCaretPos(caret);
  }
  void Key(int key, int shift = 0) { e.KeyDown(key, shift); }
  void Type(const std::string& s) {
    for (char c : s) e.KeyPress(c);
  }
  // A text of no quiz: nothing lays it out again when it is replaced, so SetText does.
  void SetText(const std::string& value) {
    text.SetText(value);
    e.WrapLines();
  }
  zv::TFormattedText text{static_cast<zv::TCategory*>(nullptr)};
  TQEdit e{text};
};

TEST_F(Editor, WrapsAtBlanksHyphensAndParagraphs) {
  struct Case {
    std::string text;
    int width;
    Lines lines;
  } cases[] = {
      {"abc def ghi", 30, {"abc ", "def ", "ghi"}},
      {"ab-cdefg", 30, {"ab-", "cdefg"}},
      // No break point: the line keeps one character fewer than would fit.
      {"abcdefgh", 30, {"abcd", "efgh"}},
      {"ab\rcd", 100, {"ab\r", "cd"}},
      {"ab\r", 100, {"ab\r", ""}},
      {"", 100, {}},
      // A character wider than the whole width still makes a line of its own.
      {"ab", 3, {"a", "b"}},
  };
  for (const Case& c : cases) {
    e.WrapWidth = c.width;
    SetText(c.text);
    EXPECT_EQ(e.Lines, c.lines) << c.text;
  }
  // Bold characters are wider, so the same text wraps earlier.
  e.WrapWidth = 30;
  SetText("abcde");
  EXPECT_EQ(e.Lines, (Lines{"abcde"}));
  text.AddBold(1, 5);
  e.WrapLines();
  EXPECT_EQ(e.Lines, (Lines{"abc", "de"}));
  EXPECT_EQ(e.GetHeight(), 28);
}

TEST_F(Editor, PositionsLinesAndPointsAgree) {
  e.OnGetLeft = [] { return 113; };
  e.OnGetTop = [] { return 50; };
  SetText("ab\rcd");
  int line = -1, column = -1, pos = -1;
  // A position right after a paragraph break is at the start of the next line.
  e.PosToRowCol(4, line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 0);
  e.PosToRowCol(5, line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 1);
  e.PosToRowCol(3, line, column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 2);
  e.RowColToPos(1, 0, pos);
  EXPECT_EQ(pos, 4);
  e.RowColToPos(7, 1, pos);  // the line is clamped to the last one
  EXPECT_EQ(pos, 5);

  int x = 0, y = 0;
  e.CaretXY(1, 2, x, y);
  EXPECT_EQ(x, 113 + 12);
  EXPECT_EQ(y, 50 + 14);
  // 14 pixels in: the third character's cumulative width (18) is the first to pass it.
  SetText("abcd\rxy");
  e.PosFromPoint(113 + 14, 50 + 15, pos, column, line);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(pos, 8);
  // Beyond a paragraph's end the caret stays before its CR; above the text is the first line.
  e.PosFromPoint(113 + 500, 50 - 20, pos, column, line);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(pos, 5);
}

TEST_F(Editor, CaretMovesWithAndWithoutShift) {
  Start("one two\rthree", 1);
  Key(zv::kKeyEnd);
  EXPECT_EQ(e.CaretPos, 8);  // before the CR
  Key(zv::kKeyEnd);
  EXPECT_EQ(e.CaretPos, 14);  // the end of the last line
  Key(zv::kKeyHome);
  EXPECT_EQ(e.CaretPos, 9);
  Key(zv::kKeyHome);
  EXPECT_EQ(e.CaretPos, 1);
  Key(zv::kKeyDown);
  EXPECT_EQ(e.CaretLine, 1);
  Key(zv::kKeyEnd);
  Key(zv::kKeyUp);  // column 5 fits the first line
  EXPECT_EQ(e.CaretPos, 6);
  Key(zv::kKeyRight);
  Key(zv::kKeyRight);
  Key(zv::kKeyRight);  // from before the CR onto the next line
  EXPECT_EQ(e.CaretLine, 1);
  EXPECT_EQ(e.CaretColumn, 0);
  Key(zv::kKeyLeft);
  EXPECT_EQ(e.CaretPos, 8);
  EXPECT_FALSE(e.HasSelection());

  Key(zv::kKeyLeft, zv::kShift);
  Key(zv::kKeyLeft, zv::kShift);
  Key(zv::kKeyLeft, zv::kShift);
  EXPECT_EQ(e.SelAnchor, 8);
  EXPECT_EQ(e.SelLength, -3);
  Key(zv::kKeyRight);  // without Shift the selection goes
  EXPECT_FALSE(e.HasSelection());
  Key(zv::kKeyHome, zv::kShift);
  EXPECT_EQ(e.SelLength, -5);
}

TEST_F(Editor, TypingDeletingAndTheSelection) {
  Start("", 1);
  Type("ab");
  Type("\t\x1b\r\x7f\x81");  // control characters are not typed
  EXPECT_EQ(text.Text, "ab");
  int key = zv::kKeyReturn;
  e.KeyDown(key, zv::kCtrl);  // Ctrl+Enter: a paragraph break, caret at the next line's start
  EXPECT_EQ(e.CaretLine, 1);
  EXPECT_EQ(e.CaretColumn, 0);
  Type("c");
  EXPECT_EQ(text.Text, "ab\rc");
  Key(zv::kKeyHome, zv::kShift);
  Key(zv::kKeyLeft, zv::kShift);
  Type("X");  // replaces the selection "\rc"
  EXPECT_EQ(text.Text, "abX");
  char back = 8;
  e.KeyPress(back);
  EXPECT_EQ(text.Text, "ab");
  e.SetCaretPos(1);
  e.KeyPress(back);  // nothing before the caret
  EXPECT_EQ(text.Text, "ab");
  Key(zv::kKeyDelete);
  EXPECT_EQ(text.Text, "b");
  e.SetCaretPos(2);
  Key(zv::kKeyDelete);  // nothing after the caret: no change, no undo entry
  EXPECT_EQ(text.Text, "b");
  EXPECT_EQ(e.UndoList.Items.size(), 7u);
}

TEST_F(Editor, CapitalisesTheFirstCharacterWhenAsked) {
  zv::SettingsData.CapitalizeFirstLetter = true;
  Start("", 1);
  Type("ab");
  EXPECT_EQ(text.Text, "Ab");
}

TEST_F(Editor, ClipboardCommandsCleanWhatTheyPaste) {
  zv_test::FakeClipboard clipboard;
  Start("one two", 1);
  int key = 'X';
  e.KeyDown(key, zv::kCtrl);  // no selection: nothing happens
  EXPECT_EQ(text.Text, "one two");
  EXPECT_EQ(clipboard.text, "");
  EXPECT_TRUE(e.UndoList.Items.empty());

  e.ExecuteCommand(zv::TTextCommand::SelectAll);
  EXPECT_EQ(e.SelLength, 7);
  EXPECT_EQ(e.CaretPos, 8);
  key = 'C';
  e.KeyDown(key, zv::kCtrl);
  EXPECT_EQ(clipboard.text, "one two");

  clipboard.text = "  a\r\nb\tc  ";
  e.SetCaretPos(4);
  key = 'V';
  e.KeyDown(key, zv::kCtrl);  // the selection is replaced by the cleaned text
  EXPECT_EQ(text.Text, "a bc");
  EXPECT_EQ(e.CaretPos, 5);
  EXPECT_EQ(e.UndoList.Items.size(), 1u);

  clipboard.text = " \r\n\t ";
  e.PasteText();
  EXPECT_EQ(text.Text, "a bc");
  EXPECT_EQ(e.UndoList.Items.size(), 1u);
}

TEST_F(Editor, FormatCommandsActOnTheWordAtTheCaret) {
  Start("one two", 2);
  int key = 'B';
  e.KeyDown(key, zv::kCtrl);
  ASSERT_EQ(text.BoldRanges.size(), 1u);
  EXPECT_EQ(text.BoldRanges[0].From, 1);
  EXPECT_EQ(text.BoldRanges[0].To, 3);
  text.AllowFormatting = false;
  key = 'I';
  e.KeyDown(key, zv::kCtrl);
  EXPECT_TRUE(text.ItalicRanges.empty());
  EXPECT_EQ(e.UndoList.Items.size(), 1u);
}

TEST_F(Editor, UndoAndRedoRestoreTextRangesAndCaret) {
  Start("", 1);
  Type("abc");
  // The third entry only keeps what follows the second one's text.
  ASSERT_EQ(e.UndoList.Items.size(), 3u);
  EXPECT_TRUE(e.UndoList.Items[2].IsDelta);
  EXPECT_EQ(e.UndoList.Items[2].Text, "b");
  EXPECT_EQ(e.UndoList.GetFullText(2), "ab");
  e.SelectAll();
  e.ToggleBold();
  ASSERT_EQ(text.BoldRanges.size(), 1u);

  e.Undo();
  EXPECT_TRUE(text.BoldRanges.empty());
  EXPECT_EQ(e.SelLength, 3);
  e.Undo();
  EXPECT_EQ(text.Text, "ab");
  EXPECT_EQ(e.CaretPos, 3);
  e.Undo();
  e.Undo();
  EXPECT_EQ(text.Text, "");
  EXPECT_FALSE(e.CanUndo());

  // Redo brings back each state the undo replaced, the bold run included.
  for (const char* expected : {"a", "ab", "abc", "abc"}) {
    ASSERT_TRUE(e.CanRedo());
    e.Redo();
    EXPECT_EQ(text.Text, expected);
  }
  EXPECT_EQ(text.BoldRanges.size(), 1u);
  EXPECT_FALSE(e.CanRedo());
  // A new change after an undo drops what could be redone.
  e.Undo();
  Type("x");
  EXPECT_FALSE(e.CanRedo());
}

TEST_F(Editor, MouseSetsTheCaretAndSelects) {
  Start("one two three", 1);
  e.MouseDown(static_cast<int>(zv::MouseButton::Left), 0, 6 * 5 + 1, 3);
  EXPECT_EQ(e.CaretPos, 6);
  e.MouseMove(zv::kLeftButton, 6 * 9 + 1, 3);
  EXPECT_EQ(e.SelAnchor, 6);
  EXPECT_EQ(e.SelLength, 4);
  // A double click selects the word with the blank after it.
  e.MouseDown(static_cast<int>(zv::MouseButton::Left), zv::kDoubleClick, 6 * 5 + 1, 3);
  EXPECT_EQ(e.SelAnchor, 5);
  EXPECT_EQ(e.SelLength, 4);
  EXPECT_EQ(e.CaretPos, 9);
}

TEST_F(Editor, PaintsSegmentsSelectionAndLinks) {
  e.OnGetLeft = [] { return 10; };
  e.OnGetTop = [] { return 20; };
  e.FontColor = 0x123456;
  e.BackColor = 0xABCDEF;
  Start("abcd", 1);
  text.AddBold(2, 2);
  text.AddLink(4, 4);
  e.SelAnchor = 1;
  e.SelLength = 1;
  zv_test::RecordingPainter p;
  e.Paint(p);
  const auto fills = p.Of("fill");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].rect, (zv::TRect{10, 20, 1010, 34}));
  EXPECT_EQ(fills[0].color, 0xABCDEFu);
  EXPECT_EQ(fills[1].rect, (zv::TRect{10, 20, 16, 34}));  // the selected "a"
  const auto chars = p.Of("chars");
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[1].text, "b");
  EXPECT_EQ(chars[1].rect.Left, 16);
  EXPECT_EQ(chars[1].style, static_cast<int>(zv::CharStyle::kBold));
  EXPECT_EQ(chars[2].text, "c");
  EXPECT_EQ(chars[2].rect.Left, 23);
  EXPECT_EQ(chars[2].color, 0x123456u);
  EXPECT_EQ(chars[3].color, 0xFF0000u);  // links are blue
  const auto lines = p.Of("line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect, (zv::TRect{29, 20 + 12, 35, 20 + 12}));
  EXPECT_EQ(lines[0].color, 0x0000FFu);
}

}  // namespace
