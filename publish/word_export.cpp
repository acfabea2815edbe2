/*
 * Builds the quiz's printable document as an RtfDocument and writes its RTF text. Builder gathers
 * the header table, the question table and a grey footer, and it reads the quiz through its
 * settings, questions and media files. SelectWordQuestions and the per-question answer draw share
 * the one generator passed in, so a given seed gives the same sheet. Pictures are loaded from disk
 * as the cells are filled: a JPEG file keeps its bytes, and any other picture is re-encoded.
 * DrawHotspot paints the click area onto a copy of the picture before it is encoded.
 */
#include "publish/word_export.h"

#include <algorithm>
#include <cstdio>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/text_codec.h"
#include "publish/picture_io.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionText = "2.00";
constexpr const char* kMakerAddress = "https://www.korvane.com/";

// Every text in the document goes through here; sizes are passed in points, 8 for most cells, 9
// for question text and 14 for the title.
RtfRun TextRun(std::string text, int size, int color, bool bold) {
  RtfRun r;
  r.Text = std::move(text);
  r.Size = size;
  r.Color = color;
  r.Bold = bold;
  return r;
}

RtfParagraph Para(std::vector<RtfRun> runs, int align = kRtfLeft) { return {align, std::move(runs)}; }
RtfParagraph Para(RtfRun run, int align = kRtfLeft) { return {align, {std::move(run)}}; }

// A picture file as a JPEG for the document: a JPEG file is taken as it is, anything else encoded.
std::shared_ptr<RtfPicture> PictureOf(const Bitmap32& bitmap, const std::string* jpeg_file) {
  auto p = std::make_shared<RtfPicture>();
  p->Width = bitmap.width;
  p->Height = bitmap.height;
  if (jpeg_file) {
    p->Jpeg = ReadFileBytes(*jpeg_file);
  } else {
    const auto bytes = EncodeJpeg(bitmap, 100);
    p->Jpeg.assign(bytes.begin(), bytes.end());
  }
  return p;
}

// The file is both decoded, for its size, and read whole to test its first two bytes; when they
// are the shown pair, the file's own bytes go in unchanged.
std::shared_ptr<RtfPicture> LoadPicture(const fs::path& file) {
  const Bitmap32 bitmap = LoadPictureArgb(file.string());
  const std::string head = ReadFileBytes(file).substr(0, 2);
  const std::string name = file.string();
  return PictureOf(bitmap, head == "\xFF\xD8" ? &name : nullptr);
}

RtfRun PictureRun(std::shared_ptr<RtfPicture> picture) {
  RtfRun r;
  r.Picture = std::move(picture);
  return r;
}

// A question counts as having a picture only when its media type is Picture and it actually has
// media.
bool HasPicture(const TQuestion& q) { return q.MediaType == TMediaType::Picture && q.HasMedia(); }

std::string Plain(const std::string& cp1252) { return AnsiToUtf8(cp1252); }

// Pads to at least two digits, so 5 becomes "05"; a value of 100 or more keeps all its digits.
std::string TwoDigits(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.2d", v);
  return b;
}

// Holds the quiz, the shared generator and the audience; teacher_ is fixed at construction and
// decides marks, points and which questions are drawn.
class Builder {
 public:
  Builder(const TQuiz& quiz, std::mt19937& rng)
      : quiz_(quiz), rng_(rng), teacher_(quiz.Settings.DocAudience == TDocAudience::Teacher) {}

  // The empty paragraph keeps the header and question tables apart; the footer is two empty grey
  // lines, the version line and a link run.
  RtfDocument Build() {
    RtfDocument doc;
    doc.Body.push_back(HeaderTable());
    doc.Body.push_back(RtfParagraph{});
    doc.Body.push_back(QuestionTable(SelectWordQuestions(quiz_, teacher_, rng_)));
    const auto grey = [](std::string t) { return TextRun(std::move(t), 8, kRtfDarkGrey, false); };
    doc.Body.push_back(Para(grey(""), kRtfCenter));
    doc.Body.push_back(Para(grey(""), kRtfCenter));
    doc.Body.push_back(Para(grey(TextF(Msg::WordBuiltWith, {kVersionText})), kRtfCenter));
    RtfRun link = grey("");
    link.Link = kMakerAddress;
    doc.Body.push_back(Para(link, kRtfCenter));
    return doc;
  }

 private:
  // The table has a second column, split 60/40 with the text, only when the intro image file
  // exists; without it, the single column takes the whole width.
  std::shared_ptr<RtfTable> HeaderTable() {
    const fs::path image = quiz_.GetIntroImageFileName();
    const bool with_image = RegularFileExists(image);
    auto t = std::make_shared<RtfTable>(1, with_image ? 2 : 1);
    if (with_image) t->Columns = {{false, 60}, {false, 40}};
    auto& blocks = t->Cell(0, 0).Blocks;
    blocks.push_back(Para(TextRun(StripFormatTags(quiz_.Settings.Title), 14, kRtfBlack, true)));
    blocks.push_back(Para(TextRun(StripFormatTags(quiz_.Settings.IntroductionText), 8, kRtfBlack, false)));
    blocks.push_back(RtfParagraph{});
    blocks.push_back(RtfParagraph{});
    const auto small = [](std::string t) { return Para(TextRun(std::move(t), 8, kRtfBlack, false)); };
    if (quiz_.Settings.TimeLimited) {
      blocks.push_back(small(
          TextF(Msg::WordTime, {TwoDigits(quiz_.Settings.TimeHours) + ":" + TwoDigits(quiz_.Settings.TimeMinutes) +
                                ":" + TwoDigits(quiz_.Settings.TimeSeconds)})));
    }
    if (teacher_) {
      const int total = quiz_.GetTotalPoints();
      blocks.push_back(small(TextF(Msg::WordTotalPoints, {std::to_string(total)})));
      if (quiz_.Settings.ResultType == TResultType::PassingScore) {
        // The passing points use integer division, so 60% of 37 points gives 2220 / 100 = 22.
        blocks.push_back(
            small(TextF(Msg::WordPassingScore, {std::to_string(quiz_.Settings.PassingScore),
                                                std::to_string(total * quiz_.Settings.PassingScore / 100)})));
      }
    }
    if (with_image) t->Cell(0, 1).Blocks.push_back(Para(PictureRun(LoadPicture(image)), kRtfRight));
    return t;
  }

  // Columns are chosen first and the rows are then filled in that same order, with col counting
  // up, so a cell always lands under its own heading.
  std::shared_ptr<RtfTable> QuestionTable(const std::vector<const TQuestion*>& questions) {
    // Click-map pictures are drawn inside the question cell, so they never call for the Image
    // column.
    const bool image = std::any_of(questions.begin(), questions.end(),
                                   [](const TQuestion* q) { return q->Type != kClickMap && HasPicture(*q); });
    const bool help = !teacher_ && quiz_.Settings.DocHelpColumn;
    std::vector<std::pair<std::string, int>> columns = {{"No", 6}, {"Questions", 0}};
    if (image) columns.push_back({"Image", 30});
    if (teacher_) columns.push_back({"Points", 10});
    if (help) columns.push_back({"Help", 15});
    // The other widths are summed while Questions still counts as 0, and Questions takes the rest:
    // No 6, Image 30 and Points 10 leave it 54.
    int others = 0;
    for (const auto& c : columns) others += c.second;
    columns[1].second = 100 - others;

    auto t = std::make_shared<RtfTable>(static_cast<int>(questions.size()) + 1, static_cast<int>(columns.size()));
    t->OuterBorder = kRtfSingle;
    t->InnerBorder = kRtfDotted;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      t->Columns[c] = {false, columns[c].second};
      const bool centred = columns[c].first == "Image" || columns[c].first == "Help";
      t->Cell(0, static_cast<int>(c)).Shading = kRtfBlack;
      t->Cell(0, static_cast<int>(c))
          .Blocks.push_back(Para(TextRun(columns[c].first, 8, kRtfWhite, true), centred ? kRtfCenter : kRtfLeft));
    }
    for (std::size_t i = 0; i < questions.size(); ++i) {
      const TQuestion& q = *questions[i];
      const int row = static_cast<int>(i) + 1;
      int col = 0;
      RtfCell& number = t->Cell(row, col++);
      number.Shading = kRtfLightGrey;
      number.Blocks.push_back(Para(TextRun(std::to_string(i + 1), 8, kRtfBlack, false)));
      QuestionCell(q, t->Cell(row, col++).Blocks);
      // A row without a picture still gets an empty paragraph, so that every cell holds a block.
      if (image) {
        auto& blocks = t->Cell(row, col++).Blocks;
        if (q.Type != kClickMap && HasPicture(q)) {
          blocks.push_back(Para(PictureRun(LoadPicture(q.GetMediaFileName()))));
        } else {
          blocks.push_back(RtfParagraph{});
        }
      }
      if (teacher_) {
        // With ByAnswer scoring the points sit on each answer line instead, so the question row
        // shows "-".
        const std::string points = q.ScoreMode == TScoreMode::ByAnswer ? "-" : std::to_string(q.Points) + " pts";
        t->Cell(row, col++).Blocks.push_back(Para(TextRun(points, 8, kRtfBlack, false)));
      }
      if (help) t->Cell(row, col++).Blocks.push_back(Para(TextRun(q.GetTypeCaption(), 8, kRtfDarkGrey, false)));
    }
    return t;
  }

  // Fills one question cell: an optional scenario line, the bold question text, then, depending on
  // the type, a picture, a blank line to write on or an answer table.
  void QuestionCell(const TQuestion& q, std::vector<RtfBlock>& blocks) {
    if (q.ScenarioIncluded) {
      blocks.push_back(Para({TextRun(Text(Msg::WordScenario), 9, kRtfBlack, true),
                             TextRun(Plain(q.GetScenarioText()), 9, kRtfBlack, false)}));
    }
    blocks.push_back(Para(TextRun(Plain(q.GetQuestionText()), 9, kRtfBlack, true)));
    if (q.Type == kClickMap) {
      if (!HasPicture(q)) return;
      if (!teacher_) {
        blocks.push_back(Para(PictureRun(LoadPicture(q.GetMediaFileName()))));
      } else if (q.ClickArea && q.ClickArea->Right > q.ClickArea->Left && q.ClickArea->Bottom > q.ClickArea->Top) {
        Bitmap32 picture = LoadPictureArgb(q.GetMediaFileName().string());
        DrawHotspot(picture, *q.ClickArea);
        blocks.push_back(Para(PictureRun(PictureOf(picture, nullptr))));
      }
      return;
    }
    if (q.Type == kMatch) return;
    // Students get an empty line and 35 underscores to write on, while the teacher falls through
    // to the answer table.
    if (q.Type == kFillInBlank && !teacher_) {
      blocks.push_back(RtfParagraph{});
      blocks.push_back(Para(TextRun(std::string(35, '_'), 9, kRtfBlack, false)));
      return;
    }
    std::vector<const TAnswer*> answers;
    std::vector<const TAnswer*> all;
    for (const auto& a : q.Answers) all.push_back(a.get());
    // Keep 0 takes every answer; only the student's sheet shuffles, and only when the question
    // asks for it.
    DrawCategoryQuestions(all, answers, 0, !teacher_ && q.Shuffle, rng_);
    // Only TAnswerEx answers get a line, because the rows below need their text and points; if
    // none are left, no table is added.
    answers.erase(std::remove_if(answers.begin(), answers.end(),
                                 [](const TAnswer* a) { return dynamic_cast<const TAnswerEx*>(a) == nullptr; }),
                  answers.end());
    if (answers.empty()) return;
    auto t = std::make_shared<RtfTable>(static_cast<int>(answers.size()), 3);
    t->Columns = {{true, 20}, {false, 80}, {false, 20}};
    for (std::size_t j = 0; j < answers.size(); ++j) {
      const auto& a = *static_cast<const TAnswerEx*>(answers[j]);
      // Letters wrap after z, so the 27th answer (j = 26) is marked "a." again.
      std::string mark = std::string(1, static_cast<char>('a' + j % 26)) + ".";
      int color = kRtfBlack;
      if (const auto* c = dynamic_cast<const TAnswerChoice*>(&a)) {
        const bool radio = dynamic_cast<const TAnswerRadioButton*>(&a) != nullptr;
        // Choice answers swap the letter for a box, "(x)" for radio buttons and "[x]" otherwise,
        // ticked and coloured green only when the teacher's copy shows a correct answer.
        const bool shown = teacher_ && c->Correct;
        // Non-breaking spaces: the blank mark is one word, so the narrow mark column never wraps it.
        mark = radio ? (shown ? "(x)" : "(\xC2\xA0\xC2\xA0)") : (shown ? "[x]" : "[\xC2\xA0\xC2\xA0]");
        if (shown) color = kRtfGreen;
      }
      const std::string points = teacher_ && q.ScoreMode == TScoreMode::ByAnswer ? std::to_string(a.Points) + " pts" : " ";
      FillWordTableRow(*t, static_cast<int>(j), mark, a.GetText(), color, points);
    }
    blocks.push_back(t);
  }

  static void FillWordTableRow(RtfTable& t, int row, const std::string& mark, const std::string& text, int color,
                               const std::string& points) {
    t.Cell(row, 0).Blocks.push_back(Para(TextRun(mark, 8, color, false)));
    t.Cell(row, 1).Blocks.push_back(Para(TextRun(text, 8, color, false)));
    t.Cell(row, 2).Blocks.push_back(Para(TextRun(points, 8, color, false), kRtfRight));
  }

  const TQuiz& quiz_;
  std::mt19937& rng_;
  const bool teacher_;
};

}  // namespace

// The teacher's copy takes every question in document order; a student's sheet draws from each
// category separately. For example, IncludeCount 3 out of 10 gives the first 3, or 3 at random
// when Randomize is set.
std::vector<const TQuestion*> SelectWordQuestions(const TQuiz& quiz, bool teacher, std::mt19937& rng) {
  std::vector<const TQuestion*> out;
  for (const auto& category : quiz.Categories) {
    std::vector<const TQuestion*> items;
    for (const auto& q : category->Questions) items.push_back(q.get());
    if (teacher) {
      DrawCategoryQuestions(items, out, 0, false, rng);
    } else {
      // A count of 0 or less becomes 0, which DrawCategoryQuestions treats as "all".
      DrawCategoryQuestions(items, out, category->IncludeAll ? 0 : std::max(category->IncludeCount, 0),
                            category->Randomize, rng);
    }
  }
  return out;
}

void DrawHotspot(Bitmap32& p, const TClickArea& area) {
  const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height; };
  // Rounded blend towards (0, 127, 0) by 50/255.
  const auto blend = [](std::uint32_t c, int shift, int target) {
    const int v = static_cast<int>((c >> shift) & 0xFF);
    // For red 255 towards 0: (-12750 - 127) / 255 truncates to -50, giving 205. For green 0
    // towards 127: (6350 + 127) / 255 gives 25. Alpha is kept.
    return static_cast<std::uint32_t>(v + ((target - v) * 50 + (target >= v ? 127 : -127)) / 255) << shift;
  };
  // The tint skips the outermost ring of pixels, which the frame below paints over; pixels outside
  // the bitmap are skipped.
  for (int y = area.Top + 1; y < area.Bottom - 1; ++y) {
    for (int x = area.Left + 1; x < area.Right - 1; ++x) {
      if (!inside(x, y)) continue;
      std::uint32_t& c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      c = (c & 0xFF000000u) | blend(c, 16, 0) | blend(c, 8, 127) | blend(c, 0, 0);
    }
  }
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      const bool edge = y == area.Top || y == area.Bottom - 1 || x == area.Left || x == area.Right - 1;
      if (edge && inside(x, y)) p.pixels[static_cast<std::size_t>(y) * p.width + x] = 0xFFFFFFFFu;
    }
  }
}

RtfDocument BuildWordDocument(const TQuiz& quiz, std::mt19937& rng) { return Builder(quiz, rng).Build(); }

void ExportToWord(const TQuiz& quiz, const fs::path& file) {
  try {
    // Each export is seeded afresh, so two student sheets usually differ.
    std::mt19937 rng(std::random_device{}());
    WriteFileAtomic(file, BuildWordDocument(quiz, rng).ToRtf());
  } catch (const std::exception& e) {
    throw Error(Msg::DocumentNotWritten, e);
  }
}

}  // namespace zv
