// Typing into the outline of a large quiz: one keystroke in the last question's text (a character,
// then a backspace) plus the repaint of the visible surface, at 2,000 and 20,000 questions. The
// anchor is the same keystroke and repaint in a quiz of one screenful (50 questions): what no
// outline can avoid. Prints each time against the anchor and against its goal (16 ms at 2,000
// questions, 50 ms at 20,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_editor.h"
#include "document/outline/quiz_frame.h"
#include "document/outline_fakes.h"
#include "document/recording_host.h"
#include "document/sample_quiz.h"

namespace {

// Paints nothing: the bench measures the outline's own work, not a canvas.
class NullPainter : public zv::OutlinePainter {
 public:
  long calls = 0;
  void FillRect(const zv::TRect&, std::uint32_t) override { ++calls; }
  void FrameRect(const zv::TRect&, std::uint32_t) override { ++calls; }
  void Line(int, int, int, int, std::uint32_t) override { ++calls; }
  void DrawChars(int, int, const std::string&, zv::CharStyle, std::uint32_t) override { ++calls; }
  void DrawLabel(int, int, const std::string&, const zv::TLabelFont&, std::uint32_t, zv::LabelAlign) override {
    ++calls;
  }
  void DrawGlyph(int, int, int) override { ++calls; }
  void SetClip(const zv::TRect&) override {}
  void ResetClip() override {}
};

struct Outline {
  explicit Outline(int questions) {
    zv_test::UseFixedMetrics();
    quiz = std::make_unique<zv::TQuiz>(&host);
    view.width = 1000;
    view.height = 700;
    zv::Outline(*quiz).View = &view;
    zv_test::BuildLargeQuiz(*quiz, questions);
    zv::Outline(*quiz).UpdateLayout();
    frame = std::make_unique<zv::TQuizFrame>(*quiz);
    zv::TQuestion& last = *quiz->Categories.back()->Questions.back();
    zv::Outline(*quiz).SetCurrentEdit(&zv::EditorOf(last.QuestionText));
    zv::EditorOf(last.QuestionText).ActivateAt(-1, -1);
    view.scroll = std::max(0, view.range - view.height);
  }
  void KeystrokeAndRepaint() {
    frame->KeyPress('x', 0);
    frame->Paint(painter);
    frame->KeyPress(static_cast<char>(zv::kKeyBack), 0);  // the text is as before again
    frame->Paint(painter);
  }
  zv_test::DocumentSandbox sandbox;
  zv_test::RecordingHost host;
  zv_test::FakeView view;
  NullPainter painter;
  std::unique_ptr<zv::TQuiz> quiz;
  std::unique_ptr<zv::TQuizFrame> frame;

  // The surface area the two keystrokes of KeystrokeAndRepaint ask the view to repaint, per
  // keystroke, in pixels: a whole-surface redraw counts the surface once, a rectangle its part
  // inside the surface.
  double RepaintedAreaPerKeystroke() {
    const auto area_of = [this](const std::function<void()>& key) {
      view.redraws = 0;
      view.redraw_rects.clear();
      key();
      if (view.redraws > 0) return static_cast<double>(view.width) * view.height;
      double area = 0;
      for (const zv::TRect& r : view.redraw_rects) {
        const int w = std::min(r.Right, view.width) - std::max(r.Left, 0);
        const int h = std::min(r.Bottom, view.height) - std::max(r.Top, 0);
        if (w > 0 && h > 0) area += static_cast<double>(w) * h;
      }
      return area;
    };
    const double typed = area_of([this] { frame->KeyPress('x', 0); });
    const double erased = area_of([this] { frame->KeyPress(static_cast<char>(zv::kKeyBack), 0); });
    return (typed + erased) / 2;
  }
};

Outline& Of(int questions) {
  static std::map<int, std::unique_ptr<Outline>> outlines;
  auto& o = outlines[questions];
  if (!o) o = std::make_unique<Outline>(questions);
  return *o;
}

// Each iteration is two keystrokes with their repaints; the time per keystroke is half of it.
void BM_KeystrokeAndRepaint(benchmark::State& state) {
  Outline& o = Of(static_cast<int>(state.range(0)));
  for (auto _ : state) o.KeystrokeAndRepaint();
  state.counters["painter_calls"] =
      benchmark::Counter(static_cast<double>(o.painter.calls) / 2, benchmark::Counter::kAvgIterations);
  state.counters["repainted_px"] = o.RepaintedAreaPerKeystroke();
}
BENCHMARK(BM_KeystrokeAndRepaint)->Arg(50)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      times[r.benchmark_name()] = r.GetAdjustedRealTime() / 2;
      if (auto it = r.counters.find("repainted_px"); it != r.counters.end()) areas[r.benchmark_name()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> areas;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double anchor = reporter.times["BM_KeystrokeAndRepaint/50"];
  const std::pair<int, double> goals[] = {{2000, 16.0}, {20000, 50.0}};
  std::printf("\nOne keystroke plus repaint (ms; anchor: the same in a 50-question quiz, %.3f ms)\n", anchor);
  for (const auto& [n, goal] : goals) {
    const double t = reporter.times["BM_KeystrokeAndRepaint/" + std::to_string(n)];
    if (t <= 0) continue;
    std::printf("  %6d questions: %8.3f ms  = %6.1fx the anchor, %5.2f of the %2.0f ms goal\n", n, t,
                anchor > 0 ? t / anchor : 0.0, t / goal, goal);
    std::printf("                  repaints %.0f px of the surface per keystroke\n",
                reporter.areas["BM_KeystrokeAndRepaint/" + std::to_string(n)]);
  }
  benchmark::Shutdown();
  return 0;
}
