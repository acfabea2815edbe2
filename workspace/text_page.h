#pragma once
// The Text page: its toolbar with the Add menu and the hyperlink address box, the outline, the
// property panels, the Syntax Check list and the status bar; and the Edit menu and the question
// type menu, whose commands work on the outline of the open quiz.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/model/question.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace zv {

class MainFormDialogs;
class Registry;
class TPropertyPanels;
class TQuiz;
enum class TEditCommand : std::uint8_t;
class TQuizFrameWidget;
class TSyntaxList;

// Whether the hyperlink box's "Test" opens an address: http, https, ftp and mailto only.
bool IsWebAddress(const std::string& address);

class TTextPage : public QWidget {
  Q_OBJECT

 public:
  TTextPage(Registry& registry, MainFormDialogs& dialogs, QWidget* parent = nullptr);
  ~TTextPage() override;

  // The quiz the page works on (null: none); the outline widget is made for it here.
  void SetQuiz(TQuiz* quiz);
  TQuiz* Quiz() const { return quiz_; }
  TQuizFrameWidget* Outline() const { return outline_.get(); }

  // Enabling of Remove, Up, Down, Expand all, Collapse all; then the format buttons.
  void UpdateEditButtons();
  // Visibility and pressed state of the style buttons and the hyperlink address box.
  void UpdateFormatButtons();
  // Enabling and ticks of the Edit menu for the control that has the focus.
  void UpdateEditMenu();
  // Between openings of the Edit menu its commands stay enabled, so their shortcuts always arrive.
  void EnableEditShortcuts();
  void ShowPropertyPanel();
  // Forgets what the property panels showed.
  void ResetPanels();

  // The Syntax Check list: opened (its remembered height) or closed (no height).
  void ShowSyntaxLog(bool show);
  bool SyntaxLogShown() const { return log_shown_; }
  TSyntaxList* SyntaxList() const { return syntax_; }

  // Runs an Add menu entry: -1 a category, -2 an answer, else a question of that type.
  void AddItem(int what);
  // The question type menu's choice for the question with this id (asks first).
  void ConvertQuestion(int question_id, int new_type);
  // The spelling check of the whole quiz (the toolbar's "Spelling").
  void CheckSpelling();
  // The question type menu's entries for a question: enabled, ticked.
  void PrepareTypeMenu(const TQuestion& question);

  QMenu* EditMenu() const { return edit_menu_; }
  QMenu* AddMenu() const { return add_menu_; }

  // Toolbar.
  QToolBar* Toolbar = nullptr;
  QToolButton* btAdd = nullptr;
  QAction* btRemove = nullptr;
  QAction* btDown = nullptr;
  QAction* btUp = nullptr;
  QAction* btExpandAll = nullptr;
  QAction* btCollapseAll = nullptr;
  // Checks the spelling of the whole quiz.
  QAction* btSpell = nullptr;
  // Text-to-Speech for the whole quiz: "Apply To All", "Remove Audio".
  QToolButton* btTTS = nullptr;
  QAction* itTTSApplyToAll = nullptr;
  QAction* itTTSRemoveAudio = nullptr;
  QAction* btBold = nullptr;
  QAction* btItalic = nullptr;
  QAction* btUnderline = nullptr;
  QAction* btHyperlink = nullptr;
  QAction* FormatSeparator = nullptr;
  QWidget* pLink = nullptr;
  QLineEdit* edURL = nullptr;
  QToolButton* btTestURL = nullptr;
  QToolButton* btURLWindowSettings = nullptr;
  // Add menu entries in menu order (see kAddMenu).
  std::array<QAction*, 11> AddActions{};
  std::array<QAction*, kQuestionTypeCount> TypeActions{};
  // Edit menu.
  QAction* itUndo = nullptr;
  QAction* itRedo = nullptr;
  QAction* itCut = nullptr;
  QAction* itCopy = nullptr;
  QAction* itPaste = nullptr;
  QAction* itDelete = nullptr;
  QAction* itDuplicate = nullptr;
  QAction* itSelectAll = nullptr;
  QAction* itCheckUpdate = nullptr;
  QAction* itSpellOptions = nullptr;
  QAction* itCapitalize = nullptr;
  // The Text-to-Speech submenu: "Convert Answers", the voices, "More Voices...".
  QMenu* itTTS = nullptr;
  QAction* itConvertAnswers = nullptr;
  QAction* itAppearance = nullptr;
  // Status bar.
  QToolButton* btLiveSyntaxCheck = nullptr;
  QLabel* pInsertMode = nullptr;
  // Why a typed letter was not inserted; empty otherwise.
  QLabel* pStatusHint = nullptr;
  // The property panels' place below the outline.
  QWidget* PanelArea = nullptr;
  TPropertyPanels* Panels = nullptr;

 signals:
  // The list asks for a new check (its buttons and popup).
  void CheckSyntaxRequested();
  void SyntaxLineActivated(int category, int question, int answer);

 private:
  void BuildToolbar();
  void BuildMenus();
  // Runs a command of the page; a zv::Error it raises is shown in the message box.
  void Guarded(const std::function<void()>& command);
  void RunCommand(TEditCommand command);
  void RunEditItem(QAction* item);
  void StyleClicked(int bit);
  // "Browser window": how the hyperlink at the caret opens in the player.
  void EditLinkWindow();
  // Runs a speech command over the whole quiz; the quiz is modified when it changed a sound.
  void RunSpeechCommand(void (*command)(TQuiz&, const std::function<void()>&));
  bool OutlineFocused() const;

  Registry& registry_;
  MainFormDialogs& dialogs_;
  TQuiz* quiz_ = nullptr;
  std::unique_ptr<TQuizFrameWidget> outline_;
  QWidget* outline_area_ = nullptr;
  QVBoxLayout* outline_layout_ = nullptr;
  TSyntaxList* syntax_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  QMenu* add_menu_ = nullptr;
  QMenu* type_menu_ = nullptr;
  int type_menu_question_ = -1;
  bool log_shown_ = false;
  bool updating_ = false;
};

}  // namespace zv
