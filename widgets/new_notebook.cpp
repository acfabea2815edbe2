#include "widgets/new_notebook.h"

namespace zv {

TNewNotebookPage::TNewNotebookPage(TNewNotebook* notebook) : QWidget(notebook) {
  if (notebook) notebook->addWidget(this);
}

TNewNotebook* TNewNotebookPage::Notebook() const {
  // The stack puts its pages into an inner layout of its own widget.
  return qobject_cast<TNewNotebook*>(parentWidget());
}

int TNewNotebookPage::PageIndex() const {
  TNewNotebook* notebook = Notebook();
  return notebook ? notebook->indexOf(const_cast<TNewNotebookPage*>(this)) : -1;
}

void TNewNotebookPage::SetPageIndex(int index) {
  TNewNotebook* notebook = Notebook();
  if (!notebook) return;
  index = std::clamp(index, 0, notebook->count() - 1);
  if (index == PageIndex()) return;
  const bool active = notebook->currentWidget() == this;
  notebook->removeWidget(this);
  notebook->insertWidget(index, this);
  if (active) notebook->setCurrentWidget(this);
}

// Showing a page that is not the active one makes it the active page instead of laying it over it.
void TNewNotebookPage::setVisible(bool visible) {
  TNewNotebook* notebook = Notebook();
  if (visible && notebook && notebook->currentWidget() != this && notebook->indexOf(this) >= 0) {
    notebook->SetActivePage(this);
    return;
  }
  QWidget::setVisible(visible);
}

TNewNotebook::TNewNotebook(QWidget* parent) : QStackedWidget(parent) { resize(150, 150); }

TNewNotebookPage* TNewNotebook::GetPage(int index) const { return qobject_cast<TNewNotebookPage*>(widget(index)); }

TNewNotebookPage* TNewNotebook::ActivePage() const { return qobject_cast<TNewNotebookPage*>(currentWidget()); }

void TNewNotebook::SetActivePage(TNewNotebookPage* page) {
  if (!page || indexOf(page) < 0 || currentWidget() == page) return;
  // The stack moves the focus from the old page into the new one and hides the old page.
  setCurrentWidget(page);
}

}  // namespace zv
