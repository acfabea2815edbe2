#include "publish/ui/preview_command.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <system_error>

#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "platform/user_folders.h"
#include "publish/build_context.h"
#include "publish/course_files.h"
#include "publish/export_data.h"
#include "publish/export_quiz.h"
#include "publish/player_movie.h"
#include "publish/ui/preview_logic.h"
#include "publish/ui/preview_player_form.h"
#include "publish/ui/preview_web_server.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "widgets/qt_text.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

void CopyInto(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw Error(Msg::CannotWriteFile, TextF(Msg::CannotWriteFile, {target.string()}));
}

fs::path PreviewFolder(const TQuiz& quiz) { return BuildFolder(quiz) / "preview"; }

fs::path PreviewMovie(const TQuiz& quiz) { return PreviewFolder(quiz) / (quiz.FileTitle + ".swf"); }

// The server of the last browser preview. It serves until the next preview lays out the folder anew
// or the program ends: the browser keeps loading from it while the author uses the page.
QPointer<PreviewWebServer>& BrowserPreviewServer() {
  static QPointer<PreviewWebServer> server;
  return server;
}

void EndBrowserPreviewServer() { delete BrowserPreviewServer().data(); }

// The server of the last exported page shown; apart from the preview's, so a preview does not end it.
QPointer<PreviewWebServer>& ExportedPageServer() {
  static QPointer<PreviewWebServer> server;
  return server;
}

}  // namespace

fs::path PreparePreviewFolder(const TQuiz& quiz) {
  EndBrowserPreviewServer();
  const fs::path folder = PreviewFolder(quiz);
  std::error_code ec;
  fs::remove_all(folder, ec);  // what an earlier preview left
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) throw Error(Msg::CannotWriteFile, TextF(Msg::CannotWriteFile, {folder.string()}));
  CopyInto(MainMovieFile(quiz), PreviewMovie(quiz));
  CopyInto(DataMovieFile(quiz), folder / "data.swf");
  // The media the movie loads by name, gathered as the export gathers them but into a list of its
  // own: a preview never touches the file set of an export. Server scripts are of no use to a
  // movie played from a folder.
  TExportData media;
  CollectQuizMedia(quiz, media);
  for (const TExportFile& f : media.Content) {
    const std::string name = DeliveredName(f);
    if (fs::path(name).extension() == ".php") continue;
    CopyInto(f.Source, folder / name);
  }
  return PreviewMovie(quiz);
}

fs::path BuildPreviewMovie(TQuiz& quiz, bool all_questions) {
  BuildContext context;
  context.PreviewBuild = true;
  BuildPlayerMovie(quiz, context, !all_questions);
  return PreparePreviewFolder(quiz);
}

bool WriteBrowserPreview(const TQuiz& quiz, const std::function<bool(const std::string&)>& open) {
  const fs::path folder = PreviewFolder(quiz);
  const fs::path page = folder / (quiz.FileTitle + ".html");
  BuildContext context;
  context.PreviewBuild = true;
  try {
    WriteHtmlWrapper(quiz, context, page);
    std::error_code ec;
    fs::copy_file(ResolveDataPath("Html/ieupdate.js"), folder / "ieupdate.js", fs::copy_options::overwrite_existing,
                  ec);
    // The emulator beside the page, where the page loads it from: a browser has no player of its own for the movie.
    for (const fs::path& f : EmulatorFiles()) CopyInto(f, folder / f.filename());
  } catch (const Error&) {
    return false;
  }
  // Browsers refuse the emulator on file pages: the page goes to the browser from our own server.
  EndBrowserPreviewServer();
  auto* server = new PreviewWebServer(folder, QCoreApplication::instance());
  if (!server->Listening()) {
    delete server;
    return false;
  }
  BrowserPreviewServer() = server;
  return !open || open(server->AddressOf(QString::fromStdString(page.filename().string())).toStdString());
}

std::string ServeExportedPage(const fs::path& page) {
  delete ExportedPageServer().data();
  // The export location may hold much else (projects, other quizzes): only what this page plays from
  // is served: the page, the quiz's content folder, its course pages and the course run-time wrapper.
  const QString title = QString::fromStdString(page.stem().string());
  const QString name = QString::fromStdString(page.filename().string());
  const auto allowed = [title, name](const QString& relative) {
    const QString first = relative.section(u'/', 0, 0);
    if (relative.contains(u'/')) return first == title;
    return first == name || first == u"APIWrapper.js" || (first.startsWith(title + u'_') && first.endsWith(u".html"));
  };
  auto* server = new PreviewWebServer(page.parent_path(), allowed, QCoreApplication::instance());
  if (!server->Listening()) {
    delete server;
    return {};
  }
  ExportedPageServer() = server;
  return server->AddressOf(QString::fromStdString(page.filename().string())).toStdString();
}

FlashControlFactory DefaultFlashControlFactory() {
  return [](QWidget* parent) -> FlashControl* { return new TShockwaveFlashEx(parent); };
}

void ShowQuizPreview(QWidget* main, TQuiz& quiz, PreviewCommandHost& host, const FlashControlFactory& factory) {
  if (!host.RunSyntaxCheck()) {
    host.ShowError(Text(Msg::CannotPreviewQuiz), Text(Msg::ExportSyntaxErrors));
    return;
  }
  fs::path movie;
  host.BeginWait(Text(Msg::PreviewBuilding));
  try {
    movie = BuildPreviewMovie(quiz, true);
  } catch (const std::exception& e) {
    host.EndWait();
    host.ShowError(Text(Msg::CannotPreviewQuiz), e.what());
    return;
  }
  host.EndWait();
  TFlashPlayerForm::ShowPreview(
      main, host, factory ? factory : DefaultFlashControlFactory(), QString::fromStdString(movie.string()),
      RgbToBgr(quiz.Design.PageColor), quiz.Settings.Width, quiz.Settings.Height, [&quiz, &host] {
        return WriteBrowserPreview(quiz, [&host](const std::string& address) {
          if (OpenWithShell(address)) return true;
          host.ShowError(Text(Msg::CannotOpenBrowser), TextF(Msg::OpenAddressInBrowser, {address}));
          return false;
        });
      });
}

bool SaveResultFile(QWidget* parent, const TQuiz* quiz, const std::string& result, PreviewCommandHost& host,
                    const std::function<QString(const QString& suggested)>& ask_name) {
  if (!quiz) return true;
  const std::string encoded = EncodeBase64String(result);
  const QString suggested =
      QString::fromStdString(GetSpecialFolder(ShellFolder::kDesktop) + quiz->FileTitle + "_report.qresult");
  QString chosen;
  if (ask_name) {
    chosen = ask_name(suggested);
  } else {
    chosen = QFileDialog::getSaveFileName(parent, QString(), suggested, QtFromUtf8(Text(Msg::ResultFileFilter)));
  }
  if (chosen.isEmpty()) return true;
  const QString file = ResultFileName(chosen);
  try {
    WriteFileAtomic(file.toStdString(), encoded);
  } catch (const Error&) {
    host.ShowError(Text(Msg::CannotSaveResultFile), std::string());
    return false;
  }
  return true;
}

}  // namespace zv
