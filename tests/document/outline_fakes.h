#pragma once
// Fakes for the outline: a fixed-width character table, a painter that records its calls, a view
// that records what the outline asks of its window, and an in-memory clipboard.

#include <string>
#include <vector>

#include "document/outline/outline_painter.h"
#include "document/outline/outline_view.h"

namespace zv_test {

// Every character 6 pixels wide (7 bold, 8 bold italic), a CR 0 wide, 13 high: LineHeight 14.
void UseFixedMetrics();

class RecordingPainter : public zv::OutlinePainter {
 public:
  struct Call {
    std::string op;  // "fill", "frame", "line", "chars", "label", "glyph", "clip", "unclip"
    zv::TRect rect;  // for lines: x1, y1, x2, y2; for texts and glyphs: x, y in Left, Top
    std::string text;
    int style = 0;  // chars: CharStyle; label: size; glyph: image
    std::uint32_t color = 0;
    int align = 0;
  };
  std::vector<Call> calls;

  void FillRect(const zv::TRect& r, std::uint32_t color) override { calls.push_back({"fill", r, "", 0, color}); }
  void FrameRect(const zv::TRect& r, std::uint32_t color) override { calls.push_back({"frame", r, "", 0, color}); }
  void Line(int x1, int y1, int x2, int y2, std::uint32_t color) override {
    calls.push_back({"line", {x1, y1, x2, y2}, "", 0, color});
  }
  void DrawChars(int x, int y, const std::string& text, zv::CharStyle style, std::uint32_t color) override {
    calls.push_back({"chars", {x, y, 0, 0}, text, static_cast<int>(style), color});
  }
  void DrawLabel(int x, int y, const std::string& text, const zv::TLabelFont& font, std::uint32_t color,
                 zv::LabelAlign align) override {
    calls.push_back({"label", {x, y, 0, 0}, text, font.Size, color, align});
  }
  void DrawGlyph(int image, int x, int y) override { calls.push_back({"glyph", {x, y, 0, 0}, "", image, 0}); }
  void SetClip(const zv::TRect& r) override { calls.push_back({"clip", r, "", 0, 0}); }
  void ResetClip() override { calls.push_back({"unclip", {}, "", 0, 0}); }

  std::vector<Call> Of(const std::string& op) const;
  // The first call of the op whose text is `text`; nullptr when none.
  const Call* Text(const std::string& op, const std::string& text) const;
};

class FakeView : public zv::OutlineView {
 public:
  int width = 800;
  int height = 400;
  int scroll = 0;
  int range = 0;
  int window = 0;
  int redraws = 0;
  std::vector<zv::TRect> redraw_rects;
  int caret_x = -1;
  int caret_y = -1;
  bool caret_shown = false;
  zv::SurfaceCursor cursor = zv::SurfaceCursor::Arrow;
  std::vector<std::string> popups;

  int SurfaceWidth() const override { return width; }
  int SurfaceHeight() const override { return height; }
  int ScrollPos() const override { return scroll; }
  void SetScrollPos(int pos) override { scroll = std::max(0, pos); }
  void SetScrollRange(int r, int w) override {
    range = r;
    window = w;
  }
  void Redraw() override { ++redraws; }
  void RedrawRect(const zv::TRect& rect) override { redraw_rects.push_back(rect); }
  void SetCursor(zv::SurfaceCursor c) override { cursor = c; }
  bool FocusSurface() override { return true; }
  void CreateCaret(int) override {}
  void MoveCaret(int x, int y) override {
    caret_x = x;
    caret_y = y;
  }
  void ShowCaret() override { caret_shown = true; }
  void HideCaret() override { caret_shown = false; }
  void ShowInsertMode(bool) override {}
  void ShowPointsPopup(int x, int y, zv::TQuestion*, zv::TAnswer*) override {
    popups.push_back("points " + std::to_string(x) + "," + std::to_string(y));
  }
  void ShowQuestionTypeMenu(int x, int y, int id) override {
    popups.push_back("type " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void ShowEditMenu(int, int) override { popups.push_back("edit"); }
  void ShowQuestionMenu(int, int) override { popups.push_back("question"); }
};

class FakeClipboard : public zv::OutlineClipboard {
 public:
  FakeClipboard() { zv::SetOutlineClipboard(this); }
  ~FakeClipboard() override { zv::SetOutlineClipboard(nullptr); }
  std::string text;
  std::string Text() const override { return text; }
  bool HasText() const override { return !text.empty(); }
  void SetText(const std::string& t) override { text = t; }
};

}  // namespace zv_test
