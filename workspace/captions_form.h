#pragma once
// TCaptionsForm: the player's interface captions. A tree of the captions groups at the left and
// a grid of the chosen group's items (description, value) at the right. Values are written back
// into the quiz's captions when another group is chosen, on Apply (which also rebuilds the design
// preview) and on OK; Cancel drops only the edits since then. The captions can be restored from,
// or stored as, the default captions that new quizzes start with.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "widgets/msg_form.h"

class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class TQuiz;
class TToolBtn;

class TCaptionsForm : public QDialog {
  Q_OBJECT

 public:
  using AskFunction = std::function<int(TMsgForm::Kind kind, const QString& text1, const QString& text2)>;

  // Shows the dialog; true when values were edited after the last Apply, so the preview needs a
  // rebuild. `refresh` rebuilds the design preview (Apply).
  static bool Execute(TQuiz& quiz, const std::function<void()>& refresh, QWidget* parent = nullptr);
  // The caption of the node selected when the dialog last closed ("Quiz" at first).
  static QString& RememberedGroup();

  TCaptionsForm(TQuiz& quiz, std::function<void()> refresh, QWidget* parent = nullptr);

  // Writes the edited values of the current group into the captions.
  void WriteGridBack();
  // Shows the node selected in the tree: the root shows the note, a group its items.
  void ShowNode();
  void BuildTree();
  void Apply();
  void RestoreDefaults();
  void SetAsDefault();
  // The node caption to remember, empty without a selection.
  QString SelectedCaption() const;

  // The questions asked; by default the program's message box.
  AskFunction Ask;

  QTreeWidget* TreeView = nullptr;
  QSplitter* Splitter = nullptr;
  QLabel* lbInfo = nullptr;
  QTableWidget* StringGrid = nullptr;
  TToolBtn* btHelp = nullptr;
  QToolButton* btDefault = nullptr;
  QMenu* ppmDefault = nullptr;
  QPushButton* btApply = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitValueColumn();

  TQuiz& quiz_;
  std::function<void()> refresh_;
  std::vector<pugi::xml_node> groups_;  // in tree order after the root
  pugi::xml_node current_;              // the group shown in the grid
  QStringList shown_values_;            // the values as the grid was filled
  bool filling_ = false;
};

}  // namespace zv
