#pragma once
// The outline surface's behaviour apart from its window: which keys run which outline command,
// where mouse presses go, wheel steps, the popup menus' states and the painting order. The window
// side forwards its events here with surface coordinates.

namespace zv {

class OutlinePainter;
class TQEdit;
class TQuiz;

struct TEditMenuState {
  bool Undo = false, Redo = false, Cut = false, Copy = false, Paste = false, Delete = false, SelectAll = false;
};

struct TQuestionMenuState {
  bool Expand = false, Collapse = false, CollapseOthers = false, ScenarioChecked = false;
};

enum class EditMenuItem { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };
enum class QuestionMenuItem { Expand, Collapse, CollapseOthers, Scenario };

class TQuizFrame {
 public:
  explicit TQuizFrame(TQuiz& quiz) : quiz_(quiz) {}

  // 1 while a left-button drag that started inside the focused editor is under way.
  int Tag = 0;

  // key is set to 0 when consumed; shift holds ShiftBits.
  void KeyDown(int& key, int shift);
  void KeyPress(char key, int shift);
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);
  // One wheel step per call: positive up.
  void Wheel(int notches);
  void Paint(OutlinePainter& painter) const;
  // Surface focus gained or lost.
  void Activate();
  void Deactivate();

  TEditMenuState EditMenuState() const;
  TQuestionMenuState QuestionMenuState() const;
  void RunEditMenu(EditMenuItem item);
  void RunQuestionMenu(QuestionMenuItem item);
  // Collapses every question except the current one; its category stays expanded.
  void CollapseOtherQuestions();

 private:
  // Ctrl+A where no answer can be added: the status line says why.
  void TellWhyNoAnswer(const TQEdit& e);
  // The focused text and the scroll position, taken before a key so that the repaint after it
  // covers what the key changed.
  struct TextPlace {
    const TQEdit* edit = nullptr;
    int scroll = 0;
    int height = 0;
  };
  TextPlace PlaceOf(const TQEdit* edit) const;
  void RepaintText(const TextPlace& before);

  TQuiz& quiz_;
};

}  // namespace zv
