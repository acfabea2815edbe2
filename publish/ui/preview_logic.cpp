/*
 * Window-free rules shared by the preview windows. InterpretAction turns an FSCommand "action"
 * argument into either a close request or a notice text. PreviewClientSize picks the preview
 * window's opening size. ResultFileName makes sure a saved result ends in ".qresult".
 */
#include "publish/ui/preview_logic.h"

#include <QFileInfo>

#include "platform/strings.h"

namespace zv {

PreviewAction InterpretAction(const QString& args, bool design_preview) {
  const QChar kind = args.isEmpty() ? QChar() : args.at(0);
  // Skips the kind character and its separator; when args has fewer than three characters, the
  // parameter is empty.
  const QString parameter = args.mid(2);
  // Any kind other than '0', '1' or '2', and an empty args, counts as Close.
  Msg name = Msg::PreviewActionClose;
  if (kind == u'0') {
    name = Msg::PreviewActionLoadSwf;
  } else if (kind == u'1') {
    name = design_preview ? Msg::DesignActionGoToUrl : Msg::PreviewActionGoToUrl;
  } else if (kind == u'2') {
    name = Msg::PreviewActionRunExe;
  }
  PreviewAction action;
  action.close = !design_preview && name == Msg::PreviewActionClose;
  if (!action.close) {
    const std::string p = parameter.toStdString();
    action.notice = QString::fromStdString(TextF(Msg::PreviewActionNotice, {Text(name), p}));
  }
  return action;
}

QSize PreviewClientSize(QSize screen, int movie_width, int movie_height, int title_height, int vbar_width,
                        int hbar_height) {
  // With a 1024x768 screen, an 800x600 movie, a 30-pixel title and 17-pixel bars, 1007 >= 800 and
  // 751 >= 630 hold, so the window opens at 800x630.
  if (screen.width() - vbar_width >= movie_width && screen.height() - hbar_height >= movie_height + title_height) {
    return {movie_width, movie_height + title_height};
  }
  return {screen.width() / 2, screen.height() / 2};
}

QString ResultFileName(const QString& chosen) {
  if (QFileInfo(chosen).suffix().compare(QLatin1String("qresult"), Qt::CaseInsensitive) == 0) return chosen;
  return chosen + QStringLiteral(".qresult");
}

}  // namespace zv
