#pragma once
// The program's main window: the start page while no quiz is open, otherwise the work page with
// its pages Text, Design and Reports; the File, Edit and Help menus and the main toolbar; and the
// project's life: New, Open, Save, Save As and Close with their questions, the project lock and
// the caption. It is the quiz's host: the document reports its syntax findings, caption and button
// states here.

#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "document/model/quiz_host.h"
#include "widgets/flash/flash_control.h"
#include "workspace/main_form_dialogs.h"
#include "workspace/project_lock.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace zv {

class DesignPageLink;
class MainFormExport;
class MainFormReports;
class QtOutlineClipboard;
class Registry;
class TBanner;
class TDesignFrame;
class TIntroFrame;
class TQuiz;
class TReportsFrame;
class TTextPage;

class MainPreviewHost;

// The pages of an open project, in the order of the toolbar buttons and the notebook.
enum class TWorkPage : int { Text = 0, Design = 1, Reports = 2 };

class TMainForm : public QMainWindow, public QuizHost {
  Q_OBJECT

 public:
  // `arguments`: the command line without the program name; a single existing ".pzv" file is
  // opened when the window is first shown. `dialogs`: null for the program's own dialogs.
  // `players`: makes the movie player controls of the design preview and the preview window;
  // empty for the program's own player.
  explicit TMainForm(Registry& registry, const QStringList& arguments = {},
                     std::unique_ptr<MainFormDialogs> dialogs = nullptr, FlashControlFactory players = {},
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  TQuiz* Quiz() const { return quiz_.get(); }
  TTextPage* TextPage() const { return text_page_; }
  TDesignFrame* DesignFrame() const { return design_.get(); }
  TIntroFrame* IntroFrame() const { return intro_; }
  // The start page's banner.
  TBanner* Banner() const { return banner_; }
  MainFormDialogs& Dialogs() { return *dialogs_; }
  const ProjectLock& Lock() const { return lock_; }
  // The Reports page's frame while a project is open; it owns the results database.
  TReportsFrame* ReportsFrame() const;
  // The command-line file still to be opened (empty once it was).
  const QString& CommandLineFile() const { return command_line_file_; }
  bool StartPageShown() const;
  TWorkPage CurrentPage() const;

  // The project's life.
  void NewProject();
  // False when the file was not opened (cancelled, locked elsewhere or damaged).
  bool OpenProjectFile(const QString& path);
  // A quiz whose 8-bit texts hold letters the system code page cannot (written under another locale): says
  // which, names the code page that holds them and asks whether to open it anyway; true when the author agrees.
  bool AcceptLostLetters(const std::string& letters);
  void OpenCommand();
  void SaveCommand();
  void SaveAsCommand();
  // Renames and saves the open quiz; false when the name is locked elsewhere or the save failed,
  // and the quiz then keeps its name, folder and lock.
  bool SaveProjectAs(const QString& path);
  // False when the author cancelled.
  bool CloseProject();
  void RecentFileClick(int tag);
  void ShowStartPage(bool show);
  void ResetWorkspace();
  void ApplyEditingLock();
  // The toolbar's Text, Design and Reports buttons.
  void SwitchPage(TWorkPage page);

  // The Syntax Check list: empties it, runs the check, opens the list with findings; true when clean.
  bool RunSyntaxCheck();
  void GoToSyntaxItem(int category, int question, int answer);

  // File > Export (F10) and File > Export Options... (Ctrl+E).
  void ExportCommand();
  void ExportOptionsCommand();

  // The status line: the end of an export, what it wrote where, with "Open Folder" showing `select`
  // in the file manager; cleared when the next export starts or the project closes.
  void ShowExportFinished(const QString& text, const std::string& select);
  void ClearExportFinished();

  // Preview (F9); the design preview's rebuild (F5, on the Design page only); the end of element
  // picking in the design preview.
  void Preview();
  void DesignRefresh();
  void EndPicking();
  // File > Properties... (F7).
  void PropertiesCommand();
  // File > Import Questions...: questions of another project file into the open quiz.
  void ImportCommand();

  // QuizHost
  void AddSyntaxMessage(int category, int question, int answer, const std::string& message) override;
  void ClearSyntaxLog() override;
  void CheckSyntax() override;
  void QuizChanged() override;
  void SetCaption(const std::string& caption) override;
  void ShowPropertyPanel() override;
  void UpdateEditButtons() override;
  void UpdateFormatButtons() override;
  void BuildDesignTabs(const std::string& element) override;
  void SaveResultFile(const std::string& result) override;
  void ShowSavingLabel(bool visible) override;
  void ShowProgress(int done, int total) override;
  bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) override;
  // In the status line until the next note or command that clears it.
  void ShowStatusNote(const std::string& text) override;

  // Menus and toolbars.
  QMenu* FileMenu = nullptr;
  QMenu* OpenRecentMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* itNew = nullptr;
  QAction* itOpen = nullptr;
  QAction* itSave = nullptr;
  QAction* itSaveAs = nullptr;
  QAction* itProperties = nullptr;
  QAction* itExport = nullptr;
  QAction* itExportOptions = nullptr;
  QAction* itImport = nullptr;
  QAction* itClose = nullptr;
  QAction* itExit = nullptr;
  QAction* itAbout = nullptr;
  QToolBar* pMainToolbar = nullptr;
  QAction* btQuizCode = nullptr;
  QAction* btQuizDesign = nullptr;
  QAction* btQuizReports = nullptr;
  QAction* btQuizPreview = nullptr;
  QLabel* lbSaving = nullptr;
  QLabel* lbExportFinished = nullptr;
  QPushButton* btExportFolder = nullptr;
  // How long opening or saving a project runs before its progress window shows.
  int ProgressDelayMs = 500;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildMenus();
  void BuildStatusLine();
  void BuildPages();
  // The certificate designer and the manifest dialog behind the Properties dialog's buttons.
  static void InstallPropertiesServices();
  void BuildDesignPage(QWidget* page);
  // The Help menu's items.
  void BuildHelpMenu();
  // The start page's banner, its player made like the window's other players.
  void BuildBanner();
  // The start page has no use for the design preview's player; the next quiz gets a fresh one.
  void DestroyDesignPlayer();
  // Switching to the Design page rebuilds its preview unless it already holds every question.
  void PrepareDesignPage();
  void SetTitles(const QString& title);
  // What a refused project lock says on the road that asked for it.
  struct LockRefusal {
    const char* held;        // another copy holds the file; shown with the holder named
    const char* headline;    // something that is not a lock file has the lock file's name...
    const char* not_a_lock;  // ...named in this line as %1, with what the author can do
  };
  // Takes the lock of the project file `path` into `lock`. A lock held on another computer is
  // broken only when the author says so; a refusal is said in the words of `refusal`.
  bool TakeProjectLock(ProjectLock& lock, const std::string& path, const LockRefusal& refusal);
  void PressPage(TWorkPage page);
  // Puts a path at the head of the recent list, stores the settings record and rebuilds the start
  // page's list and the "Open Recent" menu from it.
  void RememberRecentFile(const std::string& path);
  // Runs quiz_->SaveProject() with its progress window.
  void SaveWithProgress();

  // The progress window of an open or a save, from BeginProgress until EndProgress.
  void BeginProgress(const QString& label);
  void EndProgress();
  struct ProgressScope {
    TMainForm& form;
    ProgressScope(TMainForm& f, const QString& label) : form(f) { form.BeginProgress(label); }
    ~ProgressScope() { form.EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
  };

  Registry& registry_;
  std::unique_ptr<MainFormDialogs> dialogs_;
  std::unique_ptr<QtOutlineClipboard> clipboard_;
  std::unique_ptr<TQuiz> quiz_;
  std::unique_ptr<MainFormReports> reports_;
  std::unique_ptr<MainFormExport> export_;
  ProjectLock lock_;
  QString command_line_file_;
  QString application_title_;
  std::unique_ptr<MainPreviewHost> preview_host_;
  FlashControlFactory players_;
  std::unique_ptr<DesignPageLink> design_link_;
  // Declared after what it uses, so it goes first.
  std::unique_ptr<TDesignFrame> design_;
  bool shown_once_ = false;

  QStackedWidget* master_ = nullptr;    // start page, work page
  QStackedWidget* notebook_ = nullptr;  // Text, Design, Reports
  TIntroFrame* intro_ = nullptr;
  TBanner* banner_ = nullptr;
  TTextPage* text_page_ = nullptr;
  QActionGroup* page_group_ = nullptr;
  QAction* saving_ = nullptr;  // the toolbar's place of lbSaving
  std::unique_ptr<QProgressDialog> progress_;
  std::string export_select_;  // what "Open Folder" shows
};

}  // namespace zv
