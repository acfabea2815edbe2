/*
 * Fills the character table the outline tests measure with, and filters a RecordingPainter's
 * recorded calls by op, or finds the first call with a given op and text.
 */
#include "outline_fakes.h"

#include "document/outline/char_metrics.h"

namespace zv_test {

void UseFixedMetrics() {
  zv::BuildCharMetrics([](unsigned char code, zv::CharStyle style) {
    if (code == '\r') return zv::CharSize{0, 13};
    int w = 6;
    if (style == zv::CharStyle::kBold || style == zv::CharStyle::kBoldUnderline) w = 7;
    if (style == zv::CharStyle::kBoldItalic || style == zv::CharStyle::kBoldItalicUnderline) w = 8;
    return zv::CharSize{w, 13};
  });
}

// Copies the matching calls in the order they were recorded; the result is empty when none match.
std::vector<RecordingPainter::Call> RecordingPainter::Of(const std::string& op) const {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

const RecordingPainter::Call* RecordingPainter::Text(const std::string& op, const std::string& text) const {
  for (const Call& c : calls) {
    // The pointer points into calls, so a later push_back on calls can leave it dangling.
    if (c.op == op && c.text == text) return &c;
  }
  return nullptr;
}

}  // namespace zv_test
