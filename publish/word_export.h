#pragma once
// The quiz printed as a document: a header with title, introduction, time and points, a table with
// a row per question (text, answers with marks, picture, points or help), and a footer. The
// teacher's copy lists every question with the correct answers marked; the student's sheet draws
// each category's questions and leaves the marks blank.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap_jpeg.h"
#include "publish/rtf_document.h"

namespace zv {

class TQuiz;
class TQuestion;
struct TClickArea;

// Appends all items, shuffles them when asked, and keeps the first `keep` (all when `keep` is 0
// or not below their number).
template <typename T>
void DrawCategoryQuestions(const std::vector<T>& items, std::vector<T>& target, int keep, bool shuffle,
                           std::mt19937& rng) {
  std::vector<T> drawn = items;
  if (shuffle) std::shuffle(drawn.begin(), drawn.end(), rng);
  if (keep > 0 && static_cast<std::size_t>(keep) < drawn.size()) drawn.resize(static_cast<std::size_t>(keep));
  target.insert(target.end(), drawn.begin(), drawn.end());
}

// The questions to print, category by category.
std::vector<const TQuestion*> SelectWordQuestions(const TQuiz& quiz, bool teacher, std::mt19937& rng);

// The click area shown on its picture: the area less one pixel each side tinted green at alpha
// 50/255, framed by a one-pixel white line on the area's edge.
void DrawHotspot(Bitmap32& picture, const TClickArea& area);

// The document of the quiz's audience and help-column settings.
RtfDocument BuildWordDocument(const TQuiz& quiz, std::mt19937& rng);

// Writes the document to `file` (atomically). On failure nothing is written and zv::Error
// (Msg::DocumentNotWritten) names the cause.
void ExportToWord(const TQuiz& quiz, const std::filesystem::path& file);

}  // namespace zv
