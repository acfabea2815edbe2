#pragma once
// TNewNotebook: a stack of pages without tabs of its own, one page visible at a time; a tab set
// or buttons elsewhere choose the page. Showing a page makes it the active one.

#include <QStackedWidget>

namespace zv {

class TNewNotebook;

class TNewNotebookPage : public QWidget {
  Q_OBJECT

 public:
  // Appends itself to `notebook` when one is given.
  explicit TNewNotebookPage(TNewNotebook* notebook = nullptr);

  TNewNotebook* Notebook() const;
  // Position in the notebook's list, -1 without a notebook.
  int PageIndex() const;
  // Moves the page in its notebook's list, clamped to the list.
  void SetPageIndex(int index);

  void setVisible(bool visible) override;
};

class TNewNotebook : public QStackedWidget {
  Q_OBJECT

 public:
  explicit TNewNotebook(QWidget* parent = nullptr);

  TNewNotebookPage* GetPage(int index) const;
  TNewNotebookPage* ActivePage() const;
  // Nothing happens for a page of another notebook or the page already active.
  void SetActivePage(TNewNotebookPage* page);
  int ActivePageIndex() const { return currentIndex(); }
  void SetActivePageIndex(int index) { SetActivePage(GetPage(index)); }
};

}  // namespace zv
