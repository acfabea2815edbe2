// The quiz as a document: the RTF text itself (escapes, groups, tables, pictures) checked against
// the format, the sample quiz read back by an RTF reader that is not ours (unrtf), and the rules
// of question selection, columns, marks and the click-area picture.

#include "publish/word_export.h"

#include <regex>
#include <set>

#include "document/model/question.h"
#include "document/sample_quiz.h"
#include "platform/text_codec.h"
#include "publish/picture_io.h"
#include "publish_fixture.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::PublishTest;

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Group depth never below zero and back to zero at the end; escaped braces do not count.
bool GroupsBalanced(const std::string& rtf) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The count of a control word, not of longer words that start with it ("\cell" in "\cellx").
std::size_t CountWord(const std::string& rtf, const std::string& word) {
  std::regex re("\\\\" + word + "(?![a-z])");
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(rtf.begin(), rtf.end(), re), {}));
}

Bitmap32 Filled(int w, int h, std::uint32_t colour) { return {w, h, std::vector<std::uint32_t>(w * h, colour)}; }

void WriteJpeg(const fs::path& file, int w, int h) {
  std::string bytes;
  ASSERT_TRUE(EncodeBitmapJpeg(Filled(w, h, 0xFF3366CCu), 90, bytes));
  PublishTest::Write(file, bytes);
}

TEST(RtfText, EscapesFollowTheFormat) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"\xC3\xA9", "\\u233\\'e9"},                  // in Windows-1252: its byte as the fallback
      {"\xE2\x82\xAC", "\\u8364\\'80"},             // the euro sign is byte 0x80 there
      {"\xCE\xA9", "\\u937?"},                      // not in Windows-1252
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},  // beyond 16 bits: a surrogate pair, signed
      {"x\xE9y", "x\\u233\\'e9y"},                  // a stray byte is read as Windows-1252
      {"a\r\nb\rc\td", "a\\line b\\line c\\tab d"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RtfEscape(in), out) << in;
}

// Under another code page the fallback bytes are that code page's, and the document declares it with the font's
// character set, so a reader without Unicode shows the letters.
TEST(RtfText, FallbackBytesFollowTheSystemCodePage) {
  struct CodePageScope {
    CodePageScope() { SetSystemCodePage(1251); }
    ~CodePageScope() { SetSystemCodePage(1252); }
  } code_page;
  EXPECT_EQ(RtfEscape("\xD0\x96"), "\\u1046\\'c6");  // Cyrillic Zhe, byte 0xC6 in windows-1251
  EXPECT_EQ(RtfEscape("\xC3\xA9"), "\\u233?");       // e acute is not in windows-1251
  EXPECT_EQ(RtfEscape("x\xC6y"), "x\\u1046\\'c6y");  // a stray byte is read in windows-1251
  const std::string rtf = RtfDocument().ToRtf();
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset204 Tahoma;}}", 0), 0u)
      << rtf.substr(0, 80);
}

TEST(RtfText, NestedTablesAndPictures) {
  RtfDocument doc;
  auto outer = std::make_shared<RtfTable>(2, 2);
  auto inner = std::make_shared<RtfTable>(3, 3);
  const auto text = [](const char* t) {
    RtfParagraph p;
    p.Runs.emplace_back().Text = t;
    return p;
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inner->Cell(r, c).Blocks.push_back(text("n"));
  }
  outer->Cell(0, 0).Blocks.push_back(text("{text}"));
  outer->Cell(0, 1).Blocks.push_back(text("before"));
  outer->Cell(0, 1).Blocks.push_back(inner);
  RtfRun picture;
  picture.Picture = std::make_shared<RtfPicture>(RtfPicture{std::string("\xFF\xD8\x00\x7F\xFF\xD9", 6), 40, 20});
  RtfParagraph with_picture;
  with_picture.Runs.push_back(picture);
  outer->Cell(1, 1).Blocks.push_back(with_picture);
  doc.Body.push_back(outer);
  const std::string rtf = doc.ToRtf();

  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
  EXPECT_TRUE(GroupsBalanced(rtf));
  for (unsigned char c : rtf) EXPECT_LT(c, 0x80);
  EXPECT_EQ(CountWord(rtf, "cell"), 4u);  // every outer cell ends once, empty ones included
  EXPECT_EQ(CountWord(rtf, "row"), 2u);
  EXPECT_EQ(CountWord(rtf, "nestcell"), 9u);
  EXPECT_EQ(CountWord(rtf, "nestrow"), 3u);
  EXPECT_EQ(Count(rtf, "\\itap2"), 9u);
  EXPECT_NE(rtf.find("\\{text\\}"), std::string::npos);
  // 40 x 20 pixels at 15 twips each, the bytes as hex digits.
  EXPECT_NE(rtf.find("{\\pict\\jpegblip\\picw40\\pich20\\picwgoal600\\pichgoal300\nffd8007fffd9}"), std::string::npos);
}

class WordExportTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    zv_test::BuildSampleQuiz(*quiz_);
    for (auto& c : quiz_->Categories) c->IncludeAll = true;
    // The sample's media files are placeholders; these pictures are real.
    TQuestion* single = quiz_->Categories[0]->Questions[1].get();
    TQuestion* click = quiz_->Categories[1]->Questions.back().get();
    WriteJpeg(single->GetMediaFileName(), 40, 30);
    WriteJpeg(click->GetMediaFileName(), 200, 120);
    WriteJpeg(quiz_->GetIntroImageFileName(), 60, 20);
  }

  // The document as plain text by unrtf.
  std::string Export(int audience, std::string& rtf) {
    quiz_->Settings.DocAudience = static_cast<zv::TDocAudience>(audience);
    const fs::path file = scratch_ / (audience ? "teacher.doc" : "student.doc");
    EXPECT_NO_THROW(ExportToWord(*quiz_, file));
    rtf = Read(file);
    std::string text;
    EXPECT_EQ(testing::RunProgram({"unrtf", "--text", "--nopict", file.string()}, text), 0) << text;
    return text;
  }
};

TEST_F(WordExportTest, BothAudiencesReadBackByAnotherReader) {
  std::string teacher_rtf, student_rtf;
  const std::string teacher = Export(1, teacher_rtf);
  const std::string student = Export(0, student_rtf);
  for (const auto* rtf : {&teacher_rtf, &student_rtf}) {
    EXPECT_TRUE(GroupsBalanced(*rtf));
    // The intro picture and the single-answer picture; then the click map: its picture for the
    // student, the picture with the area drawn in for the teacher.
    EXPECT_EQ(Count(*rtf, "\\jpegblip"), 3u);
  }
  const std::string intro = Read(quiz_->GetIntroImageFileName());
  EXPECT_NE(teacher_rtf.find(Hex(intro.substr(0, 64))), std::string::npos);

  for (const auto& category : quiz_->Categories) {
    for (const auto& q : category->Questions) {
      // unrtf prints text in the 8-bit character set, as the question keeps it.
      std::string first = q->GetQuestionText();
      first = first.substr(0, first.find('\r'));
      EXPECT_NE(teacher.find(first), std::string::npos) << first;
      EXPECT_NE(student.find(first), std::string::npos) << first;
    }
  }
  EXPECT_NE(teacher.find("(x)"), std::string::npos);
  EXPECT_NE(teacher.find("[x]"), std::string::npos);
  EXPECT_NE(teacher.find("Total Points : "), std::string::npos);
  EXPECT_EQ(student.find("(x)"), std::string::npos);
  EXPECT_EQ(student.find("[x]"), std::string::npos);
  EXPECT_EQ(student.find("Total Points"), std::string::npos);
  EXPECT_NE(student.find(std::string(35, '_')), std::string::npos);
  // The student's blank marks are single words: their inner spaces are non-breaking (byte 0xA0 in the
  // 8-bit text), so a word processor never wraps them inside the narrow mark column.
  EXPECT_NE(student.find("(\xA0\xA0)"), std::string::npos) << student;
  EXPECT_NE(student.find("[\xA0\xA0]"), std::string::npos) << student;
  EXPECT_EQ(student.find("(  )"), std::string::npos);
  EXPECT_EQ(student.find("[  ]"), std::string::npos);
  EXPECT_NE(teacher.find("Built with Zentrova version 2.00"), std::string::npos);
}

TEST_F(WordExportTest, ColumnsFollowAudienceHelpAndPictures) {
  struct Case {
    int audience;
    bool help, picture;
    std::vector<std::pair<std::string, int>> columns;
  } cases[] = {
      {1, true, true, {{"No", 6}, {"Questions", 54}, {"Image", 30}, {"Points", 10}}},
      {0, true, true, {{"No", 6}, {"Questions", 49}, {"Image", 30}, {"Help", 15}}},
      {0, false, false, {{"No", 6}, {"Questions", 94}}},
      {1, false, false, {{"No", 6}, {"Questions", 84}, {"Points", 10}}},
  };
  for (const auto& c : cases) {
    quiz_->Settings.DocAudience = static_cast<zv::TDocAudience>(c.audience);
    quiz_->Settings.DocHelpColumn = c.help;
    if (!c.picture) fs::remove(quiz_->Categories[0]->Questions[1]->GetMediaFileName());
    std::mt19937 rng(1);
    const RtfDocument doc = BuildWordDocument(*quiz_, rng);
    const auto& table = *std::get<std::shared_ptr<RtfTable>>(doc.Body[2]);
    std::vector<std::pair<std::string, int>> got;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      got.emplace_back(std::get<RtfParagraph>(table.Cells[0][i].Blocks[0]).Runs[0].Text, table.Columns[i].Width);
    }
    EXPECT_EQ(got, c.columns) << c.audience << c.help << c.picture;
  }
}

TEST_F(WordExportTest, StudentDrawsFromEachCategory) {
  TCategory* category = quiz_->AddCategory();
  std::vector<const TQuestion*> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(category->AddQuestion());
  const std::size_t before = quiz_->GetQuestionCount() - 10;
  category->Randomize = true;
  category->IncludeAll = false;
  category->IncludeCount = 3;
  std::mt19937 rng(7);
  auto drawn = SelectWordQuestions(*quiz_, false, rng);
  ASSERT_EQ(drawn.size(), before + 3);
  std::set<const TQuestion*> unique(drawn.begin() + before, drawn.end());
  EXPECT_EQ(unique.size(), 3u);
  for (const auto* q : unique) EXPECT_EQ(q->Category, category);

  category->IncludeAll = true;
  EXPECT_EQ(SelectWordQuestions(*quiz_, false, rng).size(), before + 10);
  category->IncludeAll = false;
  const auto teacher = SelectWordQuestions(*quiz_, true, rng);
  EXPECT_EQ(std::vector<const TQuestion*>(teacher.end() - 10, teacher.end()), ten);
}

TEST(WordHotspot, AreaTintedAndFramed) {
  Bitmap32 p = Filled(10, 10, 0xFF808080u);
  DrawHotspot(p, TClickArea{2, 2, 7, 7});
  const auto at = [&](int x, int y) { return p.pixels[y * 10 + x]; };
  // 128 moved 50/255 of the way to 0 gives 103 (102.9); to 127 stays 128 (127.8).
  EXPECT_EQ(at(3, 3), 0xFF678067u);
  EXPECT_EQ(at(5, 5), 0xFF678067u);
  for (auto [x, y] : {std::pair{2, 2}, {6, 6}, {2, 4}, {4, 6}}) EXPECT_EQ(at(x, y), 0xFFFFFFFFu) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 1}, {7, 7}, {7, 4}, {0, 9}}) EXPECT_EQ(at(x, y), 0xFF808080u) << x << "," << y;
}

TEST_F(WordExportTest, UnwritableDocumentIsReported) {
  EXPECT_THROW(ExportToWord(*quiz_, scratch_ / "missing" / "x.doc"), Error);
  EXPECT_FALSE(fs::exists(scratch_ / "missing" / "x.doc"));
}

}  // namespace
}  // namespace zv
