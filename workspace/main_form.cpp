#include "workspace/main_form.h"

// In this file, in order:
//   local helpers (folders, the command-line project, Save As naming, lock holders);
//   building the window: pages, status line, menus;
//   then, each under its "----" line: pages and captions, the project's life (new, open, save,
//   save as, close, recent files), the Syntax Check list, export, preview, what the pages ask of
//   the window (captions, progress, messages), and the window's own events.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSessionManager>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "document/environment/folders.h"
#include "document/environment/settings_data.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/outline_editor.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "platform/text_codec.h"
#include "publish/course_files.h"
#include "publish/ui/design_preview_link.h"
#include "reports/ui/reports_frame.h"
#include "swf/swf_messages.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "workspace/code_page_field.h"
#include "workspace/design_frame.h"
#include "workspace/intro_frame.h"
#include "workspace/main_form_export.h"
#include "workspace/main_form_reports.h"
#include "workspace/main_preview_host.h"
#include "workspace/qt_platform_bridge.h"
#include "workspace/quiz_frame_widget.h"
#include "workspace/syntax_list.h"
#include "workspace/text_page.h"
#include "workspace/window_settings.h"

namespace zv {

namespace {

const QString kProgramCaption = QStringLiteral("Korvane Zentrova");

// The folder of a path with the trailing "/" every folder of the program carries.
std::string FolderOf(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absolutePath()).toStdString() + "/";
}

// The command-line file: exactly one argument naming an existing file ending in ".pzv" (any case).
QString CommandLineProject(const QStringList& arguments) {
  if (arguments.size() != 1) return {};
  const QFileInfo info(arguments.front());
  if (!info.isFile() || !info.fileName().toLower().endsWith(QLatin1String(".pzv"))) return {};
  return info.absoluteFilePath();
}

// What Save As changes on the quiz before it saves, so that a failed save can give it back.
struct QuizNaming {
  std::string folder, extension, file_title, title, scorevault_url;
  std::string course_identifier, course_title, sco_identifier, sco_title;
  std::optional<TQuiz::ProjectFileRecord> opened_file;

  static QuizNaming Of(const TQuiz& q) {
    return {q.Folder,
            q.FileExtension,
            q.FileTitle,
            q.Settings.Title,
            q.Settings.ScorevaultUrl,
            q.Settings.CourseIdentifier,
            q.Settings.CourseTitle,
            q.Settings.ScoIdentifier,
            q.Settings.ScoTitle,
            q.OpenedFile};
  }
  void RestoreTo(TQuiz& q) const {
    q.Folder = folder;
    q.FileExtension = extension;
    q.FileTitle = file_title;
    q.Settings.Title = title;
    q.Settings.ScorevaultUrl = scorevault_url;
    q.Settings.CourseIdentifier = course_identifier;
    q.Settings.CourseTitle = course_title;
    q.Settings.ScoIdentifier = sco_identifier;
    q.Settings.ScoTitle = sco_title;
    q.OpenedFile = opened_file;
  }
};

// Who holds a project's lock, for the messages that name them.
QString HolderText(const LockHolder& holder) {
  if (holder.host.empty()) return TMainForm::tr("It is open in another copy of Zentrova.");
  return TMainForm::tr("It is open for %1 on the computer %2 (process %3).")
      .arg(QtFromUtf8(holder.user), QtFromUtf8(holder.host))
      .arg(holder.pid);
}

}  // namespace

TMainForm::TMainForm(Registry& registry, const QStringList& arguments, std::unique_ptr<MainFormDialogs> dialogs,
                     FlashControlFactory players, QWidget* parent)
    : QMainWindow(parent),
      registry_(registry),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<MainFormDialogs>()),
      preview_host_(std::make_unique<MainPreviewHost>(*this)),
      players_(std::move(players)) {
  setMinimumSize(650, 500);
  // Settings, placement and the outline's font come first: the pages are built with them.
  LoadSettingsOrDefaults(registry_);
  resize(850, 700);
  ApplyWindowSettings(*this);
  InstallQtFontMeasure();
  if (!LoadAppearanceScheme(registry_)) SetDefaultAppearanceScheme();
  BuildSchemeCharMetrics();
  clipboard_ = std::make_unique<QtOutlineClipboard>();
  SetOutlineClipboard(clipboard_.get());

  InstallPropertiesServices();
  BuildPages();
  BuildBanner();
  export_ = std::make_unique<MainFormExport>(*this, registry_, *reports_);
  BuildMenus();
  BuildStatusLine();
  ShowStartPage(true);
  SetTitles(kProgramCaption);
  command_line_file_ = CommandLineProject(arguments);
  // What the movie builder has to say (a template file missing, glyphs it could not embed)
  // reaches the author in the message box: the headline, then what follows its first line break.
  SetSwfMessageSink([this](const std::string&, const std::string& text) {
    const auto cr = text.find('\r');
    ShowMessage(MessageKind::Error, text.substr(0, cr), cr == std::string::npos ? "" : text.substr(cr + 1));
  });

  // Logging out of the desktop goes through the same question as closing the window.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    if (!CloseProject()) manager.cancel();
    manager.release();
  });
}

TMainForm::~TMainForm() {
  // The outline widget goes before the quiz it shows.
  text_page_->SetQuiz(nullptr);
  design_->SetQuiz(nullptr);
  reports_->Close();
  quiz_.reset();
  if (GetOutlineClipboard() == clipboard_.get()) SetOutlineClipboard(nullptr);
  SetSwfMessageSink(nullptr);
}

void TMainForm::BuildPages() {
  master_ = new QStackedWidget(this);
  setCentralWidget(master_);
  intro_ = new TIntroFrame(master_);
  intro_->setObjectName(QStringLiteral("IntroPage"));
  master_->addWidget(intro_);

  auto* work = new QWidget(master_);
  work->setObjectName(QStringLiteral("WorkPage"));
  auto* layout = new QVBoxLayout(work);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pMainToolbar = new QToolBar(work);
  pMainToolbar->setObjectName(QStringLiteral("pMainToolbar"));
  pMainToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(pMainToolbar);
  notebook_ = new QStackedWidget(work);
  notebook_->setObjectName(QStringLiteral("NotebookQuiz"));
  text_page_ = new TTextPage(registry_, *dialogs_, notebook_);
  notebook_->addWidget(text_page_);
  auto* design = new QWidget(notebook_);
  design->setObjectName(QStringLiteral("DesignPage"));
  notebook_->addWidget(design);
  BuildDesignPage(design);
  // The Reports page holds the results frame of the open project.
  auto* reports = new QWidget(notebook_);
  reports->setObjectName(QStringLiteral("ReportsPage"));
  auto* reports_layout = new QVBoxLayout(reports);
  reports_layout->setContentsMargins(0, 0, 0, 0);
  notebook_->addWidget(reports);
  reports_ = std::make_unique<MainFormReports>(*this, reports);
  layout->addWidget(notebook_, 1);
  master_->addWidget(work);

  connect(intro_, &TIntroFrame::NewClicked, this, &TMainForm::NewProject);
  connect(intro_, &TIntroFrame::OpenClicked, this, &TMainForm::OpenCommand);
  connect(intro_, &TIntroFrame::RecentClicked, this, &TMainForm::RecentFileClick);
  connect(text_page_, &TTextPage::CheckSyntaxRequested, this, [this] { RunSyntaxCheck(); });
  connect(text_page_, &TTextPage::SyntaxLineActivated, this, &TMainForm::GoToSyntaxItem);
}

void TMainForm::BuildStatusLine() {
  lbExportFinished = new QLabel(statusBar());
  lbExportFinished->setObjectName(QStringLiteral("lbExportFinished"));
  lbExportFinished->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btExportFolder = new QPushButton(tr("Open Folder"), statusBar());
  btExportFolder->setObjectName(QStringLiteral("btExportFolder"));
  statusBar()->addWidget(lbExportFinished, 1);
  statusBar()->addWidget(btExportFolder);
  connect(btExportFolder, &QPushButton::clicked, this, [this] {
    if (!export_select_.empty()) export_->RevealOutput(export_select_);
  });
  ClearExportFinished();
}

void TMainForm::ShowExportFinished(const QString& text, const std::string& select) {
  export_select_ = select;
  statusBar()->clearMessage();
  // A long folder name is shortened in its middle to fit the line; the whole text is the tip.
  const int room = std::max(100, width() - btExportFolder->sizeHint().width() - 40);
  lbExportFinished->setText(lbExportFinished->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
  lbExportFinished->setToolTip(text);
  lbExportFinished->setVisible(true);
  btExportFolder->setVisible(!select.empty());
}

void TMainForm::ClearExportFinished() {
  export_select_.clear();
  lbExportFinished->clear();
  lbExportFinished->setToolTip(QString());
  lbExportFinished->setVisible(false);
  btExportFolder->setVisible(false);
}

void TMainForm::ShowStatusNote(const std::string& text) {
  // Long enough to read; the note concerns the key just pressed, not the work that follows.
  statusBar()->showMessage(tr(text.c_str()), 10000);
}

void TMainForm::BuildMenus() {
  FileMenu = menuBar()->addMenu(tr("&File"));
  itNew = FileMenu->addAction(tr("New"), QKeySequence(Qt::CTRL | Qt::Key_N), this, &TMainForm::NewProject);
  itOpen = FileMenu->addAction(tr("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), this, &TMainForm::OpenCommand);
  OpenRecentMenu = FileMenu->addMenu(tr("Open Recent"));
  FileMenu->addSeparator();
  itSave = FileMenu->addAction(tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this, &TMainForm::SaveCommand);
  itSaveAs = FileMenu->addAction(tr("Save As..."), this, &TMainForm::SaveAsCommand);
  FileMenu->addSeparator();
  itProperties = FileMenu->addAction(tr("Properties..."));
  itProperties->setShortcut(QKeySequence(Qt::Key_F7));
  itProperties->setToolTip(tr("Properties (F7)"));
  connect(itProperties, &QAction::triggered, this, &TMainForm::PropertiesCommand);
  itExport = FileMenu->addAction(tr("Export"));
  itExport->setShortcut(QKeySequence(Qt::Key_F10));
  itExport->setToolTip(tr("Export (F10)"));
  connect(itExport, &QAction::triggered, this, &TMainForm::ExportCommand);
  itExportOptions = FileMenu->addAction(tr("Export Options..."));
  itExportOptions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  itExportOptions->setToolTip(tr("Export Options (CTRL-E)"));
  connect(itExportOptions, &QAction::triggered, this, &TMainForm::ExportOptionsCommand);
  FileMenu->addSeparator();
  itImport = FileMenu->addAction(tr("Import Questions..."), this, &TMainForm::ImportCommand);
  FileMenu->addSeparator();
  itClose = FileMenu->addAction(tr("Close"), this, [this] { CloseProject(); });
  itExit = FileMenu->addAction(tr("Exit"), this, &QWidget::close);

  menuBar()->addMenu(text_page_->EditMenu());

  HelpMenu = menuBar()->addMenu(tr("&Help"));
  BuildHelpMenu();

  // The main toolbar of the work page; its commands are the File menu's own actions.
  page_group_ = new QActionGroup(this);
  page_group_->setExclusive(true);
  const struct {
    const char* caption;
    TWorkPage page;
    QAction** button;
  } pages[] = {{"Text", TWorkPage::Text, &btQuizCode},
               {"Design", TWorkPage::Design, &btQuizDesign},
               {"Reports", TWorkPage::Reports, &btQuizReports}};
  for (const auto& p : pages) {
    QAction* a = pMainToolbar->addAction(tr(p.caption));
    a->setCheckable(true);
    page_group_->addAction(a);
    connect(a, &QAction::triggered, this, [this, page = p.page] { SwitchPage(page); });
    *p.button = a;
  }
  pMainToolbar->addSeparator();
  btQuizPreview = pMainToolbar->addAction(tr("Preview"), this, &TMainForm::Preview);
  btQuizPreview->setShortcut(QKeySequence(Qt::Key_F9));
  btQuizPreview->setToolTip(tr("Preview (F9)"));
  pMainToolbar->addAction(itProperties);
  pMainToolbar->addAction(itExport);
  pMainToolbar->addAction(itExportOptions);
  pMainToolbar->addAction(itClose);
  lbSaving = new QLabel(tr("Saving ...   "), pMainToolbar);
  saving_ = pMainToolbar->addWidget(lbSaving);
  saving_->setVisible(false);

  // F5 refreshes the design preview while the Design page shows.
  auto* refresh = new QAction(this);
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  connect(refresh, &QAction::triggered, this, &TMainForm::DesignRefresh);
  addAction(refresh);
}

// ---- Pages and captions

bool TMainForm::StartPageShown() const { return master_->currentIndex() == 0; }
TWorkPage TMainForm::CurrentPage() const { return static_cast<TWorkPage>(notebook_->currentIndex()); }
TReportsFrame* TMainForm::ReportsFrame() const { return reports_->Frame(); }

void TMainForm::SetTitles(const QString& title) {
  setWindowTitle(title);
  application_title_ = title;
}

void TMainForm::PressPage(TWorkPage page) {
  QAction* buttons[] = {btQuizCode, btQuizDesign, btQuizReports};
  const int index = static_cast<int>(page);
  buttons[index]->setChecked(true);
  notebook_->setCurrentIndex(index);
}

void TMainForm::ShowStartPage(bool show) {
  text_page_->EditMenu()->menuAction()->setVisible(!show);
  for (QAction* a : {itSave, itSaveAs, itProperties, itExport, itExportOptions, itClose, itImport}) {
    a->setEnabled(!show);
  }
  if (show) {
    intro_->UpdateRecentList(OpenRecentMenu);
    DestroyDesignPlayer();
    master_->setCurrentIndex(0);
  } else {
    master_->setCurrentIndex(1);
    PressPage(TWorkPage::Text);
    text_page_->ShowSyntaxLog(false);
  }
}

void TMainForm::ResetWorkspace() {
  text_page_->ResetPanels();
  design_->ResetWorkspace();
  ClearSyntaxLog();
}

void TMainForm::ApplyEditingLock() {
  if (!quiz_) return;
  // A locked project opens on its results, with the editing commands out of reach until the
  // Reports page's lock button is released; the button shows or hides the toolbar.
  const bool locked = quiz_->Settings.Locked;
  PressPage(locked ? TWorkPage::Reports : TWorkPage::Text);
  text_page_->EditMenu()->menuAction()->setVisible(!locked);
  reports_->Frame()->SetEditingLocked(locked);
}

void TMainForm::SwitchPage(TWorkPage page) {
  if (!quiz_) return;
  if (page == TWorkPage::Design && !RunSyntaxCheck()) {
    ShowMessage(MessageKind::Error, "Cannot preview quiz.", Text(Msg::ExportSyntaxErrors));
    PressPage(text_page_->EditMenu()->menuAction()->isVisible() ? TWorkPage::Text : TWorkPage::Reports);
    return;
  }
  if (page == TWorkPage::Design) PrepareDesignPage();
  text_page_->EditMenu()->menuAction()->setVisible(page == TWorkPage::Text);
  PressPage(page);
  if (page == TWorkPage::Text && !quiz_->Categories.empty()) Outline(*quiz_).FocusSurface();
}

// ---- Project life

void TMainForm::NewProject() {
  if (!CloseProject()) return;
  ResetWorkspace();
  setUpdatesEnabled(false);
  try {
    quiz_ = std::make_unique<TQuiz>(this);
  } catch (const Error& e) {
    setUpdatesEnabled(true);
    ShowMessage(MessageKind::Error, e.what(), "");
    return;
  }
  const std::string title = NextFreeQuizName(SettingsData.LastFolder, Text(Msg::UntitledName));
  quiz_->SetFileTitle(title);
  SetTitle(*quiz_, title);
  text_page_->SetQuiz(quiz_.get());
  TCategory* category = quiz_->AddCategory();
  TQuestion* question = category->AddQuestion();
  TQEdit& text = Outline(*quiz_).Row(*question).QuestionEdit;
  Outline(*quiz_).SetCurrentEdit(&text);
  text.ActivateAt(-1, -1);

  SetTitles(QtFromUtf8(title));
  ShowStartPage(false);
  reports_->Open(*quiz_);
  design_->SetQuiz(quiz_.get());
  UpdateEditButtons();
  Outline(*quiz_).UpdateScrollRange();
  Outline(*quiz_).ShowEditCaret();
  quiz_->SetModified(false);
  SetCaption(quiz_->FileTitle);
  Outline(*quiz_).ApplyAppearance();
  ApplyEditingLock();
  setUpdatesEnabled(true);
  Outline(*quiz_).FocusSurface();
  update();
}

void TMainForm::OpenCommand() {
  const QString path = dialogs_->OpenProjectName(this, QtFromUtf8(SettingsData.LastFolder));
  if (path.isEmpty()) return;
  OpenProjectFile(path);
  SettingsData.LastFolder = FolderOf(path);
}

bool TMainForm::OpenProjectFile(const QString& path) {
  if (!CloseProject()) return false;
  const QFileInfo info(path);
  const std::string file = info.absoluteFilePath().toStdString();
  if (!TakeProjectLock(lock_, file,
                       {"The quiz has already been opened by another instance of Zentrova.", "Cannot open quiz.",
                        "%1 is not a lock file: remove it, or open a copy."})) {
    return false;
  }
  ResetWorkspace();
  // The window paints while a large project is read; the quiz becomes the window's only once it is
  // whole, so nothing that runs meanwhile meets half of it.
  ProgressScope progress(*this, tr("Opening %1...").arg(info.fileName()));
  std::unique_ptr<TQuiz> quiz;
  // The letters of 8-bit texts the system code page cannot hold: the quiz was written under another one.
  std::string lost;
  try {
    const LostLetterLog log;
    quiz = std::make_unique<TQuiz>(this);
    quiz->Folder = FolderOf(info.absoluteFilePath());
    quiz->SetFileTitle(info.completeBaseName().toStdString());
    // A file named "Quiz.PZV" is read, and later saved, under its own name.
    if (const QString suffix = info.suffix(); suffix.compare(QStringLiteral("pzv"), Qt::CaseInsensitive) == 0) {
      quiz->FileExtension = "." + suffix.toStdString();
    }
    SetTitles(QtFromUtf8(quiz->FileTitle));
    quiz->OpenProject();
    lost = log.Letters();
  } catch (const std::exception& e) {
    quiz.reset();
    EndProgress();
    lock_.Release();
    SetTitles(kProgramCaption);
    // A full disk is said as such; every other failure reads as a damaged file.
    const auto* error = dynamic_cast<const Error*>(&e);
    ShowMessage(MessageKind::Error, error && error->id() == Msg::ProjectNoSpace ? e.what() : Text(Msg::QuizFileDamaged),
                "");
    return false;
  }
  if (!lost.empty()) {
    // Saved as it reads now, the quiz would hold "?" for those letters: only with the author's consent.
    EndProgress();
    if (!AcceptLostLetters(lost)) {
      quiz.reset();
      lock_.Release();
      SetTitles(kProgramCaption);
      return false;
    }
  }
  quiz_ = std::move(quiz);
  RememberRecentFile(file);
  setUpdatesEnabled(false);
  ShowStartPage(false);
  text_page_->SetQuiz(quiz_.get());
  reports_->Open(*quiz_);
  design_->SetQuiz(quiz_.get());
  ShowPropertyPanel();

  if (!quiz_->Categories.empty()) {
    TCategory& first = *quiz_->Categories.front();
    TOutlineEditor& outline = Outline(*quiz_);
    TQEdit* edit = first.Questions.empty() ? &outline.Row(first).NameEdit
                                           : &outline.Row(*first.Questions.front()).QuestionEdit;
    Outline(*quiz_).SetCurrentEdit(edit);
    edit->ActivateAt(-1, -1);
  } else {
    Outline(*quiz_).HideEditCaret();
  }
  UpdateEditButtons();
  quiz_->SetModified(false);
  SetCaption(quiz_->FileTitle);
  Outline(*quiz_).UpdateLayout();
  RunSyntaxCheck();
  ApplyEditingLock();
  EndProgress();
  setUpdatesEnabled(true);
  if (!quiz_->Categories.empty()) Outline(*quiz_).FocusSurface();
  update();
  return true;
}

bool TMainForm::AcceptLostLetters(const std::string& letters) {
  const QString headline =
      QtFromUtf8(TextF(Msg::CodePageQuizLetters, {CodePageName(SystemCodePage()), NamedLetters(letters)}));
  const std::vector<int> pages = CodePagesHolding(letters);
  std::string names;
  for (const int page : pages) names += (names.empty() ? "" : " + ") + CodePageName(page);
  const QString detail = pages.empty()
                             ? QtFromUtf8(Text(Msg::CodePageQuizHeldByNone))
                             : QtFromUtf8(TextF(Msg::CodePageQuizHeldBy, {names, CodePageName(pages.front())}));
  return dialogs_->ShowMsg(TMsgForm::kQuestion, headline, detail) == 1;
}

void TMainForm::SaveCommand() {
  if (!quiz_) return;
  if (quiz_->Folder.empty()) {
    SaveAsCommand();
    return;
  }
  if (quiz_->Version < 2000) {
    const int answer = dialogs_->Compatibility();
    if (answer == 0) return;
    if (answer == 2) {
      SaveAsCommand();
      return;
    }
  }
  try {
    SaveWithProgress();
  } catch (const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e); error && error->id() == Msg::ProjectFileReplaced) {
      // Another user may have put a link to one of the author's files under the project's name:
      // nothing was written, and the quiz goes only where the author now says.
      if (dialogs_->ShowMsg(TMsgForm::kQuestion, tr("%1: save a copy?").arg(QtFromUtf8(e.what())),
                            tr("Yes saves the quiz under a name you choose; No saves nothing.")) == 1) {
        SaveAsCommand();
      }
      return;
    }
    // The reason goes below the headline, so the author knows what to mend.
    ShowMessage(MessageKind::Error, "Cannot save quiz", e.what());
  }
}

void TMainForm::SaveWithProgress() {
  ProgressScope progress(*this, tr("Saving %1...").arg(QtFromUtf8(quiz_->FileTitle + quiz_->FileExtension)));
  quiz_->SaveProject();
}

void TMainForm::SaveAsCommand() {
  if (!quiz_) return;
  const std::string folder = quiz_->Folder.empty() ? SettingsData.LastFolder : quiz_->Folder;
  const QString path = dialogs_->SaveProjectName(this, QtFromUtf8(folder), QtFromUtf8(quiz_->FileTitle));
  if (path.isEmpty()) return;
  const bool was_modified = quiz_->Modified;
  quiz_->SetModified(true);
  // A Save As that did not happen leaves the quiz as it was, modified or not.
  if (!SaveProjectAs(path) && quiz_) quiz_->SetModified(was_modified);
}

bool TMainForm::TakeProjectLock(ProjectLock& lock, const std::string& path, const LockRefusal& refusal) {
  LockHolder holder;
  ProjectLock::Result result = lock.Lock(path, &holder);
  if (result == ProjectLock::Result::OtherComputer) {
    // Whether a copy on another computer still has the project open cannot be told from here.
    const QString question =
        tr("The quiz is locked by %1 on the computer %2.").arg(QtFromUtf8(holder.user), QtFromUtf8(holder.host));
    const QString detail =
        tr("It may still be open there, and edits made there would be lost. Break the lock only "
           "when you know the quiz is no longer open on that computer. Break the lock?");
    if (dialogs_->ShowMsg(TMsgForm::kQuestion, question, detail) != 1) return false;
    result = lock.Lock(path, &holder, true);
  }
  if (result == ProjectLock::Result::Taken) return true;
  if (result == ProjectLock::Result::NotALock) {
    // Planted or left by someone else: named, so the author can see what it is and remove it.
    dialogs_->ShowMsg(TMsgForm::kError, tr(refusal.headline),
                      tr(refusal.not_a_lock).arg(QtFromUtf8(ProjectLockPath(path))));
    return false;
  }
  dialogs_->ShowMsg(TMsgForm::kError, tr(refusal.held), HolderText(holder));
  return false;
}

bool TMainForm::SaveProjectAs(const QString& path) {
  const QFileInfo chosen(path);
  const QString title = chosen.completeBaseName();
  const std::string folder = FolderOf(chosen.absoluteFilePath());
  const QString target = QtFromUtf8(folder) + title + QStringLiteral(".pzv");
  // The new name is locked beside the lock held so far, which goes only once the save has succeeded:
  // a refusal or a failed save leaves the project as it was, locked under its own name. The lock
  // comes before the question about replacing the file, which would be moot for a file held elsewhere.
  const std::string target_file = target.toStdString();
  ProjectLock target_lock;
  const bool own_name = lock_.Holds(target_file);
  if (!own_name &&
      !TakeProjectLock(target_lock, target_file,
                       {"This file name is already used by another instance of Zentrova. Please "
                        "choose another name.",
                        "Cannot save quiz", "%1 is not a lock file: remove it, or choose another name."})) {
    return false;
  }
  if (QFileInfo::exists(target) && !dialogs_->ConfirmOverwrite(this, target)) return false;
  const QuizNaming before = QuizNaming::Of(*quiz_);
  const QString application_title = application_title_;
  quiz_->Folder = folder;
  quiz_->FileExtension = ".pzv";
  // The author chose the name and agreed to replace what lies there: a link there is replaced too.
  quiz_->OpenedFile.reset();
  const std::string new_title = title.toStdString();
  if (quiz_->Settings.Title == quiz_->FileTitle) SetTitle(*quiz_, new_title);
  quiz_->SetFileTitle(new_title);
  SetTitles(title);
  SetCaption(quiz_->Modified ? new_title + "*" : new_title);
  bool saved = true;
  try {
    SaveWithProgress();
  } catch (const std::exception& e) {
    // The reason goes below the headline, so the author knows what to mend.
    ShowMessage(MessageKind::Error, "Cannot save quiz", e.what());
    saved = false;
  }
  if (saved) {
    if (!own_name) lock_ = std::move(target_lock);
    AddRecentFile(target_file);
    SaveSettings(registry_);
  } else {
    // The quiz keeps its name, its place and its lock; the next Save goes where the last one went.
    before.RestoreTo(*quiz_);
    SetTitles(application_title);
    SetCaption(quiz_->Modified ? quiz_->FileTitle + "*" : quiz_->FileTitle);
  }
  // Rebuilt once the save is over: the list shows only files that exist.
  intro_->UpdateRecentList(OpenRecentMenu);
  return saved;
}

bool TMainForm::CloseProject() {
  if (!quiz_) return true;
  if (quiz_->Modified) {
    switch (dialogs_->AskSaveChanges(this, QtFromUtf8(quiz_->FileTitle))) {
      case MainFormDialogs::SaveAnswer::Cancel:
        return false;
      case MainFormDialogs::SaveAnswer::Yes:
        SaveCommand();
        if (!quiz_ || quiz_->Modified) return false;
        break;
      case MainFormDialogs::SaveAnswer::No:
        break;
    }
  }
  setUpdatesEnabled(false);
  reports_->Close();
  text_page_->SetQuiz(nullptr);
  // A design change still waiting for the preview must not outlive the quiz it reads.
  design_->SetQuiz(nullptr);
  quiz_.reset();
  text_page_->ShowPropertyPanel();
  ClearExportFinished();
  statusBar()->clearMessage();
  ShowStartPage(true);
  setUpdatesEnabled(true);
  update();
  SetTitles(kProgramCaption);
  lock_.Release();
  return true;
}

void TMainForm::RememberRecentFile(const std::string& path) {
  AddRecentFile(path);
  // Stored at once, so another copy of the program started now lists the file too.
  SaveSettings(registry_);
  // The buttons and menu items carry slot numbers: they must follow every shift of the list.
  intro_->UpdateRecentList(OpenRecentMenu);
}

void TMainForm::RecentFileClick(int tag) {
  if (tag < 1 || tag > kRecentFileCount) return;
  const QString path = QtFromUtf8(SettingsData.RecentFiles[tag - 1]);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    OpenProjectFile(path);
  } else {
    dialogs_->ShowSystemError(this, tr("Cannot open the file. The file was not found."));
  }
}

// ---- Syntax Check list

bool TMainForm::RunSyntaxCheck() {
  ClearSyntaxLog();
  if (quiz_) quiz_->CheckSyntax();
  const bool clean = text_page_->SyntaxList()->Count() == 0;
  if (!clean) text_page_->ShowSyntaxLog(true);
  return clean;
}

void TMainForm::GoToSyntaxItem(int category, int question, int answer) {
  if (!quiz_) return;
  TQEdit* target = SyntaxItemTarget(*quiz_, category, question, answer);
  if (!target) return;
  Outline(*quiz_).SetCurrentEdit(target);
  target->ActivateAt(-1, -1);
  target->ScrollIntoView();
  Outline(*quiz_).FocusSurface();
  target->UpdateCaret();
  UpdateEditButtons();
  Outline(*quiz_).Redraw();
}

void TMainForm::AddSyntaxMessage(int category, int question, int answer, const std::string& message) {
  if (!quiz_) return;
  const std::string caption = SyntaxItemCaption(*quiz_, category, question, answer);
  text_page_->SyntaxList()->AddLine(QtFromAnsi(caption), QtFromAnsi(message), category, question, answer);
}

void TMainForm::ClearSyntaxLog() { text_page_->SyntaxList()->Clear(); }

void TMainForm::CheckSyntax() {
  if (quiz_) quiz_->CheckSyntax();
}

// The list on screen follows every change of the quiz, so a finding the author has just mended does not stay.
void TMainForm::QuizChanged() {
  if (quiz_ && text_page_->SyntaxLogShown()) RunSyntaxCheck();
}

// ---- Export

void TMainForm::ExportCommand() {
  if (!quiz_ || StartPageShown()) return;
  export_->Export();
}

void TMainForm::ExportOptionsCommand() {
  if (!quiz_ || StartPageShown()) return;
  export_->ExportOptions();
}

// ---- Preview

void TMainForm::Preview() {
  if (!quiz_ || StartPageShown()) return;
  ShowQuizPreview(this, *quiz_, *preview_host_, players_);
}

// ---- Host

void TMainForm::SetCaption(const std::string& caption) { setWindowTitle(QtFromUtf8(caption)); }

void TMainForm::ShowPropertyPanel() { text_page_->ShowPropertyPanel(); }

void TMainForm::UpdateEditButtons() { text_page_->UpdateEditButtons(); }

void TMainForm::UpdateFormatButtons() { text_page_->UpdateFormatButtons(); }

void TMainForm::SaveResultFile(const std::string& result) { preview_host_->SaveResultFile(result); }

void TMainForm::ShowSavingLabel(bool visible) {
  // A widget on a toolbar shows and hides through its action.
  saving_->setVisible(visible);
  if (visible) lbSaving->repaint();
}

void TMainForm::BeginProgress(const QString& label) {
  progress_ = std::make_unique<QProgressDialog>(label, QString(), 0, 100, this);
  progress_->setWindowTitle(kProgramCaption);
  // Neither an open nor a save can stop half-way: no Cancel. Window-modal, so while the dialog lets
  // the window paint nothing reaches the project being read or written.
  progress_->setCancelButton(nullptr);
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setAutoReset(false);
  progress_->setAutoClose(false);
  progress_->setMinimumDuration(ProgressDelayMs);
  progress_->setMinimumWidth(320);
}

void TMainForm::EndProgress() { progress_.reset(); }

void TMainForm::ShowProgress(int done, int total) {
  if (!progress_) return;
  if (progress_->maximum() != total) progress_->setMaximum(total);
  // Once shown, the dialog lets pending events through at each step: the window repaints.
  progress_->setValue(done);
}

bool TMainForm::ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) {
  const TMsgForm::Kind box = kind == MessageKind::Error      ? TMsgForm::kError
                             : kind == MessageKind::Question ? TMsgForm::kQuestion
                                                             : TMsgForm::kNotice;
  return dialogs_->ShowMsg(box, QtFromUtf8(text), QtFromUtf8(detail)) == 1;
}

// ---- Window

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_once_) return;
  shown_once_ = true;
  if (command_line_file_.isEmpty()) return;
  const QString file = command_line_file_;
  command_line_file_.clear();
  // Opened once the window is on screen, so the messages of a failed open have their owner.
  QMetaObject::invokeMethod(
      this, [this, file] { OpenProjectFile(file); }, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  if (!CloseProject()) {
    e->ignore();
    return;
  }
  StoreWindowSettings(*this);
  SaveSettings(registry_);
  e->accept();
}

}  // namespace zv
