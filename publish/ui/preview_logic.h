#pragma once
// The rules of the preview windows that need no window: the "action" notices, the preview window's
// first size, and the name a result file is saved under.

#include <QSize>
#include <QString>

namespace zv {

struct PreviewAction {
  bool close = false;  // the preview window closes instead of showing the notice
  QString notice;      // "Action: ...\r\nParameter: ...\r\n\r\nNot available in preview/design mode."
};

// The FSCommand "action" arguments: the kind's character, a separator, then the parameter. In the
// design preview every kind only shows its notice, and kind 1 reads "Go to URL".
PreviewAction InterpretAction(const QString& args, bool design_preview);

// The client size the preview window opens at: the movie plus the title bar when it fits beside
// the scroll bars on the screen, otherwise half the screen.
QSize PreviewClientSize(QSize screen, int movie_width, int movie_height, int title_height, int vbar_width,
                        int hbar_height);

// The chosen name, with ".qresult" added unless its extension already is that (in any case).
QString ResultFileName(const QString& chosen);

}  // namespace zv
