// The main window driven as an author drives it: the start page, the project's life with its
// questions, the project lock between two processes, damaged files, the Syntax Check list and the
// window's settings. The Qt measuring and colour bridges are checked here too.
#include "workspace/main_form.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_editor.h"
#include "document/text/text_helpers.h"
#include "main_form_fixture.h"
#include "qt_test_app.h"
#include "test_time.h"
#include "user_input.h"
#include "widgets/msg_form.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"
#include "workspace/import_form.h"
#include "workspace/intro_frame.h"
#include "workspace/outline_commands.h"
#include "workspace/project_lock.h"
#include "workspace/property_panels.h"
#include "workspace/qt_platform_bridge.h"
#include "workspace/quiz_properties_form.h"
#include "workspace/syntax_list.h"

namespace {

using zv_test::AddFromMenu;
using zv_test::MainFormFixture;
using Answer = zv::MainFormDialogs::SaveAnswer;
namespace fs = std::filesystem;

std::string ReadAll(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What an author sees of the outline: per category its name, per question type, text and answers.
std::string OutlineTexts(const zv::TQuiz& quiz) {
  std::string out;
  for (const auto& c : quiz.Categories) {
    out += "[" + c->GetName() + "]";
    for (const auto& q : c->Questions) {
      out += " " + std::to_string(q->Type) + ":" + q->QuestionText.Text + "/" + std::to_string(q->Points) + "(";
      for (const auto& a : q->Answers) out += a->Texts()[0]->Text + ";";
      out += ")";
    }
  }
  return out;
}

int WorkingFolders() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(zv::AppFolders().TempRootFolder, ec))
    n += e.path().filename().string().rfind("Quiz", 0) == 0;
  return n;
}

TEST_F(MainFormFixture, AuthorsRoadFromStartPageToReopenedQuiz) {
  zv::TMainForm& f = MakeForm();
  EXPECT_TRUE(f.StartPageShown());
  EXPECT_EQ(f.windowTitle(), "Korvane Zentrova");
  EXPECT_FALSE(f.itSave->isEnabled());
  EXPECT_FALSE(f.TextPage()->EditMenu()->menuAction()->isVisible());
  EXPECT_TRUE(f.IntroFrame()->RecentButtons.empty());
  EXPECT_TRUE(f.IntroFrame()->shOpen->isHidden());
  // A window lower than the start page's panel plus half the banner keeps the panel at the top.
  f.resize(900, 500);
  QApplication::processEvents();
  EXPECT_EQ(f.IntroFrame()->Panel->y(), 0);
  EXPECT_EQ(f.IntroFrame()->Panel->x(), (f.IntroFrame()->width() - f.IntroFrame()->Panel->width()) / 2);

  f.IntroFrame()->btCreateNewMovie->click();
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_FALSE(f.StartPageShown());
  EXPECT_EQ(f.windowTitle(), "Untitled");
  EXPECT_EQ(Quiz().Categories.size(), 1u);
  EXPECT_TRUE(f.itSave->isEnabled());
  EXPECT_TRUE(f.TextPage()->EditMenu()->menuAction()->isVisible());

  Type("What is the capital of France?");
  EXPECT_EQ(f.windowTitle(), "Untitled*");
  AddFromMenu(f, -2);  // an answer to the single-answer question
  Type("Paris");
  AddFromMenu(f, zv::kTrueFalse);
  Type("The sun is a star.");
  AddFromMenu(f, -1);
  Type("Geography");
  AddFromMenu(f, zv::kMatch);
  Type("Match the rivers");
  AddFromMenu(f, -2);
  Type("Seine");
  zv::TQuestion& match = *Quiz().Categories[1]->Questions[0];
  match.SetPoints(25);  // the points popup writes through this
  // Feedback by question with a text of its own, in the question panel.
  ClickText(&zv::EditorOf(match.QuestionText));
  ASSERT_EQ(Outline(Quiz()).CurrentEdit, &zv::EditorOf(match.QuestionText));
  zv::TPropertyPanels& panels = *f.TextPage()->Panels;
  ASSERT_FALSE(panels.NotebookProperties->isHidden());
  panels.btQFeedbackByQuestion->click();
  panels.rchQFeedbackCorrect->setPlainText(QStringLiteral("Right: the Seine."));
  const std::string before = OutlineTexts(Quiz());
  EXPECT_EQ(before,
            "[Category 1] 1:What is the capital of France?/10(Paris;) 0:The sun is a star./10(True;False;)"
            "[Category 2Geography] 5:Match the rivers/25(Seine;)");

  dialogs->save_names.push_back(InMyQuizzes("road"));
  f.itSaveAs->trigger();
  const QString file = InMyQuizzes("road.pzv");
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(f.windowTitle(), "road");
  EXPECT_EQ(zv::SettingsData.RecentFiles[0], file.toStdString());
  EXPECT_TRUE(f.Lock().Held());

  f.itClose->trigger();
  EXPECT_EQ(dialogs->save_questions, 0);  // saved, so nothing to ask
  EXPECT_TRUE(f.StartPageShown());
  EXPECT_EQ(f.windowTitle(), "Korvane Zentrova");
  EXPECT_FALSE(f.Lock().Held());
  ASSERT_EQ(f.IntroFrame()->RecentButtons.size(), 1u);
  EXPECT_EQ(f.IntroFrame()->RecentButtons[0]->text(), "road");
  EXPECT_EQ(f.IntroFrame()->RecentButtons[0]->toolTip(), file);
  ASSERT_EQ(f.OpenRecentMenu->actions().size(), 1);

  f.IntroFrame()->RecentButtons[0]->click();
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(OutlineTexts(Quiz()), before);
  EXPECT_EQ(f.windowTitle(), "road");
  EXPECT_FALSE(Quiz().Modified);  // showing the panel of the focused question wrote nothing
  const zv::TQuestion& reread = *Quiz().Categories[1]->Questions[0];
  EXPECT_EQ(reread.FeedbackMode, zv::TFeedbackMode::ByQuestion);
  EXPECT_EQ(reread.CorrectFeedback, "Right: the Seine.");
  Type("!");
  EXPECT_EQ(f.windowTitle(), "road*");
  f.itSave->trigger();
  EXPECT_EQ(f.windowTitle(), "road");
  EXPECT_TRUE(dialogs->messages.empty());
}

// Close, New, Open and Exit on a modified quiz ask first; the answer decides what is lost.
TEST_F(MainFormFixture, CommandsOnAModifiedQuizAsk) {
  enum Command { kClose, kNew, kOpen, kExit };
  struct Case {
    Command command;
    Answer answer;
  };
  const Case cases[] = {{kClose, Answer::Cancel}, {kNew, Answer::Cancel}, {kOpen, Answer::Cancel},
                        {kExit, Answer::Cancel},  {kClose, Answer::No},   {kNew, Answer::No},
                        {kOpen, Answer::No},      {kExit, Answer::No},    {kClose, Answer::Yes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " answer " << static_cast<int>(c.answer));
    zv::TMainForm& f = MakeForm();
    NewSavedQuiz("other", "Other quiz");
    f.CloseProject();
    NewSavedQuiz("ask", "Kept");
    const std::string on_disk = ReadAll(InMyQuizzes("ask.pzv"));
    Type(" and typed");
    zv::TQuiz* open = f.Quiz();
    dialogs->save_answers.push_back(c.answer);
    dialogs->open_names.push_back(InMyQuizzes("other.pzv"));
    switch (c.command) {
      case kClose:
        f.itClose->trigger();
        break;
      case kNew:
        f.itNew->trigger();
        break;
      case kOpen:
        f.itOpen->trigger();
        break;
      case kExit:
        f.itExit->trigger();
        break;
    }
    QApplication::processEvents();
    EXPECT_EQ(dialogs->save_questions, 1);
    if (c.answer == Answer::Cancel) {
      EXPECT_EQ(f.Quiz(), open);
      EXPECT_TRUE(Quiz().Modified);
      EXPECT_EQ(f.windowTitle(), "ask*");
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(Quiz().Categories[0]->Questions[0]->QuestionText.Text, "Kept and typed");
    } else if (c.answer == Answer::No) {
      EXPECT_EQ(ReadAll(InMyQuizzes("ask.pzv")), on_disk);
      switch (c.command) {
        case kClose:
          EXPECT_TRUE(f.StartPageShown());
          break;
        case kNew:
          EXPECT_EQ(f.windowTitle(), "Untitled");
          break;
        case kOpen:
          EXPECT_EQ(f.windowTitle(), "other");
          break;
        case kExit:
          EXPECT_FALSE(f.isVisible());
          break;
      }
    } else {
      EXPECT_TRUE(f.StartPageShown());
      ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("ask.pzv")));
      EXPECT_EQ(Quiz().Categories[0]->Questions[0]->QuestionText.Text, "Kept and typed");
      f.CloseProject();
    }
    form.reset();
  }
}

TEST_F(MainFormFixture, SaveAsWritesTheProjectFileItConfirmed) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("taken");
  f.CloseProject();
  const std::string taken = ReadAll(InMyQuizzes("taken.pzv"));

  NewSavedQuiz("first");
  EXPECT_EQ(Quiz().Settings.Title, "first");  // the title followed the file title
  Quiz().Settings.Title = "My own title";
  Type(" changed");
  dialogs->save_names.push_back(InMyQuizzes("second.pzv"));
  f.SaveAsCommand();
  EXPECT_EQ(f.windowTitle(), "second");
  EXPECT_EQ(Quiz().Settings.Title, "My own title");  // a title of the author's stays

  // "taken.txt" would be written as "taken.pzv": refusing the overwrite keeps that file.
  Type("!");
  dialogs->overwrite = false;
  dialogs->save_names.push_back(InMyQuizzes("taken.txt"));
  f.SaveAsCommand();
  EXPECT_EQ(ReadAll(InMyQuizzes("taken.pzv")), taken);
  EXPECT_FALSE(QFile::exists(InMyQuizzes("taken.txt")));
  EXPECT_EQ(f.windowTitle(), "second*");
  // Confirmed, it is written under the project name.
  dialogs->overwrite = true;
  dialogs->save_names.push_back(InMyQuizzes("taken.txt"));
  f.SaveAsCommand();
  EXPECT_NE(ReadAll(InMyQuizzes("taken.pzv")), taken);
  EXPECT_EQ(f.windowTitle(), "taken");
}

TEST_F(MainFormFixture, FailedSaveAsKeepsTheNameThePlaceAndTheModifiedMark) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("kept");
  const QString kept = InMyQuizzes("kept.pzv");
  fs::create_directory(InMyQuizzes("blocked.pzv").toStdString());  // a folder where the file would go
  // Places that cannot be written, whoever runs the program: a folder in the way of the file, and
  // a folder of the system's where nobody can create files.
  const QString places[] = {InMyQuizzes("blocked.pzv"), QStringLiteral("/proc/kept-elsewhere.pzv")};
  for (bool modified : {false, true}) {
    for (const QString& place : places) {
      SCOPED_TRACE(place.toStdString() + (modified ? " modified" : " saved"));
      if (modified) Type("x");
      dialogs->messages.clear();
      dialogs->save_names.push_back(place);
      f.itSaveAs->trigger();
      ASSERT_EQ(dialogs->messages.size(), 1u);
      EXPECT_EQ(dialogs->messages[0].text1, "Cannot save quiz");
      EXPECT_FALSE(dialogs->messages[0].text2.isEmpty());
      EXPECT_EQ(f.windowTitle(), modified ? "kept*" : "kept");
      EXPECT_EQ(Quiz().Modified, modified);
      EXPECT_EQ(Quiz().Settings.Title, "kept");
      EXPECT_EQ(zv::SettingsData.RecentFiles[0], kept.toStdString());

      // The next Save goes where the last good one went.
      const std::string before = ReadAll(kept);
      f.itSave->trigger();
      EXPECT_EQ(dialogs->messages.size(), 1u) << "Save tried the failed path again";
      EXPECT_EQ(ReadAll(kept) != before, modified);
      EXPECT_FALSE(Quiz().Modified);
      EXPECT_EQ(f.windowTitle(), "kept");
    }
  }
  // The project is still locked under its own name.
  zv::ProjectLock intruder;
  EXPECT_EQ(intruder.Lock(kept.toStdString()), zv::ProjectLock::Result::Held);
}

TEST_F(MainFormFixture, SavingAnOldFormatAsksFirst) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("old");
  const std::string before = ReadAll(InMyQuizzes("old.pzv"));
  Quiz().Version = 100;  // as read from a file of an older format
  Type("x");
  dialogs->compatibility = {0};
  f.itSave->trigger();
  EXPECT_EQ(ReadAll(InMyQuizzes("old.pzv")), before);  // cancelled: nothing written
  EXPECT_TRUE(Quiz().Modified);
  dialogs->compatibility = {2};
  dialogs->save_names.push_back(InMyQuizzes("renamed"));
  f.itSave->trigger();
  EXPECT_TRUE(QFile::exists(InMyQuizzes("renamed.pzv")));
  EXPECT_EQ(f.windowTitle(), "renamed");
  EXPECT_EQ(Quiz().Settings.Title, "renamed");
}

// In a folder its group may write, another member can swap the open project file for a link to one
// of the author's own files, or for a file of theirs. Save then writes nothing, names the file and
// saves a copy only when told; a link the author opened the project through is saved through.
TEST_F(MainFormFixture, SaveWritesOnlyOntoTheProjectFileItOpened) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("shared", "original");
  f.CloseProject();
  const auto Q = [](const std::string& text) { return QString::fromStdString(text); };
  const fs::path project = InMyQuizzes("shared.pzv").toStdString();
  const std::string saved = ReadAll(Q(project.string()));
  const fs::path thesis = fs::path(box.str()) / "home" / "thesis.docx";
  const fs::path real = fs::path(box.str()) / "kept" / "real.pzv";  // where the author's own link leads
  fs::create_directories(real.parent_path());
  const auto write = [](const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // What lies under a name: a link and where it leads, or a file's owner and bytes.
  const auto state = [&Q](const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::string("nothing");
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
    const std::string bytes = ReadAll(Q(path.string()));
    return "file of " + std::to_string(st.st_uid) + ": " + (bytes.size() < 100 ? bytes : "a project");
  };
  struct Case {
    const char* what;
    bool opened_through_link;
    std::function<void()> swap;  // what the other member does while the project is open; none: nothing
  };
  const Case cases[] = {
      {"the file swapped for a link to the author's thesis", false,
       [&] {
         fs::remove(project);
         fs::create_symlink(thesis, project);
       }},
      {"the file swapped for another user's", false,
       [&] {
         fs::remove(project);
         write(project, "planted");
         ASSERT_EQ(::chown(project.c_str(), 65534, 65534), 0);
       }},
      {"the author's link turned to the thesis", true,
       [&] {
         fs::remove(project);
         fs::create_symlink(thesis, project);
       }},
      {"the author's link left as it was", true, nullptr},
  };
  int copies = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(thesis, "the author's thesis");
    fs::remove(project);
    if (c.opened_through_link) {
      write(real, saved);
      fs::create_symlink(real, project);
    } else {
      write(project, saved);
    }
    ASSERT_TRUE(f.OpenProjectFile(Q(project.string())));
    Type(" edited");
    if (c.swap) c.swap();
    const std::string swapped = state(project);
    dialogs->messages.clear();
    dialogs->msg_answers = {0};  // No
    f.itSave->trigger();
    EXPECT_EQ(state(thesis), "file of 0: the author's thesis");
    if (!c.swap) {
      // Saved through the author's own link into the file it leads to.
      EXPECT_TRUE(dialogs->messages.empty());
      EXPECT_EQ(state(project), "link to " + real.string());
      EXPECT_NE(ReadAll(Q(real.string())), saved);
      EXPECT_FALSE(Quiz().Modified);
      f.CloseProject();
      ASSERT_TRUE(f.OpenProjectFile(Q(project.string())));
      EXPECT_NE(Quiz().Categories[0]->Questions[0]->QuestionText.Text.find("edited"), std::string::npos);
      f.CloseProject();
      continue;
    }
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, zv::TMsgForm::kQuestion);
    EXPECT_EQ(dialogs->messages[0].text1,
              Q(project.string()) + " was replaced by another file since you opened it: save a copy?");
    EXPECT_EQ(state(project), swapped);  // No: nothing written
    EXPECT_TRUE(Quiz().Modified);
    if (c.opened_through_link) {
      EXPECT_EQ(ReadAll(Q(real.string())), saved);
    }
    // Yes: Save As, to a name of the author's choice.
    const QString copy = InMyQuizzes(QStringLiteral("copy%1.pzv").arg(++copies));
    dialogs->msg_answers = {1};
    dialogs->save_names.push_back(copy);
    f.itSave->trigger();
    EXPECT_EQ(state(thesis), "file of 0: the author's thesis");
    EXPECT_EQ(state(project), swapped);
    EXPECT_FALSE(Quiz().Modified);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("copy%1").arg(copies));
    f.CloseProject();
    ASSERT_TRUE(f.OpenProjectFile(copy));
    EXPECT_NE(Quiz().Categories[0]->Questions[0]->QuestionText.Text.find("edited"), std::string::npos);
    f.CloseProject();
  }
}

TEST_F(MainFormFixture, EditMenuFollowsTheFocusedControl) {
  zv::TMainForm& f = MakeForm();
  ASSERT_TRUE(zv_test::AwaitActiveWindow(&f));
  f.NewProject();
  zv::TTextPage& page = *f.TextPage();
  ASSERT_TRUE(Surface()->hasFocus());
  Type("abc");
  emit page.EditMenu()->aboutToShow();
  EXPECT_TRUE(page.itUndo->isEnabled());
  EXPECT_TRUE(page.itSelectAll->isEnabled());
  EXPECT_TRUE(page.itDuplicate->isEnabled());
  EXPECT_FALSE(page.itCut->isEnabled() || page.itCopy->isEnabled() || page.itDelete->isEnabled());
  emit page.EditMenu()->aboutToHide();
  page.itSelectAll->trigger();
  page.itCut->trigger();
  EXPECT_EQ(Outline(Quiz()).CurrentEdit->Doc.Text, "");
  page.itUndo->trigger();                                // the shortcut's way: enabled while the menu is closed
  EXPECT_EQ(Outline(Quiz()).CurrentEdit->Doc.Text, "Abc");  // capitalised: the option is on by default

  // In a feedback box of the property panels only its own Undo is offered.
  zv::TPropertyPanels& panels = *page.Panels;
  zv::TNewTabSet* tabs = panels.tsQProperties;
  const QPoint at = tabs->TabRect(static_cast<int>(tabs->Tabs().indexOf(QStringLiteral("Review")))).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &release);
  ASSERT_TRUE(panels.rchQReview->isVisible());
  ASSERT_TRUE(zv_test::AwaitKeyboard(panels.rchQReview));
  emit page.EditMenu()->aboutToShow();
  EXPECT_FALSE(page.itUndo->isEnabled());  // nothing typed there yet
  panels.rchQReview->insertPlainText(QStringLiteral("Seen in class"));
  emit page.EditMenu()->aboutToShow();
  EXPECT_TRUE(page.itUndo->isEnabled());
  for (QAction* a : {page.itCut, page.itCopy, page.itPaste, page.itDelete, page.itDuplicate, page.itSelectAll}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  emit page.EditMenu()->aboutToHide();
  page.itUndo->trigger();
  EXPECT_EQ(panels.rchQReview->toPlainText(), "");
  EXPECT_EQ(Outline(Quiz()).CurrentEdit->Doc.Text, "Abc");  // the outline was not touched
}

// The other copy of the program: a second run of this test program, in folders of its own (home,
// temporary and runtime folders), that opens a project in its main window, edits it and keeps it
// open until its input ends.
class LockHolder : public MainFormFixture {};

TEST_F(LockHolder, KeepsTheProjectOpenUntilToldToStop) {
  const QByteArray path = qgetenv("ZV_HOLD_PROJECT_LOCK");
  if (path.isEmpty()) GTEST_SKIP() << "started only by the two-copy tests";
  zv::TMainForm& f = MakeForm();
  ASSERT_TRUE(f.OpenProjectFile(QString::fromUtf8(path)));
  Type("Edited in the other copy");
  std::printf("held\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);  // until the starter closes the pipe
}

// The other copy, started and waited for until it holds the project.
class OtherCopy {
 public:
  explicit OtherCopy(const QString& project) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZV_HOLD_PROJECT_LOCK", project);
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=LockHolder.*")});
  }
  ~OtherCopy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(zv_test::ScaledMs(30000));
    }
  }
  void WaitUntilItHolds() {
    ASSERT_TRUE(process_.waitForStarted(zv_test::ScaledMs(30000))) << "the other copy did not start";
    QByteArray out;
    while (!out.contains("held")) {
      ASSERT_TRUE(process_.waitForReadyRead(zv_test::ScaledMs(20000)))
          << "the other copy never opened the project: " << out.data();
      out += process_.readAllStandardOutput();
    }
  }
  void Close() {
    process_.closeWriteChannel();
    ASSERT_TRUE(process_.waitForFinished(zv_test::ScaledMs(20000))) << "the other copy did not end";
    EXPECT_EQ(process_.exitCode(), 0);
  }
  void Kill() {
    process_.kill();
    ASSERT_TRUE(process_.waitForFinished(zv_test::ScaledMs(20000))) << "the other copy did not end when killed";
  }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

// The holder as the other copy writes itself into the lock.
QString HolderLine(qint64 pid) {
  return QStringLiteral("It is open for %1 on the computer %2 (process %3).")
      .arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name), QSysInfo::machineHostName())
      .arg(pid);
}

TEST_F(MainFormFixture, SecondCopyCannotOpenOrSaveOntoAProjectTheFirstHolds) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("gamma");
  f.CloseProject();
  const QString gamma = InMyQuizzes("gamma.pzv");

  // Another spelling of the same file: the lock follows the file, not the text of its path.
  OtherCopy other(QString::fromStdString(zv::AppFolders().MyQuizzesFolder) + "../My Quizzes/gamma.pzv");
  other.WaitUntilItHolds();
  if (HasFatalFailure()) return;

  dialogs->open_names.push_back(gamma);
  f.itOpen->trigger();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].kind, 1);
  EXPECT_EQ(dialogs->messages[0].text1, "The quiz has already been opened by another instance of Zentrova.");
  EXPECT_EQ(dialogs->messages[0].text2, HolderLine(other.Pid()));
  EXPECT_TRUE(f.StartPageShown());
  EXPECT_EQ(f.Quiz(), nullptr);

  // Save As onto the held name is refused, and the open project keeps its own name and lock.
  NewSavedQuiz("mine");
  Type("x");
  dialogs->save_names.push_back(gamma);
  f.itSaveAs->trigger();
  EXPECT_EQ(dialogs->messages.back().text1,
            "This file name is already used by another instance of Zentrova. Please choose another name.");
  EXPECT_EQ(dialogs->messages.back().text2, HolderLine(other.Pid()));
  EXPECT_EQ(f.windowTitle(), "mine*");
  EXPECT_TRUE(Quiz().Modified);
  zv::ProjectLock intruder;
  EXPECT_EQ(intruder.Lock(InMyQuizzes("mine.pzv").toStdString()), zv::ProjectLock::Result::Held);

  // A name that differs in letter case is another file here, free to be written beside the held one.
  const std::string held_bytes = ReadAll(gamma);
  dialogs->messages.clear();
  dialogs->save_names.push_back(InMyQuizzes("Gamma.pzv"));
  f.itSaveAs->trigger();
  EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text1.toStdString();
  EXPECT_EQ(f.windowTitle(), "Gamma");
  EXPECT_TRUE(QFile::exists(InMyQuizzes("Gamma.pzv")));
  EXPECT_EQ(ReadAll(gamma), held_bytes);

  other.Close();
  // Free again once the other copy ended.
  dialogs->save_answers.push_back(Answer::No);
  dialogs->open_names.push_back(gamma);
  f.itOpen->trigger();
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(f.windowTitle(), "gamma");
}

TEST_F(MainFormFixture, LockOfAGoneCopyIsTakenOverAndOneOfAnotherComputerBrokenOnlyWhenAsked) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("delta");
  f.CloseProject();
  const QString delta = InMyQuizzes("delta.pzv");
  {
    // A copy that ended without letting go of the project.
    OtherCopy other(delta);
    other.WaitUntilItHolds();
    if (HasFatalFailure()) return;
    other.Kill();
  }
  const std::string lock_file = zv::AppFolders().MyQuizzesFolder + ".~lock.delta.pzv#";
  ASSERT_TRUE(fs::exists(lock_file)) << "the killed copy left its lock";
  dialogs->open_names.push_back(delta);
  f.itOpen->trigger();
  EXPECT_TRUE(dialogs->messages.empty());
  ASSERT_NE(f.Quiz(), nullptr);
  f.CloseProject();

  // A lock written on another computer: the author is asked, with its holder named.
  std::ofstream(lock_file) << "user=ann\nhost=far-away.example\npid=4242\nstarted=99\n";
  dialogs->msg_answers = {0};  // No
  dialogs->open_names.push_back(delta);
  f.itOpen->trigger();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].kind, 2);
  EXPECT_EQ(dialogs->messages[0].text1, "The quiz is locked by ann on the computer far-away.example.");
  EXPECT_EQ(f.Quiz(), nullptr);
  EXPECT_NE(ReadAll(QString::fromStdString(lock_file)).find("far-away.example"), std::string::npos);

  dialogs->messages.clear();
  dialogs->msg_answers = {1};  // Yes: the lock is broken and the project opens here
  dialogs->open_names.push_back(delta);
  f.itOpen->trigger();
  EXPECT_EQ(dialogs->messages.size(), 1u);
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(f.windowTitle(), "delta");
  zv::ProjectLock intruder;
  zv::LockHolder holder;
  EXPECT_EQ(intruder.Lock(delta.toStdString(), &holder), zv::ProjectLock::Result::Held);
  EXPECT_EQ(holder.pid, static_cast<long>(QCoreApplication::applicationPid()));
}

// The start time of a live process as /proc gives it (field 22 of its stat line, counted after the
// command name in parentheses), in clock ticks since boot: what a copy writes into its lock.
std::string StartTicks(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) fields >> field;
  return field;
}

// A lock of this computer whose flock nobody holds (a file system without flock, or a lock written
// there by hand): its words decide, and its holder lives only while a process with its id and start
// time runs.
TEST_F(MainFormFixture, LockNamingALiveProcessOfThisComputerHoldsUntilThatProcessEnds) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("epsilon");
  f.CloseProject();
  const QString epsilon = InMyQuizzes("epsilon.pzv");
  const std::string lock_file = zv::AppFolders().MyQuizzesFolder + ".~lock.epsilon.pzv#";

  QProcess holder;  // a live process of this computer that holds no flock on the lock
  holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(holder.waitForStarted(zv_test::ScaledMs(20000))) << "sleep did not start";
  const qint64 pid = holder.processId();
  const std::string started = StartTicks(pid);
  ASSERT_FALSE(started.empty()) << "no start time for process " << pid;
  const auto write_lock = [&](const std::string& start_line) {
    std::ofstream(lock_file) << "user=" << getpwuid(geteuid())->pw_name
                             << "\nhost=" << QSysInfo::machineHostName().toStdString() << "\npid=" << pid << "\n"
                             << start_line;
  };
  const auto open = [&] {
    dialogs->messages.clear();
    dialogs->open_names.push_back(epsilon);
    f.itOpen->trigger();
  };
  struct Case {
    const char* what;
    std::string start_line;
    bool held;
  };
  const Case cases[] = {
      {"its start time", "started=" + started + "\n", true},
      {"no start time, as older copies wrote", "", true},
      {"another start time: its id names another process now",
       "started=" + std::to_string(std::stoull(started) + 1) + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_lock(c.start_line);
    open();
    if (c.held) {
      ASSERT_EQ(dialogs->messages.size(), 1u);
      EXPECT_EQ(dialogs->messages[0].text1, "The quiz has already been opened by another instance of Zentrova.");
      EXPECT_EQ(dialogs->messages[0].text2, HolderLine(pid));
      EXPECT_EQ(f.Quiz(), nullptr);
    } else {
      EXPECT_TRUE(dialogs->messages.empty());
      EXPECT_NE(f.Quiz(), nullptr);
      f.CloseProject();
    }
  }

  // Its holder ended: the lock naming it with its own start time is broken.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(zv_test::ScaledMs(20000))) << "sleep did not end when killed";
  write_lock("started=" + started + "\n");
  open();
  EXPECT_TRUE(dialogs->messages.empty());
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(f.windowTitle(), "epsilon");
}

// Things another user of a shared folder may leave under a project's lock file name, each with a
// file of the author's that the lock's write could reach through it.
enum class Planting { Pipe, Link, Folder, SecondName, OtherUsersFile };

struct PlantingCase {
  Planting planting;
  const char* what;
};
const PlantingCase kPlantings[] = {
    {Planting::Pipe, "a pipe nobody writes to"},
    {Planting::Link, "a link to a file of the author's"},
    {Planting::Folder, "a folder"},
    {Planting::SecondName, "a second name of a file of the author's"},
    {Planting::OtherUsersFile, "another user's file naming process 1 of this computer"},
};

// Plants `planting` at `lock` beside the author's file `victim`; false when this user cannot (only
// root gives a file to another user).
bool Plant(Planting planting, const std::string& lock, const std::string& victim) {
  std::ofstream(victim) << "The author's notes\n";
  switch (planting) {
    case Planting::Pipe:
      return ::mkfifo(lock.c_str(), 0444) == 0;
    case Planting::Link:
      return ::symlink(victim.c_str(), lock.c_str()) == 0;
    case Planting::Folder:
      return ::mkdir(lock.c_str(), 0755) == 0;
    case Planting::SecondName:
      return ::link(victim.c_str(), lock.c_str()) == 0;
    case Planting::OtherUsersFile:
      if (::geteuid() != 0) return false;
      std::ofstream(lock) << "user=mallory\nhost=" << QSysInfo::machineHostName().toStdString() << "\npid=1\n";
      return ::chown(lock.c_str(), 65534, 65534) == 0;
  }
  return false;
}

// What is at `path`, as far as a write, a removal or a replacement would change it.
std::string Snapshot(const std::string& path) {
  struct stat st = {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  return "file of user " + std::to_string(st.st_uid) + " with " + std::to_string(st.st_nlink) +
         " names: " + ReadAll(QString::fromStdString(path));
}

// A copy of the program that opens the project named by ZV_OPEN_BESIDE_PLANTING and writes on its
// output what the author was told and whether the project opened. Started only by the test below,
// which so sees an open that never returns as a copy that does not end.
class PlantedLockOpener : public MainFormFixture {};

TEST_F(PlantedLockOpener, TellsWhatOpeningTheProjectDid) {
  const QByteArray path = qgetenv("ZV_OPEN_BESIDE_PLANTING");
  if (path.isEmpty()) GTEST_SKIP() << "started only by the planted-lock test";
  zv::TMainForm& f = MakeForm();
  dialogs->open_names.push_back(QString::fromUtf8(path));
  f.itOpen->trigger();
  for (const auto& m : dialogs->messages) {
    std::printf("told: %d|%s|%s\n", m.kind, m.text1.toUtf8().constData(), m.text2.toUtf8().constData());
  }
  std::printf("told: %s\n", f.Quiz() ? "opened" : "not opened");
  std::fflush(stdout);
}

TEST_F(MainFormFixture, OpenBesideAPlantedLockNameNamesItPromptlyAndLeavesItAlone) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("planted");
  f.CloseProject();
  const std::string folder = fs::canonical(zv::AppFolders().MyQuizzesFolder).string() + "/";
  struct Copy {
    const PlantingCase* c;
    std::string lock, victim, lock_before, victim_before;
    std::unique_ptr<QProcess> process;
  };
  std::vector<Copy> copies;
  // Each opened in a copy of its own, all at once.
  for (const PlantingCase& c : kPlantings) {
    const std::string name = "planted" + std::to_string(copies.size());
    fs::copy_file(folder + "planted.pzv", folder + name + ".pzv");
    Copy copy{&c, folder + ".~lock." + name + ".pzv#", folder + name + "-notes.txt", {}, {}, nullptr};
    if (!Plant(c.planting, copy.lock, copy.victim)) continue;
    copy.lock_before = Snapshot(copy.lock);
    copy.victim_before = Snapshot(copy.victim);
    copy.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZV_OPEN_BESIDE_PLANTING", QString::fromStdString(folder + name + ".pzv"));
    copy.process->setProcessEnvironment(env);
    copy.process->start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=PlantedLockOpener.*")});
    copies.push_back(std::move(copy));
  }
  for (Copy& copy : copies) {
    SCOPED_TRACE(copy.c->what);
    const int limit = zv_test::ScaledMs(30000);
    if (!copy.process->waitForFinished(limit)) {
      copy.process->kill();
      copy.process->waitForFinished();
      ADD_FAILURE() << "the copy opening the project beside " << copy.c->what << " did not end within " << limit
                    << " ms: the open hangs";
      continue;
    }
    QStringList told;
    for (const QString& line : QString::fromUtf8(copy.process->readAllStandardOutput()).split('\n')) {
      if (line.startsWith("told: ")) told << line.mid(6);
    }
    const QString named = QString::fromStdString(copy.lock);
    EXPECT_EQ(told, QStringList({"1|Cannot open quiz.|" + named + " is not a lock file: remove it, or open a copy.",
                                 "not opened"}));
    EXPECT_EQ(Snapshot(copy.lock), copy.lock_before);
    EXPECT_EQ(Snapshot(copy.victim), copy.victim_before);
  }
}

TEST_F(MainFormFixture, SaveAsBesideAPlantedLockNameNamesItAndWritesNothing) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("mine");
  Type("x");
  const std::string folder = fs::canonical(zv::AppFolders().MyQuizzesFolder).string() + "/";
  for (const PlantingCase& c : kPlantings) {
    // A pipe is met by the open above, where a wait for a writer would not stop the suite.
    if (c.planting == Planting::Pipe) continue;
    SCOPED_TRACE(c.what);
    const std::string name = "target" + std::to_string(&c - kPlantings);
    const std::string lock = folder + ".~lock." + name + ".pzv#", victim = folder + name + "-notes.txt";
    if (!Plant(c.planting, lock, victim)) continue;
    const std::string lock_before = Snapshot(lock), victim_before = Snapshot(victim);
    dialogs->messages.clear();
    dialogs->save_names.push_back(QString::fromStdString(folder + name + ".pzv"));
    f.itSaveAs->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, 1);
    EXPECT_EQ(dialogs->messages[0].text1, "Cannot save quiz");
    EXPECT_EQ(dialogs->messages[0].text2,
              QString::fromStdString(lock) + " is not a lock file: remove it, or choose another name.");
    EXPECT_EQ(f.windowTitle(), "mine*");
    EXPECT_FALSE(fs::exists(folder + name + ".pzv"));
    EXPECT_EQ(Snapshot(lock), lock_before);
    EXPECT_EQ(Snapshot(victim), victim_before);
  }
}

// Answers the program's own Save As dialog with a file name, as the author types it, and every
// question box shown meanwhile with Yes, noting its question.
class OnScreenAnswers : public QObject {
 public:
  explicit OnScreenAnswers(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
  ~OnScreenAnswers() override { qApp->removeEventFilter(this); }
  int file_dialogs = 0;
  QStringList questions;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
      ++file_dialogs;
      QTimer::singleShot(0, dialog, [this, dialog] {
        // What is typed into the name box, once it has the keyboard, replaces the name offered.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        zv_test::Retype(name, name_);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        for (QAbstractButton* b : buttons->buttons()) {
          if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) zv_test::Click(b);
        }
      });
    } else if (auto* box = qobject_cast<zv::TMsgForm*>(watched)) {
      questions << box->lbInfo1->text() + "\n" + box->lbInfo2->text();
      QTimer::singleShot(0, box, [box] { zv_test::Click(box->btOK); });
    } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      questions << box->text();
      QTimer::singleShot(0, box, [box] { zv_test::Click(box->button(QMessageBox::Yes)); });
    }
    return false;
  }

 private:
  QString name_;
};

TEST_F(MainFormFixture, SaveAsOntoAHeldFileIsRefusedBeforeAskingToReplaceIt) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("held");
  NewSavedQuiz("free");
  f.CloseProject();
  const QString held = InMyQuizzes("held.pzv"), free = InMyQuizzes("free.pzv");
  const std::string held_bytes = ReadAll(held), free_bytes = ReadAll(free);
  zv::ProjectLock elsewhere;  // another copy's lock: its own flock, apart from the window's
  ASSERT_EQ(elsewhere.Lock(held.toStdString()), zv::ProjectLock::Result::Taken);
  NewSavedQuiz("mine");
  Type("x");
  dialogs->real_save_dialogs = true;
  {
    OnScreenAnswers answers("held.pzv");
    f.itSaveAs->trigger();
    EXPECT_EQ(answers.file_dialogs, 1);
    EXPECT_EQ(answers.questions, QStringList()) << "asked before the refusal";
  }
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].text1,
            "This file name is already used by another instance of Zentrova. Please choose another name.");
  EXPECT_EQ(ReadAll(held), held_bytes);
  EXPECT_EQ(f.windowTitle(), "mine*");

  // A file no other copy holds: replacing it is asked once, then done.
  {
    OnScreenAnswers answers("free.pzv");
    f.itSaveAs->trigger();
    EXPECT_EQ(answers.questions, QStringList({"free.pzv already exists.\nDo you want to replace it?"}));
  }
  EXPECT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(f.windowTitle(), "free");
  EXPECT_NE(ReadAll(free), free_bytes);
}

TEST_F(MainFormFixture, DamagedProjectEndsOnTheStartPageWithNothingOpen) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("good");
  const std::string good = ReadAll(InMyQuizzes("good.pzv"));
  f.CloseProject();
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"noise", std::string("\x13\x37 not a zip at all \x01\x02", 22)},
      {"cut", good.substr(0, good.size() / 2)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const QString path = InMyQuizzes(QString::fromLatin1(name) + ".pzv");
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("good.pzv")));  // something open before
    dialogs->messages.clear();
    EXPECT_FALSE(f.OpenProjectFile(path));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, 1);
    EXPECT_EQ(dialogs->messages[0].text1, "Cannot open quiz. The file is damaged or corrupted.");
    EXPECT_EQ(f.Quiz(), nullptr);
    EXPECT_TRUE(f.StartPageShown());
    EXPECT_EQ(f.windowTitle(), "Korvane Zentrova");
    EXPECT_EQ(WorkingFolders(), 0);
    zv::ProjectLock again;
    EXPECT_EQ(again.Lock(path.toStdString()), zv::ProjectLock::Result::Taken);
  }
}

TEST_F(MainFormFixture, SyntaxListFillsAndClearsAsTheQuizChanges) {
  zv::TMainForm& f = MakeForm();
  zv::TTextPage& page = *f.TextPage();
  zv::TSyntaxList& list = *page.SyntaxList();
  f.NewProject();
  EXPECT_EQ(list.Count(), 0);  // New runs no check
  Type("Two and two?");
  // Becoming modified checks again without opening the list: the question has no answer.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_FALSE(page.SyntaxLogShown());
  EXPECT_EQ(list.List()->topLevelItem(0)->text(0), "Category 1, Question 1");
  EXPECT_EQ(list.List()->topLevelItem(0)->text(1), "no answers");

  // Going to the finding's item from elsewhere.
  zv::TQEdit* name = &zv::EditorOf(Quiz().Categories[0]->NameText);
  ClickText(name);
  ASSERT_EQ(Outline(Quiz()).CurrentEdit, name);
  QTest::mouseClick(page.btLiveSyntaxCheck, Qt::LeftButton);  // opens the list
  ASSERT_TRUE(page.SyntaxLogShown());
  QTreeWidget* findings = list.List();
  QTest::mouseClick(findings->viewport(), Qt::LeftButton, {},
                    findings->visualItemRect(findings->topLevelItem(0)).center());
  ASSERT_TRUE(zv_test::AwaitKeyboard(findings));
  QTest::keyClick(findings, Qt::Key_Return);
  EXPECT_EQ(Outline(Quiz()).CurrentEdit, &zv::EditorOf(Quiz().Categories[0]->Questions[0]->QuestionText));

  // A type change asks first; then an answer, and a check comes out clean.
  dialogs->msg_answers = {1};
  page.ConvertQuestion(Quiz().Categories[0]->Questions[0]->Id, zv::kFillInBlank);
  EXPECT_EQ(dialogs->messages.back().text1, "Convert question 1 from 'Single Answer' to 'Fill In the Blank' ?");
  AddFromMenu(f, -2);
  Type("four");
  EXPECT_TRUE(f.RunSyntaxCheck());
  EXPECT_EQ(list.Count(), 0);

  // A finding opens the list on a check; the next quiz starts with an empty list.
  AddFromMenu(f, zv::kOrder);
  EXPECT_FALSE(f.RunSyntaxCheck());
  EXPECT_TRUE(page.SyntaxLogShown());
  EXPECT_TRUE(page.btLiveSyntaxCheck->isChecked());
  EXPECT_EQ(list.Count(), 2);  // blank question, no answers
  dialogs->save_answers = {Answer::No};
  f.NewProject();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(page.SyntaxLogShown());
}

TEST_F(MainFormFixture, DesignPageNeedsACleanCheck) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  f.btQuizDesign->trigger();
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Text);
  EXPECT_TRUE(f.btQuizCode->isChecked());
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].text1, "Cannot preview quiz.");
  EXPECT_EQ(dialogs->messages[0].text2, "There are syntax errors, please see 'Syntax Check' window for errors.");
  f.btQuizReports->trigger();
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Reports);
  EXPECT_FALSE(f.TextPage()->EditMenu()->menuAction()->isVisible());
}

TEST_F(MainFormFixture, WindowPlacementIsStoredAtCloseAndRestored) {
  {
    zv::TMainForm& f = MakeForm();
    f.resize(100, 100);
    EXPECT_GE(f.width(), 650);
    EXPECT_GE(f.height(), 500);
    f.setGeometry(40, 50, 700, 520);
    QApplication::processEvents();
    f.close();
    const auto stored = registry->ReadValue(zv::kSettingsKey, zv::kSettingsValue);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), zv::kSettingsRecordSize);
    zv::TSettingsData data;
    ASSERT_TRUE(zv::DecodeSettings(*stored, data));
    EXPECT_EQ(data.WindowState, zv::TWindowState::Normal);
    EXPECT_EQ(data.WindowBounds.Right - data.WindowBounds.Left, 700);
    EXPECT_EQ(data.WindowBounds.Bottom - data.WindowBounds.Top, 520);
  }
  form.reset();
  {
    zv::TMainForm& f = MakeForm();
    EXPECT_EQ(f.size(), QSize(700, 520));
    f.showMaximized();
    QApplication::processEvents();
    f.close();
    zv::TSettingsData data;
    ASSERT_TRUE(zv::DecodeSettings(*registry->ReadValue(zv::kSettingsKey, zv::kSettingsValue), data));
    EXPECT_EQ(data.WindowState, zv::TWindowState::Maximized);
    EXPECT_EQ(data.WindowBounds.Right - data.WindowBounds.Left, 700);  // the normal bounds stay
  }
}

TEST_F(MainFormFixture, CommandLineOpensOneExistingProjectFile) {
  const QString project = InMyQuizzes("cmd.PZV");
  std::ofstream(project.toStdString()) << "x";
  const QString text = InMyQuizzes("cmd.txt");
  std::ofstream(text.toStdString()) << "x";
  const struct {
    QStringList args;
    QString expected;
  } cases[] = {
      {{}, {}}, {{project}, project}, {{project, project}, {}}, {{text}, {}}, {{InMyQuizzes("missing.pzv")}, {}},
  };
  for (const auto& c : cases) {
    auto owned = std::make_unique<zv_test::ScriptedDialogs>();
    zv::TMainForm f(*registry, c.args, std::move(owned), players.Make());
    EXPECT_EQ(f.CommandLineFile(), c.expected) << c.args.join(' ').toStdString();
  }
}

TEST_F(MainFormFixture, RecentEntryWhoseFileWentAwayShowsTheMessage) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("gone");
  NewSavedQuiz("stays");
  f.CloseProject();
  ASSERT_EQ(f.IntroFrame()->RecentButtons.size(), 2u);
  fs::remove(InMyQuizzes("gone.pzv").toStdString());
  f.IntroFrame()->RecentButtons[1]->click();
  ASSERT_EQ(dialogs->system_errors.size(), 1u);
  EXPECT_EQ(dialogs->system_errors[0], "Cannot open the file. The file was not found.");
  EXPECT_TRUE(f.StartPageShown());
}

// Ctrl+A adds an answer to the question the cursor is in; on a category row, where there is none to add,
// the status line says why instead of nothing happening.
TEST_F(MainFormFixture, CtrlAOnACategoryRowSaysWhyInTheStatusLine) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  Type("Which rivers flow into the sea?");
  zv::TQuestion& question = *Quiz().Categories[0]->Questions[0];
  const std::size_t answers = question.Answers.size();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(question.Answers.size(), answers + 1);
  EXPECT_EQ(f.statusBar()->currentMessage(), "");

  ClickText(&zv::EditorOf(Quiz().Categories[0]->NameText));
  ASSERT_EQ(Outline(Quiz()).CurrentEdit, &zv::EditorOf(Quiz().Categories[0]->NameText));
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(question.Answers.size(), answers + 1);
  EXPECT_EQ(f.statusBar()->currentMessage(),
            "Ctrl+A adds an answer to the question the cursor is in; a category takes questions (Ctrl+Q).");
}

// Two recent projects of one name in different folders: each shows its folder, so the author can tell them
// apart; the folder's whole path where the folders share their name too. A name that stands alone shows none.
TEST_F(MainFormFixture, RecentListTellsRepeatedNamesApartByTheirFolders) {
  zv::TMainForm& f = MakeForm();
  const std::string my = zv::AppFolders().MyQuizzesFolder;
  for (const char* folder : {"2025", "2026", "a/2026"}) fs::create_directories(my + folder);
  for (const char* name : {"2025/gamma", "2026/gamma", "a/2026/gamma", "delta"}) NewSavedQuiz(name);
  f.CloseProject();
  QStringList shown;
  for (const QToolButton* b : f.IntroFrame()->RecentButtons) shown << b->text();
  const QString my_q = QString::fromStdString(fs::path(my).lexically_normal().string());
  EXPECT_EQ(shown, (QStringList{"delta", "gamma (" + my_q + "a/2026)", "gamma (" + my_q + "2026)", "gamma (2025)"}));
  QStringList menu;
  for (const QAction* a : f.OpenRecentMenu->actions()) menu << a->text();
  EXPECT_EQ(menu, shown);
}

// A second copy of the program started while this one runs reads the recent list from the settings
// store, so Save As and Open must store it when they change it, not only at close.
TEST_F(MainFormFixture, RecentListIsStoredWhenItChanges) {
  zv::TMainForm& f = MakeForm();
  const auto stored_recent = [&] {
    zv::TSettingsData copy;
    EXPECT_TRUE(zv::LoadSettings(zv::Registry(registry->root()), copy));
    return copy.RecentFiles;
  };
  const std::string first = InMyQuizzes("first.pzv").toStdString();
  const std::string second = InMyQuizzes("second.pzv").toStdString();

  f.itNew->trigger();
  Type(QStringLiteral("Question one"));
  dialogs->save_names.push_back(InMyQuizzes("first"));
  f.itSaveAs->trigger();
  EXPECT_EQ(stored_recent()[0], first);

  dialogs->save_names.push_back(InMyQuizzes("second"));
  f.itSaveAs->trigger();
  EXPECT_EQ(stored_recent()[0], second);
  EXPECT_EQ(stored_recent()[1], first);

  dialogs->open_names.push_back(InMyQuizzes("first.pzv"));
  f.itOpen->trigger();
  ASSERT_EQ(f.windowTitle(), "first");
  const auto after_open = stored_recent();
  EXPECT_EQ(after_open[0], first);
  EXPECT_EQ(after_open[1], second);
  EXPECT_TRUE(f.isVisible());  // all of it read before the window closes
}

// The start page's buttons and the "Open Recent" menu name their entries by slot, so both must
// follow the list each time an Open or Save As moves its entries.
TEST_F(MainFormFixture, OpenRecentOpensTheEntryItNamesAfterTheListMoved) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("alpha", "question of alpha");
  NewSavedQuiz("beta", "question of beta");
  f.itClose->trigger();
  ASSERT_EQ(f.IntroFrame()->RecentButtons.size(), 2u);
  QToolButton* alpha = f.IntroFrame()->RecentButtons[1];
  ASSERT_EQ(alpha->text(), "alpha");
  QTest::mouseClick(alpha, Qt::LeftButton);
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(f.windowTitle(), "alpha");

  // File > Open Recent > beta, clicked in the menu.
  QMenu* menu = f.OpenRecentMenu;
  QStringList captions;
  for (QAction* a : menu->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"alpha", "beta"}));
  menu->popup(f.mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents();
  QAction* beta = menu->actions().value(1);
  ASSERT_NE(beta, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(beta).center());
  QApplication::processEvents();
  ASSERT_NE(f.Quiz(), nullptr);
  EXPECT_EQ(f.windowTitle(), "beta");
  EXPECT_EQ(Quiz().Categories[0]->Questions[0]->QuestionText.Text, "Question of beta");

  // Save As moves the list too: the menu follows at once.
  dialogs->save_names.push_back(InMyQuizzes("gamma"));
  f.itSaveAs->trigger();
  EXPECT_EQ(f.windowTitle(), "gamma");
  captions.clear();
  for (QAction* a : menu->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"gamma", "beta", "alpha"}));
}

// Replaces the "quiz.xml" of a project file with what `edit` makes of it.
void EditProjectXml(const QString& file, const std::function<void(pugi::xml_document&)>& edit) {
  int code = 0;
  zip_t* zip = zip_open(file.toStdString().c_str(), 0, &code);
  ASSERT_NE(zip, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(zip, "quiz.xml", 0, &st), 0);
  std::string xml(st.size, '\0');
  zip_file_t* entry = zip_fopen(zip, "quiz.xml", 0);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(zip_fread(entry, xml.data(), xml.size()), static_cast<zip_int64_t>(xml.size()));
  zip_fclose(entry);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_eol));
  edit(doc);
  std::ostringstream out;
  doc.save(out, "\t");
  static std::string kept;  // libzip reads the buffer when the archive is closed
  kept = out.str();
  ASSERT_GE(zip_file_add(zip, "quiz.xml", zip_source_buffer(zip, kept.data(), kept.size(), 0), ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

// Clicks the outline's row whose top is `top` (surface coordinates), on its text.
void ClickRow(QWidget* surface, int top) {
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() / 2, top + 3));
}

// A question from another project whose answer carries an id beyond what a quiz may hold: adding
// an answer to it must not end the program, and the quiz saved afterwards opens again.
TEST_F(MainFormFixture, ImportedQuestionWithACraftedAnswerIdTakesNewAnswersAndReopens) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("other", "Imported question");
  AddFromMenu(f, -2);
  Type("Its answer");
  f.SaveCommand();
  ASSERT_TRUE(f.CloseProject());
  EditProjectXml(InMyQuizzes("other.pzv"), [](pugi::xml_document& doc) {
    pugi::xml_node item = doc.document_element().child("categories").first_child().first_child();
    item.child("answer").attribute("id").set_value(2147483647);
  });

  NewSavedQuiz("mine", "My own question");
  dialogs->open_names.push_back(InMyQuizzes("other.pzv"));
  bool imported = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<zv::TImportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->TreeView->topLevelItem(0)->setCheckState(0, Qt::Checked);  // what a click on its mark does
    QTest::mouseClick(form->btImport, Qt::LeftButton);
    imported = true;
  });
  f.itImport->trigger();
  ASSERT_TRUE(imported);
  ASSERT_EQ(Quiz().Categories.size(), 2u);
  zv::TQuestion& question = *Quiz().Categories[1]->Questions[0];
  ClickRow(Surface(), Outline(Quiz()).Row(question).GetTop());
  ASSERT_EQ(Outline(Quiz()).CurrentEdit, &zv::EditorOf(question.QuestionText));
  AddFromMenu(f, -2);
  Type("Added here");
  ASSERT_EQ(question.Answers.size(), 2u);
  EXPECT_EQ(question.Answers[1]->Texts()[0]->Text, "Added here");
  EXPECT_TRUE(dialogs->messages.empty());

  f.SaveCommand();
  ASSERT_TRUE(f.CloseProject());
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("mine.pzv")));
  EXPECT_TRUE(dialogs->messages.empty());
  EXPECT_EQ(OutlineTexts(Quiz()),
            "[Category 1] 1:My own question/10()[Category 1] 1:Imported question/10(Its answer;Added here;)");
}

// The introduction picture the project holds, gone from the working folder, is named by the save,
// which asks first, as for every other missing file.
TEST_F(MainFormFixture, SaveNamesAMissingIntroductionPictureAndAsks) {
  zv::TMainForm& f = MakeForm();
  const QString png = QString::fromStdString(box.str()) + "intro.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(png, "PNG"));
  NewSavedQuiz("pictured");
  QTimer::singleShot(0, [&] {
    zv::TPropertiesForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* p = qobject_cast<zv::TPropertiesForm*>(w); p && p->isVisible()) form = p;
    }
    ASSERT_NE(form, nullptr);
    form->SelectTab(2);
    form->ChooseFile = [&](const QString&) { return png; };
    QTest::mouseClick(form->btIntroductionLoad, Qt::LeftButton);
    QTest::mouseClick(form->btOK, Qt::LeftButton);
  });
  f.itProperties->trigger();
  ASSERT_TRUE(Quiz().HasIntroImage());
  f.SaveCommand();
  ASSERT_FALSE(Quiz().Modified);
  ASSERT_TRUE(dialogs->messages.empty());

  fs::remove(Quiz().GetIntroImageFileName());
  Type("!");
  dialogs->msg_answers.push_back(0);  // No: keep the file as it is
  f.SaveCommand();
  ASSERT_EQ(dialogs->messages.size(), 2u);  // the question, then why nothing was saved
  EXPECT_EQ(dialogs->messages[0].kind, 2);
  EXPECT_NE(dialogs->messages[0].text1.indexOf("\nquiz.jpg\n"), -1) << dialogs->messages[0].text1.toStdString();
  EXPECT_TRUE(Quiz().Modified);
}

// The course package is listed under the quiz's title: its title and identifiers follow every
// change of the title (Save As under a new name, the Properties dialog), unless the author set
// them apart in the manifest.
TEST_F(MainFormFixture, CourseTitleFollowsTheQuizTitle) {
  zv::TMainForm& f = MakeForm();
  auto course = [this] {
    const zv::TQuiz& q = Quiz();
    return q.Settings.CourseIdentifier + "|" + q.Settings.CourseTitle + "|" + q.Settings.ScoIdentifier + "|" +
           q.Settings.ScoTitle;
  };
  f.NewProject();
  EXPECT_EQ(course(), "Untitled|Untitled|Untitled|Untitled");
  dialogs->save_names.push_back(InMyQuizzes("chemistry"));
  f.itSaveAs->trigger();
  EXPECT_EQ(Quiz().Settings.Title, "chemistry");
  EXPECT_EQ(course(), "chemistry|chemistry|chemistry|chemistry");

  Quiz().Settings.CourseIdentifier = "CHEM-1";  // what the manifest dialog writes
  QTimer::singleShot(0, [&] {
    zv::TPropertiesForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* p = qobject_cast<zv::TPropertiesForm*>(w); p && p->isVisible()) form = p;
    }
    ASSERT_NE(form, nullptr);
    form->SelectTab(0);
    ASSERT_TRUE(zv_test::AwaitKeyboard(form->edTitle));
    form->edTitle->selectAll();
    QTest::keyClicks(form->edTitle, QStringLiteral("Chemistry 101"));
    QTest::mouseClick(form->btOK, Qt::LeftButton);
  });
  f.itProperties->trigger();
  EXPECT_EQ(Quiz().Settings.Title, "Chemistry 101");
  EXPECT_EQ(course(), "CHEM-1|Chemistry 101|Chemistry 101|Chemistry 101");
}

// A project file named with the upper-case extension is opened, and saved again, under its own name.
TEST_F(MainFormFixture, UpperCaseExtensionOpensAndSavesTheSameFile) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("loud", "kept text");
  f.CloseProject();
  ASSERT_TRUE(QFile::rename(InMyQuizzes("loud.pzv"), InMyQuizzes("loud.PZV")));
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("loud.PZV")));
  EXPECT_EQ(f.windowTitle(), "loud");
  Type(" more");
  f.SaveCommand();
  EXPECT_FALSE(Quiz().Modified);
  EXPECT_FALSE(QFile::exists(InMyQuizzes("loud.pzv")));
  f.CloseProject();
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("loud.PZV")));
  EXPECT_NE(Quiz().Categories[0]->Questions[0]->QuestionText.Text.find("more"), std::string::npos);
}

TEST_F(MainFormFixture, HyperlinkAddressIsPartOfTheDocument) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("links", "see here");
  zv::TTextPage& page = *f.TextPage();
  MakeLink(5, 9);
  ASSERT_FALSE(page.pLink->isHidden());
  Quiz().SetModified(false);
  zv_test::Retype(page.edURL, QStringLiteral("https://example.org/a"));
  EXPECT_TRUE(Quiz().Modified);
  f.SaveCommand();
  f.CloseProject();
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("links.pzv")));
  zv::TQEdit* reread = &zv::EditorOf(Quiz().Categories[0]->Questions[0]->QuestionText);
  ASSERT_EQ(reread->Doc.LinkRanges.size(), 1u);
  EXPECT_EQ(reread->Doc.LinkRanges[0].Url, "https://example.org/a");

  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "/bin/sh", "http://"}) {
    EXPECT_FALSE(zv::IsWebAddress(bad)) << bad;
  }
  for (const char* good : {"http://a.org", "HTTPS://a.org/x?y", "mailto:me@a.org", "ftp://a.org/f"}) {
    EXPECT_TRUE(zv::IsWebAddress(good)) << good;
  }
}

TEST(OutlineCommands, ButtonsAndMenusFollowTheFocusedItem) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  zv::TQuiz quiz;
  EXPECT_EQ(zv::GetEditButtonState(quiz), zv::EditButtonState{});
  const zv::AddMenuState empty = zv::GetAddMenuState(quiz);
  EXPECT_TRUE(empty.Category);
  EXPECT_FALSE(empty.Questions || empty.Answer);

  zv::TCategory* c = quiz.AddCategory();
  zv::TQuestion* tf = c->AddQuestion();
  tf->SetType(zv::kTrueFalse);
  tf->AddAnswer();
  tf->AddAnswer();
  Outline(quiz).SetCurrentEdit(&zv::EditorOf(*tf->Answers[1]->Texts()[0]));
  zv::EditButtonState s = zv::GetEditButtonState(quiz);
  EXPECT_FALSE(s.Remove);  // true/false answers stay
  EXPECT_TRUE(s.Up);
  EXPECT_FALSE(s.Down);
  EXPECT_FALSE(zv::GetAddMenuState(quiz).Answer);  // both already there
  Outline(quiz).SetCurrentEdit(&zv::EditorOf(tf->QuestionText));
  s = zv::GetEditButtonState(quiz);
  EXPECT_TRUE(s.Remove);
  EXPECT_FALSE(s.Up || s.Down);  // the only question

  // Which types the type menu offers.
  const struct {
    int type;
    bool with_answers;
    std::vector<int> offered;
  } types[] = {
      {zv::kMatch, true, {5}},     {zv::kMatch, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {zv::kTrueFalse, true, {0}}, {zv::kOrder, true, {1, 2, 3, 4, 6}},
      {zv::kNumerical, true, {7}},
  };
  for (const auto& t : types) {
    zv::TQuestion* q = c->AddQuestion();
    q->SetType(t.type);
    if (t.with_answers) {
      ASSERT_NE(q->AddAnswer(), nullptr);
    }
    std::vector<int> offered;
    const auto allowed = zv::AllowedQuestionTypes(*q);
    for (int i = 0; i < zv::kQuestionTypeCount; ++i) {
      if (allowed[i]) offered.push_back(i);
    }
    EXPECT_EQ(offered, t.offered) << "type " << t.type;
  }
}

TEST(QtPlatformBridge, MeasuresEveryStyle) {
  zv::BuildCharMetrics(zv::MakeQtCharMeasure(QStringLiteral("Sans"), 8));
  EXPECT_GT(zv::LineHeight, 1);
  EXPECT_GT(zv::CharMetric('W', zv::CharStyle::kPlain).width, zv::CharMetric('i', zv::CharStyle::kPlain).width);
  EXPECT_GE(zv::CharMetric('W', zv::CharStyle::kBold).width, zv::CharMetric('W', zv::CharStyle::kPlain).width);
  EXPECT_GT(zv::CharMetric(0x80, zv::CharStyle::kPlain).width, 0);  // the euro sign of Windows-1252
  EXPECT_GE(zv::MaxCharWidth, zv::CharMetric('W', zv::CharStyle::kBold).width);
}

TEST(QtPlatformBridge, SystemColoursFollowThePalette) {
  zv::InstallQtSystemColors();
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(pal);
  EXPECT_EQ(zv::ColorToHtml(0xFF000005), "#123456");
  zv::SetSystemColorResolver(nullptr);
}

}  // namespace
