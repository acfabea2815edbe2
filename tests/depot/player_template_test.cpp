// The default player template, published with a quiz through the real movie build and taken in the emulator:
// clicks, drags and typing drive it; what it traces (pages, answers judged, the finish) and the FSCommands it sends
// are compared with what the quiz's settings give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "depot/generator/script/script_compiler.h"
#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/certificate.h"
#include "document/model/database_link.h"
#include "document/model/design.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "platform/atomic_file.h"
#include "platform/bitmap_jpeg.h"
#include "platform/data_tree.h"
#include "publish/build_context.h"
#include "publish/export_quiz.h"
#include "publish/picture_io.h"
#include "publish/player_movie.h"
#include "reports/results_database.h"
#include "reports/sql_connection.h"
#include "swf/swf_control.h"
#include "swf/zix_parser.h"
#include "tests/build_paths.h"
#include "tests/depot/fake_smtp.h"
#include "tests/depot/movie_run.h"
#include "tests/depot/php_server.h"
#include "tests/publish/publish_fixture.h"
#include "tests/swf/swf_test_support.h"

namespace {

using zv::TAnswerEx;
using zv::TAnswerPair;
using zv::TQuestion;
using zv::TReportingMethod;

class PlayerTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zv::testing::MovieRunnerAvailable()) GTEST_SKIP() << "no emulator runner in this build";
    zv::InitCommonFolders();
    const std::string d = ZV_APP_DEPOT;
    zv::AppFolders().DepotFolder = d;
    zv::AppFolders().TemplatesFolder = d + "Templates/";
    zv::AppFolders().ObjectsFolder = d + "Objects/";
    zv::AppFolders().RadioButtonsFolder = zv::AppFolders().ObjectsFolder + "Radio Buttons/";
    zv::AppFolders().CheckBoxesFolder = zv::AppFolders().ObjectsFolder + "Check Boxes/";
    zv::AppFolders().PatternsFolder = d + "Patterns/";
    zv::AppFolders().TexturesFolder = d + "Textures/";
    zv::AppFolders().FontsFolder = d + "Fonts/";
    zv::AppFolders().DesignFolder = d + "Design/";
    zv::AppFolders().CaptionsFolder = d + "Captions/";
    play_ = std::filesystem::path(zv::AppFolders().TempRootFolder) / ("player-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(play_ / "overlay");
    zv::SetDataTreeRoots(d, (play_ / "overlay").string() + "/");
    quiz_ = std::make_unique<zv::TQuiz>();
    quiz_->FileTitle = "Sample";
    quiz_->Settings.Title = "A & <B> quiz";
    quiz_->Design.EmbedFont = getenv("ZV_EMBED") != nullptr;  // device text: the build needs no font files
    quiz_->Settings.ReportingEnabled = false;
    quiz_->Settings.PassingScore = 50;
  }

  void TearDown() override {
    quiz_.reset();
    std::error_code ec;
    if (!getenv("ZV_KEEP_PLAYER_TEST")) std::filesystem::remove_all(play_, ec);
    zv::FinalizeCommonFolders();
  }

  TQuestion* Add(int type, const std::string& text, const std::vector<std::string>& answers, int correct_mask) {
    if (!category_) category_ = quiz_->AddCategory();
    TQuestion* q = category_->AddQuestion();
    q->SetType(type);
    q->SetQuestionText(text);
    q->SetShuffle(false);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      zv::TAnswer* a = q->AddAnswer();
      if (auto* ex = dynamic_cast<TAnswerEx*>(a)) ex->AnswerText.SetText(answers[i]);
      if (auto* pair = dynamic_cast<TAnswerPair*>(a)) {
        pair->SetChoiceText(answers[i].substr(0, answers[i].find('=')));
        pair->SetMatchText(answers[i].substr(answers[i].find('=') + 1));
      }
      if (auto* choice = dynamic_cast<zv::TAnswerChoice*>(a); choice && (correct_mask & (1 << i)))
        choice->SetCorrect(true);
    }
    return q;
  }

  // Publishes the quiz and plays it with the drive script; the movie and "data.swf" lie side by side. With
  // `exported_`, the quiz goes through the export and plays from its content folder, with the device fonts its
  // page script hands the emulator.
  zv::testing::MovieRunResult Play(const std::string& drive,
                                   std::vector<std::pair<std::string, std::string>> params = {}, bool preview = false) {
    zv::BuildContext context;
    context.PreviewBuild = preview;
    const auto dir = play_ / "site";
    std::filesystem::create_directories(dir);
    zv::testing::MovieRunOptions options;
    if (exported_) {
      quiz_->Settings.OutputFolder = dir.string() + "/";
      quiz_->Settings.ViewOutput = false;
      quiz_->Settings.OpenFolder = false;
      zv::testing::QuietExportHost host;
      EXPECT_TRUE(zv::ExportQuiz(*quiz_, host, context)) << ::testing::PrintToString(host.errors);
      options.movie = dir / quiz_->FileTitle / (quiz_->FileTitle + ".swf");
      options.page_script = "ieupdate.js";
    } else {
      zv::BuildPlayerMovie(*quiz_, context, current_only_);
    }
    // The published movie reads back whole, through our reader and an independent parser.
    const std::string bytes = zv::ReadFileBytes(zv::MainMovieFile(*quiz_));
    zv::Zix_Parser reader;
    EXPECT_NO_THROW(reader.LoadFromMemory(bytes, "published"));
    EXPECT_EQ(reader.ShowFrameCount, reader.FrameCount);
    ZV_EXPECT_INDEPENDENT_PARSE(bytes);
    if (!exported_) {
      std::filesystem::copy_file(zv::MainMovieFile(*quiz_), dir / "Sample.swf",
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::copy_file(zv::DataMovieFile(*quiz_), dir / "data.swf",
                                 std::filesystem::copy_options::overwrite_existing);
      if (!data_override_.empty()) zv::WriteFileAtomic(dir / "data.swf", zv::BuildQuizDataMovie(data_override_));
      // The questions' media lie beside the movie, as the export copies them.
      for (const auto& entry : std::filesystem::directory_iterator(quiz_->QuizFolder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".jpg" || ext == ".flv" || ext == ".swf") {
          std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                     std::filesystem::copy_options::overwrite_existing);
        }
      }
      options.movie = dir / "Sample.swf";
    }
    options.width = quiz_->Settings.Width + view_margin_;
    options.height = quiz_->Settings.Height + view_margin_;
    options.timeout_ms = run_limit_ms_;
    options.params = std::move(params);
    options.drive = std::string(zv::testing::kPlayerDrivePrelude) + drive;
    options.backend = backend_;
    auto run = zv::testing::RunMovie(options);
    for (const std::string& line : run.console) {
      EXPECT_EQ(line.find("nsupported"), std::string::npos) << line;
    }
    return run;
  }

  // A JPEG of w x h pixels in two colours.
  static void Picture(const std::filesystem::path& file, int w, int h) {
    zv::Bitmap32 picture;
    picture.width = w;
    picture.height = h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) picture.pixels.push_back(x < w / 2 ? 0xFF3366CCu : 0xFFFFCC00u);
    }
    ASSERT_TRUE(zv::SaveBitmapAsJpeg(picture, file.string()));
  }

  static std::string Id(const TQuestion* q, int i) { return std::to_string(q->Answers[i]->Id); }

  // Drive-script steps: the question page of the given kind coming to rest, the verdict traced for a
  // question ("correct 10"), a click on one of its answers.
  static std::string AwaitQuestion(const TQuestion* q, const std::string& kind) {
    return "await question(\"" + std::to_string(q->Id) + " " + kind + "\");\n";
  }
  static std::string AwaitAnswered(const TQuestion* q, const std::string& verdict) {
    return "await expect(\"zvplayer:answered " + std::to_string(q->Id) + " " + verdict + "\");\n";
  }
  // The login page's fields typed into, (field, text) by field, and the page sent.
  // How a login page is sent once its fields are filled: its Login button, or Enter in the last field typed in.
  static constexpr const char* kLoginButton = "await press(\"button:login\");\n";
  static constexpr const char* kEnterInField = "await key(\"Enter\");\n";
  static std::string SendLogin(const std::vector<std::pair<std::string, std::string>>& fields,
                               const char* send = kLoginButton) {
    std::string script;
    for (const auto& [field, text] : fields) {
      script += "await press(\"field:" + field + "\"); await type(\"" + text + "\");\n";
    }
    return script + send;
  }
  static std::string PressAnswer(const TQuestion* q, int i) { return "await press(\"answer:" + Id(q, i) + "\");"; }

  static bool Traced(const zv::testing::MovieRunResult& run, const std::string& text) {
    for (const auto& t : run.traces) {
      if (t == text) return true;
    }
    return false;
  }

  std::filesystem::path play_;
  std::string backend_;
  std::string data_override_;  // quiz data to play instead of the quiz's own
  bool current_only_ = false;  // the build of the design preview's one question
  bool exported_ = false;      // played as exported, from the content folder beside the page
  int view_margin_ = 0;        // view wider and taller than the stage: what is drawn beyond it shows there
  int run_limit_ms_ = 120000;  // the longest a run may take
  std::unique_ptr<zv::TQuiz> quiz_;
  zv::TCategory* category_ = nullptr;
};

TEST_F(PlayerTemplateTest, EveryQuestionTypeJudgedAndScored) {
  TQuestion* tf = Add(0, "The sky is <b>blue</b>.", {"True", "False"}, 1);
  TQuestion* mc = Add(1, "2 + 2 = ?", {"3", "4", "5"}, 2);
  mc->Attempts = 2;
  mc->FeedbackMode = zv::TFeedbackMode::ByQuestion;
  mc->MediaType = zv::TMediaType::Picture;
  Picture(quiz_->QuizFolder / (std::to_string(mc->Id) + ".jpg"), 160, 120);
  mc->ReviewText = "Two and two make four.";
  TQuestion* mr = Add(2, "Pick the even numbers.", {"2", "3", "4"}, 5);
  mr->SetScenarioText("Numbers from 2 to 4.");
  mr->ScenarioIncluded = true;
  TQuestion* ed = Add(3, "The capital of France?", {"Paris"}, 0);
  TQuestion* wb = Add(4, "Snow is ___.", {"green", "white"}, 2);
  TQuestion* mdd = Add(5, "Match the pairs.", {"cat=meow", "dog=woof"}, 0);
  TQuestion* odd = Add(6, "Put in order.", {"first", "second"}, 0);
  TQuestion* cz = Add(8, "Click the corner.", {}, 0);
  cz->ClickArea = zv::TClickArea{0, 0, 50, 50, false};
  Picture(quiz_->QuizFolder / (std::to_string(cz->Id) + ".jpg"), 100, 80);
  quiz_->Design.Transition.Name = "push";  // every new question slides in
  quiz_->Design.TocIcons = true;
  quiz_->Settings.IntroductionText = "Welcome.\rTake your time.";
  Picture(quiz_->QuizFolder / "quiz.jpg", 200, 150);
  // Points: 10 each (a new question's), 80 at most; all right but the wrong first try at "mc", which a second
  // try mends, and the click map, clicked inside its 100 x 80 picture but outside the area.
  const std::string drive =
      R"(
await expect("zvplayer:page intro");
await at("button:start"); await shot(")" +
      (play_ / "intro.png").string() + R"(");
await press("button:start");
)" + AwaitQuestion(tf, "tf") +
      R"(await press("answer:1"); await press("button:submit");
)" + AwaitAnswered(tf, "correct 10") +
      R"(await shot(")" + (play_ / "tf.png").string() +
      R"(");
)" + AwaitQuestion(mc, "mc") +
      R"(await press("answer:1"); await press("button:submit");
)" + AwaitAnswered(mc, "wrong 0") +
      R"(await press("answer:2"); await press("button:submit");
)" + AwaitAnswered(mc, "correct 10") +
      R"(await shot(")" + (play_ / "mc.png").string() +
      R"(");
await press("button:next");
)" + AwaitQuestion(mr, "mr") +
      R"(await press("answer:1"); await press("answer:3"); await shot(")" + (play_ / "mr.png").string() + R"(");
await press("button:submit");
)" + AwaitAnswered(mr, "correct 10") +
      AwaitQuestion(ed, "ed") + R"(await press("field:answer"); await type("paris "); await shot(")" +
      (play_ / "ed.png").string() + R"(");
await press("button:submit");
)" + AwaitAnswered(ed, "correct 10") +
      AwaitQuestion(wb, "wb") + R"(await press("answer:2"); await shot(")" + (play_ / "wb.png").string() + R"(");
await press("button:submit");
)" + AwaitAnswered(wb, "correct 10") +
      AwaitQuestion(mdd, "mdd") + R"(await press("match:)" + Id(mdd, 0) + R"("); await press("slot:)" + Id(mdd, 0) +
      R"(");
const from = await at("match:)" +
      Id(mdd, 1) + R"("), to = await at("slot:)" + Id(mdd, 1) + R"(");
await drag(from.x, from.y, to.x, to.y);
await shot(")" +
      (play_ / "mdd.png").string() +
      R"(");
await press("button:submit");
)" + AwaitAnswered(mdd, "correct 10") +
      AwaitQuestion(odd, "odd") + R"(const first = await at("answer:1"), second = await at("answer:2");
await drag(first.x, first.y, second.x, second.y); await shot(")" +
      (play_ / "odd.png").string() + R"(");
await press("button:submit");
)" + AwaitAnswered(odd, "correct 10") +
      AwaitQuestion(cz, "cz") + R"(const pic = await at("picture");
await click(pic.x + 80, pic.y + 60); await shot(")" +
      (play_ / "cz.png").string() + R"(");
await press("button:submit");
)" + AwaitAnswered(cz, "wrong 0") +
      R"(await expect("zvplayer:finish 70 80 88 passed");
await shot(")" +
      (play_ / "finish.png").string() +
      R"(");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// Feedback by answer, the branch of the answer chosen, the finish action of a right answer, and the finish
// action sent to the preview window's host.
TEST_F(PlayerTemplateTest, FeedbackByAnswerAndBranches) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* first = Add(1, "Pick one.", {"right", "wrong"}, 1);
  TQuestion* skipped = Add(1, "Never asked.", {"a", "b"}, 1);
  TQuestion* last = Add(0, "Last.", {"True", "False"}, 1);
  first->FeedbackMode = zv::TFeedbackMode::ByAnswer;
  first->Attempts = 1;
  auto* wrong = dynamic_cast<zv::TAnswerChoice*>(first->Answers[1].get());
  wrong->Feedback = "Not <that> one";
  wrong->Action = last->Id;
  last->CorrectAction = -1;
  quiz_->Settings.FailAction = zv::TFinishAction::GoToUrl;
  quiz_->Settings.FailUrl = "http://example.test/again";
  const std::string drive = R"(
)" + AwaitQuestion(first, "mc") +
                            PressAnswer(first, 1) + R"( await press("button:submit");
)" + AwaitAnswered(first, "wrong 0") +
                            R"(await expect("zvplayer:feedback Not <that> one");
await press("button:next");
)" + AwaitQuestion(last, "tf") +
                            PressAnswer(last, 0) + R"( await press("button:submit");
await expect("zvplayer:finish 10 30 33 failed");
await expect("zvplayer:page finish");
await press("button:close");
await waitFsCommand("action");
)";
  // As the preview window plays it: a preview build, with "varw" set right after the movie is named,
  // which the player control hands over with the load.
  const auto run = Play(drive, {{"varw", "2.00"}}, true);
  ASSERT_EQ(run.exit, "done") << run.output;
  EXPECT_FALSE(Traced(run, "zvplayer:question " + std::to_string(skipped->Id) + " mc"));
  ASSERT_EQ(run.fscommands.size(), 1u) << run.output;
  EXPECT_EQ(run.fscommands[0], (std::pair<std::string, std::string>{"action", "1,http://example.test/again"}));
}

// A question's own limit moves on by itself; the quiz's limit ends the quiz.
TEST_F(PlayerTemplateTest, TimeLimitsEndQuestionAndQuiz) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* first = Add(1, "Quick!", {"a", "b"}, 1);
  first->TimeLimited = true;
  first->TimeMinutes = 0;
  first->TimeSeconds = 1;
  TQuestion* second = Add(1, "Slow.", {"a", "b"}, 1);
  quiz_->Settings.TimeLimited = true;
  quiz_->Settings.TimeMinutes = 0;
  quiz_->Settings.TimeSeconds = 3;
  const std::string drive = R"(
await expect("zvplayer:question )" +
                            std::to_string(first->Id) +
                            R"( mc");
await expect("zvplayer:question time up )" +
                            std::to_string(first->Id) + R"(", 10000);
await expect("zvplayer:question )" +
                            std::to_string(second->Id) +
                            R"( mc");
await expect("zvplayer:quiz time up", 10000);
await expect("zvplayer:finish 0 20 0 failed");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// Pre-set password and user accounts: a wrong login is refused and asked again, the right one lets the quiz
// begin. Accounts ask for the user id also in a quiz saved without the user-id flag (as the properties window
// saved accounts before it showed that flag ticked for them). Enter in the password field sends the page as its
// Login button does.
TEST_F(PlayerTemplateTest, LoginRefusedThenAccepted) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(0, "Logged in.", {"True", "False"}, 1);
  quiz_->Settings.AskPassword = true;
  struct Case {
    int method;
    bool ask_user_id;
    const char* user;
    const char* good;
    const char* send;
  };
  for (const Case& c : {Case{0, true, "anyone", "secret", kLoginButton}, Case{1, true, "ann", "pw1", kLoginButton},
                        Case{1, false, "bob", "pw2", kLoginButton}, Case{0, true, "anyone", "secret", kEnterInField}}) {
    SCOPED_TRACE(std::to_string(c.method) + (c.ask_user_id ? " asking the user id" : " without the user-id flag") +
                 ", sent by " + c.send);
    quiz_->Settings.AskUserId = c.ask_user_id;
    quiz_->Settings.PasswordMethod = static_cast<zv::TPasswordMethod>(c.method);
    quiz_->Settings.PasswordValue = "secret";
    std::ofstream(quiz_->QuizFolder / "ua.txt") << "ann,pw1\nbob,pw2\n";
    const std::string drive = std::string(R"(
await expect("zvplayer:page login");
)") + SendLogin({{"userid", c.user}, {"password", "pw3"}}, c.send) +
                              R"(await expect("zvplayer:login refused");
await expect("zvplayer:page login");
)" + SendLogin({{"userid", c.user}, {"password", c.good}}, c.send) +
                              R"(await expect("zvplayer:login accepted");
)" + AwaitQuestion(q, "tf");
    const auto run = Play(drive);
    ASSERT_EQ(run.exit, "done") << run.output;
  }
}

// All questions answered before one submission: finishing early is refused while one is open, then every
// question is judged at once.
TEST_F(PlayerTemplateTest, AllAtOnceJudgesEverythingAtTheEnd) {
  quiz_->Settings.ShowIntroduction = false;
  quiz_->Settings.SubmitOneAtATime = false;
  TQuestion* first = Add(0, "One.", {"True", "False"}, 1);
  TQuestion* second = Add(2, "Two.", {"x", "y"}, 3);
  const std::string drive = R"(
)" + AwaitQuestion(first, "tf") +
                            PressAnswer(first, 1) + R"(
await press("button:finish");
await expect("zvplayer:feedback You have not answered all the questions.");
await press("button:next");
)" + AwaitQuestion(second, "mr") +
                            PressAnswer(second, 0) + R"( )" + PressAnswer(second, 1) + R"(
await press("button:finish");
)" + AwaitAnswered(first, "wrong 0") +
                            AwaitAnswered(second, "correct 10") + R"(await expect("zvplayer:finish 10 20 50 passed");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// The design preview: a click names the element to the host, getcurrentobject answers what lies under a
// point, and customize() restyles the page from the design XML the host set. This runner's page hands root
// variables over only at load, so "previewoneq" travels with the load here; the program's own order (load,
// then SetVariable through the player control, no further call) is driven in
// tests/workspace/design_preview_picking_test.cpp.
TEST_F(PlayerTemplateTest, DesignPreviewAnswersItsHost) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(1, "Styled.", {"a", "b"}, 1);
  const std::string drive = R"(
)" + AwaitQuestion(q, "mc") +
                            R"(const answer = await at("answer:)" + Id(q, 0) + R"(");
await click(answer.x, answer.y);
post("trace", "under answer: " + callMovie("getcurrentobject", answer.x + 20, answer.y));
post("trace", "under title: " + callMovie("getcurrentobject", 60, 30));
post("trace", "read back: " + callMovie("zvGetVariable", "currentobject"));
const text = await at("question:)" +
                            std::to_string(q->Id) + R"(");
post("trace", "under question: " + callMovie("getcurrentobject", text.x, text.y));
await click(text.x, text.y);
callMovie("zvSetVariable", "nodedesign", '<design><design version="2000"><zvdisplay title="0"/></design></design>');
post("trace", "customized: " + callMovie("customize"));
await expect("zvplayer:page question"); await expect("zvplayer:settled");
post("trace", "after: " + callMovie("getcurrentobject", 60, 30));
)";
  const auto run = Play(drive, {{"varw", "2.00"}, {"previewoneq", "0"}}, true);
  ASSERT_EQ(run.exit, "done") << run.output;
  ASSERT_FALSE(run.fscommands.empty()) << run.output;
  ASSERT_EQ(run.fscommands.size(), 2u) << run.output;
  EXPECT_EQ(run.fscommands[0].first, "mc");  // the answer
  EXPECT_EQ(run.fscommands[1].first, "mc");  // the question text
  EXPECT_TRUE(Traced(run, "under question: Question")) << run.output;
  EXPECT_TRUE(Traced(run, "under answer: Answer")) << run.output;
  EXPECT_TRUE(Traced(run, "under title: Title")) << run.output;
  EXPECT_TRUE(Traced(run, "read back: Title")) << run.output;
  EXPECT_TRUE(Traced(run, "customized: true")) << run.output;
  EXPECT_TRUE(Traced(run, "after: Background")) << run.output;
  // Nothing was answered: a click in the design preview only names the element.
  for (const auto& t : run.traces) EXPECT_EQ(t.find("zvplayer:answered"), std::string::npos) << t;
}

// A category that asks for one question of three asks the one that must be included; the info badge shows the
// author's addresses; the slide transition between questions leaves the page working.
TEST_F(PlayerTemplateTest, CategoryDrawAndInfoBadge) {
  quiz_->Settings.ShowIntroduction = false;
  Add(1, "Maybe.", {"a", "b"}, 1);
  TQuestion* must = Add(1, "Always.", {"a", "b"}, 1);
  Add(1, "Maybe too.", {"a", "b"}, 1);
  must->MustInclude = true;
  category_->IncludeAll = false;
  category_->IncludeCount = 1;
  category_->Randomize = true;
  quiz_->Design.DisplayInfo = true;
  quiz_->Design.InfoEmail = "help@example.test";
  quiz_->Design.InfoWeb = "http://example.test/";
  const std::string drive = R"(
await expect("zvplayer:ready 1");
)" + AwaitQuestion(must, "mc") +
                            R"(await click(650 - 18, 18);
await expect("zvplayer:info help@example.test http://example.test/");
await press("button:closeinfo");
)" + PressAnswer(must, 0) + R"( await press("button:submit");
await expect("zvplayer:finish 10 10 100 passed");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// An expired quiz and one played outside its domain show their text instead of the quiz.
TEST_F(PlayerTemplateTest, ExpiryAndDomainLockRefuse) {
  quiz_->Settings.ShowIntroduction = false;
  Add(0, "Never shown.", {"True", "False"}, 1);
  for (const char* rule : {"expirationdate", "domainlock"}) {
    SCOPED_TRACE(rule);
    quiz_->Settings.Expires = std::string(rule) == "expirationdate";
    quiz_->Settings.ExpirationDate = 36526;  // 1 January 2000
    quiz_->Settings.ExpirationText = "This quiz has expired.";
    quiz_->Settings.DomainLock = !quiz_->Settings.Expires;
    quiz_->Settings.Domain = "example.test";
    quiz_->Settings.DomainText = "Not here.";
    const auto run =
        Play(std::string(R"(await expect("zvplayer:refused )") + rule + R"("); await expect("zvplayer:message ");)");
    ASSERT_EQ(run.exit, "done") << run.output;
    for (const auto& t : run.traces) EXPECT_EQ(t.find("zvplayer:page question"), std::string::npos);
  }
}

// The 15-minute break: offered below each question, taken after it, ended early by the taker.
TEST_F(PlayerTemplateTest, BreakTakenAfterAQuestion) {
  quiz_->Settings.ShowIntroduction = false;
  quiz_->Settings.AllowBreak = true;
  TQuestion* first = Add(0, "Before the break.", {"True", "False"}, 1);
  TQuestion* second = Add(0, "After the break.", {"True", "False"}, 1);
  const std::string drive = R"(
)" + AwaitQuestion(first, "tf") +
                            R"(await press("check:takebreak");
)" + PressAnswer(first, 0) + R"( await press("button:submit");
await expect("zvplayer:page break");
await press("button:resume");
)" + AwaitQuestion(second, "tf");
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// Runs `program` after the player's core script in a movie of its own, with `params` as its root variables,
// until it traces "#done".
zv::testing::MovieRunResult RunAfterPlayerCore(const std::string& program, const std::string& tag,
                                               const std::vector<std::pair<std::string, std::string>>& params = {}) {
  const std::string core = zv::ReadFileBytes(std::string(ZV_SCRIPTS_DIR) + "player_core.as");
  zv::FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<zv::FCTFileAttributes>(0));
  for (const auto& [source, name] : {std::pair{core, "player_core.as"}, std::pair{program, "program"}}) {
    auto action = std::make_unique<zv::FCTDoAction>();
    action->AddAction(zv::script::CompileScriptRecord(source, name));
    movie.Add(std::move(action));
  }
  movie.Add(std::make_unique<zv::FCTShowFrame>());
  const auto dir = std::filesystem::temp_directory_path() / ("zv_player_" + tag + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  zv::WriteFileAtomic(dir / (tag + ".swf"), movie.BuildFile(100 * 20, 100 * 20, 30, false));
  zv::testing::MovieRunOptions options;
  options.movie = dir / (tag + ".swf");
  options.until = "#done";
  options.timeout_ms = 120000;  // the web engine alone can take most of the default on a busy machine
  options.params = params;
  auto run = zv::testing::RunMovie(options);
  std::filesystem::remove_all(dir);
  return run;
}

// Player HTML of the quiz XML goes into text fields with its bold, italic, underline and link tags, every other
// character shown as written; typed answers compare with the plain text.
TEST(PlayerHtml, KeepsItsTagsAndShowsTheRestAsWritten) {
  if (!zv::testing::MovieRunnerAvailable()) GTEST_SKIP() << "no emulator runner in this build";
  const std::string program = R"(
trace(zvPlayerHtml("A & <B>"));
trace(zvPlayerHtml("<b>x</b> < y > z"));
trace(zvPlayerHtml("<b>a<a href=\"page.html\">b</b></a>"));
trace(zvPlayerHtml("<i><u>one</i>\rtwo</u>"));
trace(zvPlayerHtml("<a href=\"asfunction:OpenUrl,http://x.test/?a=1&b=2,width=640\">L</a>"));
trace(zvPlayerHtml("<script>"));
trace(zvPlainText("<b>Pa</b>ris <i>&</i> <u>x</u>"));
trace(typeof _global.OpenUrl);
trace("#done");
)";
  const auto run = RunAfterPlayerCore(program, "html");
  ASSERT_EQ(run.exit, "done") << run.output;
  const std::vector<std::string> expected = {
      "A &amp; &lt;B&gt;",
      "<b>x</b> &lt; y &gt; z",
      "<b>a<a href=\"page.html\" target=\"_blank\">b</b></a>",
      "<i><u>one</i><br>two</u>",
      "<a href=\"asfunction:OpenUrl,http://x.test/?a=1&amp;b=2,width=640\" target=\"_blank\">L</a>",
      "&lt;script&gt;",
      "Paris & x",
      "function",
      "#done"};
  EXPECT_EQ(run.traces, expected);
}

// Markup the author types into a text is shown as typed, and typed answers with "<" and "&" still compare
// equal; the editor's own bold still is bold.
TEST(PlayerHtml, TypedMarkupShowsAsText) {
  if (!zv::testing::MovieRunnerAvailable()) GTEST_SKIP() << "no emulator runner in this build";
  zv::TFormattedText typed(static_cast<zv::TCategory*>(nullptr));
  typed.Text = "<b>x</b> <a href=\"javascript:alert(1)\">y</a> &amp;";
  zv::TFormattedText bold(static_cast<zv::TCategory*>(nullptr));
  bold.Text = "a<b & c";
  bold.AddBold(1, 1);
  const std::string program = R"(
_root.createTextField("t", 1, 0, 0, 600, 100);
t.html = true;
t.htmlText = zvPlayerHtml(_root.typed);
trace(t.text);
trace(t.getTextFormat(3).bold + " " + t.getTextFormat(13).url);
t.htmlText = zvPlayerHtml(_root.bold);
trace(t.text);
trace(t.getTextFormat(0).bold + " " + t.getTextFormat(1).bold);
trace(zvPlainText(_root.bold) == "a<b & c");
trace("#done");
)";
  const auto run =
      RunAfterPlayerCore(program, "typed", {{"typed", typed.GetFlashHtml()}, {"bold", bold.GetFlashHtml()}});
  ASSERT_EQ(run.exit, "done") << run.output;
  const std::vector<std::string> expected = {
      "<b>x</b> <a href=\"javascript:alert(1)\">y</a> &amp;", "false ", "a<b & c", "true false", "true", "#done"};
  EXPECT_EQ(run.traces, expected);
}

// A review of more questions than the page holds scrolls inside its panel: the wheel over it moves it three lines,
// its arrow buttons are on the stage and move the text down to its last line and back.
TEST_F(PlayerTemplateTest, LongReviewScrolls) {
  quiz_->Settings.ShowIntroduction = false;
  quiz_->Settings.SubmitOneAtATime = false;
  quiz_->Settings.AllowFinishWithoutAnswering = true;
  quiz_->Design.ReviewButton = true;
  std::vector<TQuestion*> questions;
  for (int i = 1; i <= 30; ++i)
    questions.push_back(Add(0, "Statement number " + std::to_string(i) + ".", {"True", "False"}, 1));
  const auto run = Play(AwaitQuestion(questions[0], "tf") + R"(await press("button:finish");
await expect("zvplayer:page finish");
await press("button:review");
await expect("zvplayer:page review");
const down = await at("button:scrolldown");
if (down.y > 480 - 44) throw new Error("scroll button below the panel at " + down.y);
await wheel(down.x - 60, down.y - 20, -1);
await expect("zvplayer:scroll review 4 ");
let last = "";
for (let i = 0; i < 60 && !/ (\d+) \1$/.test(last); i++) {
  await click(down.x, down.y);
  last = await expect("zvplayer:scroll review ");
}
if (!/ (\d+) \1$/.test(last)) throw new Error("never reached the end: " + last);
await press("button:scrollup");
await expect("zvplayer:scroll review ");
)");
  ASSERT_EQ(run.exit, "done") << run.output;
  // "scroll review <first line shown> <last first line>": the end was reached, then the text went back up.
  std::vector<std::pair<int, int>> steps;
  for (const auto& t : run.traces) {
    if (t.rfind("zvplayer:scroll review ", 0) == 0) {
      const std::string rest = t.substr(23);
      steps.emplace_back(std::stoi(rest), std::stoi(rest.substr(rest.find(' ') + 1)));
    }
  }
  ASSERT_GE(steps.size(), 2u);
  EXPECT_GT(steps.front().second, 1);
  EXPECT_EQ(steps[steps.size() - 2].first, steps[steps.size() - 2].second);
  EXPECT_LT(steps.back().first, steps.back().second);
}

// Finish with the close action in a browser tab that no script opened (the browser keeps it open): the quiz
// says it is over and the page can be closed, rather than doing nothing.
TEST_F(PlayerTemplateTest, FinishWithCloseActionSaysTheQuizIsOver) {
  quiz_->Settings.ShowIntroduction = false;
  quiz_->Settings.PassAction = zv::TFinishAction::Close;
  TQuestion* q = Add(0, "Water is wet.", {"True", "False"}, 1);
  const auto run = Play(AwaitQuestion(q, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:page finish");
await press("button:close");
await expect("zvplayer:message The quiz is over. You can close this page now.");
)");
  ASSERT_EQ(run.exit, "done") << run.output;
}

// A fill-in answer whose text holds what looks like a format tag is judged by the text as written: typing
// "<i>" answers "<i>" right, and a formatted answer still takes its plain words.
TEST_F(PlayerTemplateTest, FillInAnswerHoldingATagIsJudgedAsWritten) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* tag = Add(3, "Which tag makes text italic?", {"<i>"}, 1);
  TQuestion* plain = Add(3, "Capital of France?", {"Paris"}, 1);
  dynamic_cast<TAnswerEx*>(plain->Answers[0].get())->AnswerText.AddItalic(1, 5);
  const auto run =
      Play(AwaitQuestion(tag, "ed") + R"(await press("field:answer"); await type("<i>"); await press("button:submit");
)" + AwaitAnswered(tag, "correct 10") +
           AwaitQuestion(plain, "ed") +
           R"(await press("field:answer"); await type("paris"); await press("button:submit");
)" + AwaitAnswered(plain, "correct 10"));
  ASSERT_EQ(run.exit, "done") << run.output;
}

// Letters of other alphabets in the quiz's title are drawn, as exported, in the embedded font and in device
// fonts alike: the title's band above the question shows ink in the title's colour (glyphs missing from the
// font leave it blank). The quiz's font and the device fonts have no CJK letters: those come from a face that
// has them. Each CJK title is a light letter four times, then a heavy one four times, all of one width: the
// heavy half of the title carries far more ink than the light one, where the missing-glyph box of the quiz's
// font would draw both halves alike.
TEST_F(PlayerTemplateTest, TitleShowsLettersOfOtherAlphabetsInEveryFont) {
  struct Letters {
    const char* alphabet;
    std::string title;
    bool light_then_heavy;
  };
  const Letters letters[] = {
      {"Greek, Cyrillic, Polish", "\xCE\xA9\xCE\xA9 \xD0\xB6\xD0\xB6 \xC4\x85\xC4\x85", false},
      // U+30FC (the long vowel mark) and U+66F8 (to write)
      {"Japanese", "\xE3\x83\xBC\xE3\x83\xBC\xE3\x83\xBC\xE3\x83\xBC\xE6\x9B\xB8\xE6\x9B\xB8\xE6\x9B\xB8\xE6\x9B\xB8",
       true},
      // U+4E00 (one) and U+56CA (bag)
      {"Chinese", "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE5\x9B\x8A\xE5\x9B\x8A\xE5\x9B\x8A\xE5\x9B\x8A",
       true},
  };
  struct Case {
    const Letters& letters;
    bool embedded;
  };
  std::vector<Case> cases;
  for (const bool embedded : {true, false}) {
    for (const Letters& l : letters) cases.push_back({l, embedded});
  }
  exported_ = true;
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(0, "Water is wet.", {"True", "False"}, 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Letters& c = cases[i].letters;
    SCOPED_TRACE(std::string(c.alphabet) + (cases[i].embedded ? ", embedded font" : ", device fonts"));
    quiz_->Design.EmbedFont = cases[i].embedded;
    quiz_->Settings.Title = c.title;
    const auto shot = play_ / ("letters" + std::to_string(i) + ".png");
    const auto run = Play(AwaitQuestion(q, "tf") + "await shot(\"" + shot.string() + "\");\n");
    ASSERT_EQ(run.exit, "done") << run.output;
    const zv::Bitmap32 page = zv::LoadPictureArgb(shot.string());
    // The title stands at the top left, above the question's caption line; the stage's frame and the info
    // badge at the top right lie outside this band. Ink by column.
    std::vector<int> ink(static_cast<std::size_t>(std::max(page.width, 0)), 0);
    for (int y = 8; y < 50 && y < page.height; ++y) {
      for (int x = 20; x < 560 && x < page.width; ++x) {
        const std::uint32_t p = page.pixels[static_cast<std::size_t>(y) * page.width + x];
        ink[x] += std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 128;  // not the white page
      }
    }
    int total = 0, first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
      total += ink[x];
      if (ink[x] != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    EXPECT_GT(total, 40);
    if (!c.light_then_heavy || first < 0) continue;
    int light = 0, heavy = 0;
    for (int x = first; x <= last; ++x) (2 * x < first + last ? light : heavy) += ink[x];
    EXPECT_GT(light, 0);
    EXPECT_GT(heavy, 2 * light) << "light half " << light << ", heavy half " << heavy;
  }
}

// A question taller than the page is shown smaller and its answers still take clicks where they are drawn.
TEST_F(PlayerTemplateTest, LongQuestionShrinksToFit) {
  quiz_->Settings.ShowIntroduction = false;
  std::vector<std::string> answers;
  for (int i = 1; i <= 14; ++i) answers.push_back("Answer number " + std::to_string(i));
  TQuestion* q = Add(1, "Which is the last?", answers, 1 << 13);
  const std::string drive = R"(
)" + AwaitQuestion(q, "mc") +
                            R"(const last = await at("answer:)" + Id(q, 13) + R"(");
if (last.y > 480 - 50) throw new Error("last answer below the page at " + last.y);
await click(last.x, last.y);
await shot(")" + (play_ / "long.png").string() +
                            R"(");
await press("button:submit");
)" + AwaitAnswered(q, "correct 10");
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// A question of 4,000 characters, in every design preset and every question type, as published: the page
// shows what the stage holds and nothing beyond it (the view is larger than the stage, so whatever is drawn
// past its right or bottom edge would show there), the answers lie on the stage above the buttons, the text
// scrolls by its arrows and by the wheel, and Submit judges the answer. The movie is built with one preset; the
// others reach it the way the design preview hands a design over, each redrawing the question page. The design
// preview's own build of one question shows it the same way.
TEST_F(PlayerTemplateTest, LongQuestionStaysInsideItsPanelInEveryPreset) {
  const std::vector<std::string> presets = {"ocean", "default", "forest", "slate"};
  zv::TDesignQuizTexts texts;
  ASSERT_TRUE(zv::LoadDesignPreset(std::string(ZV_APP_DEPOT) + "Design/ocean.zvdesign", quiz_->Design, texts));
  quiz_->Settings.ShowIntroduction = false;
  std::string text;
  for (int n = 1; text.size() < 4000; ++n) text += "Sentence " + std::to_string(n) + " of a question that goes on. ";
  text.resize(4000);
  std::vector<TQuestion*> questions = {Add(0, text, {"True", "False"}, 1),   Add(1, text, {"Red", "Green", "Blue"}, 1),
                                       Add(2, text, {"One", "Two"}, 1),      Add(3, text, {"Paris"}, 0),
                                       Add(4, text, {"green", "white"}, 2),  Add(5, text, {"cat=meow", "dog=woof"}, 0),
                                       Add(6, text, {"first", "second"}, 0), Add(8, text, {}, 0)};
  questions[7]->ClickArea = zv::TClickArea{0, 0, 50, 50, false};
  Picture(quiz_->QuizFolder / (std::to_string(questions[7]->Id) + ".jpg"), 100, 80);
  const std::vector<std::string> kinds = {"tf", "mc", "mr", "ed", "wb", "mdd", "odd", "cz"};
  std::string designs = "const designs = {";
  for (const auto& name : presets) {
    const std::string xml = zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "Design/" + name + ".zvdesign");
    std::string quoted;
    for (const char c : xml) {
      if (c == '\\' || c == '"') quoted += '\\';
      if (c == '\n' || c == '\r' || c == '\t') {
        quoted += ' ';
        continue;
      }
      quoted += c;
    }
    designs += "\"" + name + "\": \"" + quoted + "\",";
  }
  designs += "};\n";
  view_margin_ = 60;
  run_limit_ms_ = 400000;  // 33 pages of 4,000 characters, on a busy machine
  const int w = quiz_->Settings.Width, h = quiz_->Settings.Height;
  // An element of the page lies on the stage; an answer lies above the navigation bar (its top 44 pixels up).
  const std::string helpers = designs + "const W = " + std::to_string(w) + ", H = " + std::to_string(h) + R"(;
async function onStage(name, bottom) {
  const p = await at(name);
  if (p.x < 0 || p.y < 0 || p.x > W || p.y > (bottom || H)) throw new Error(name + " off the page at " + p.x + "," + p.y);
  return p;
}
async function design(name, page) {
  callMovie("zvSetVariable", "nodedesign", designs[name]);
  callMovie("customize");
  await question(page);
}
)";
  std::string drive = helpers;
  std::vector<std::string> shots;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const TQuestion* q = questions[i];
    const std::string page = std::to_string(q->Id) + " " + kinds[i];
    drive += "await question(\"" + page + "\");\n";
    // Each question sees every preset, starting one further each time, so Submit is pressed under each.
    for (std::size_t k = 0; k < presets.size(); ++k) {
      const std::string& preset = presets[(i + k + 1) % presets.size()];
      const std::string shot = (play_ / ("long-" + kinds[i] + "-" + preset + ".png")).string();
      shots.push_back(shot);
      const std::string last = q->Answers.empty()  ? "picture"
                               : kinds[i] == "ed"  ? "field:answer"
                               : kinds[i] == "mdd" ? "slot:" + Id(q, q->Answers.size() - 1)
                                                   : "answer:" + Id(q, q->Answers.size() - 1);
      drive += "await design(\"" + preset + "\", \"" + page + "\");\nawait onStage(\"" + last +
               "\", H - 44); await onStage(\"button:submit\"); await onStage(\"button:scrolldown\");\nawait shot(\"" +
               shot + "\");\n";
    }
    drive += R"(await press("button:scrolldown"); await expect("zvplayer:scroll text 4 ");
{ const t = await onStage("question:)" +
             std::to_string(q->Id) + R"("); await wheel(t.x, t.y, -1);
  await expect("zvplayer:scroll text 7 "); await wheel(t.x, t.y, 1); await expect("zvplayer:scroll text 4 "); }
)";
    if (kinds[i] == "ed") {
      drive += "await press(\"field:answer\"); await type(\"paris\");\n";
    } else if (kinds[i] == "mdd") {
      for (std::size_t a = 0; a < q->Answers.size(); ++a)
        drive += "await press(\"match:" + Id(q, a) + "\"); await press(\"slot:" + Id(q, a) + "\");\n";
    } else if (kinds[i] == "cz") {
      drive += "{ const pic = await onStage(\"picture\"); await click(pic.x + 10, pic.y + 10); }\n";
    } else if (kinds[i] != "odd") {
      drive += PressAnswer(q, 0) + "\n";
    }
    drive += "await press(\"button:submit\");\nawait expect(\"zvplayer:answered " + std::to_string(q->Id) + " \");\n";
  }
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  // The design preview shows the question being edited through the same page, in a build of its own.
  const TQuestion* edited = questions[1];
  Outline(*quiz_).CurrentEdit = &zv::EditorOf(edited->QuestionText);
  current_only_ = true;
  shots.push_back((play_ / "long-preview.png").string());
  const auto preview =
      Play(helpers + "await expect(\"zvplayer:ready 1\"); await question(\"" + std::to_string(edited->Id) +
               " mc\");\nawait onStage(\"answer:" + Id(edited, 2) +
               "\", H - 44); await onStage(\"button:scrolldown\"); await shot(\"" + shots.back() + "\");\n",
           {{"varw", "2.00"}, {"previewoneq", "1"}}, true);
  ASSERT_EQ(preview.exit, "done") << preview.output;
  // Beyond the stage's right and bottom edges the view keeps one colour (4 pixels left for the frame's shadow).
  for (const auto& shot : shots) {
    const zv::Bitmap32 view = zv::LoadPictureArgb(shot);
    ASSERT_EQ(view.width, w + view_margin_) << shot;
    const std::uint32_t back = view.pixels.back();
    int ink = 0;
    for (int y = 0; y < view.height; ++y) {
      for (int x = y < h + 4 ? w + 4 : 0; x < view.width; ++x) {
        ink += view.pixels[static_cast<std::size_t>(y) * view.width + x] != back;
      }
    }
    EXPECT_EQ(ink, 0) << shot;
  }
}

// A question cut to its page scrolls by the keyboard too: Down and Up a line, Page Down by what it shows.
TEST_F(PlayerTemplateTest, ArrowKeysScrollACutQuestion) {
  quiz_->Settings.ShowIntroduction = false;
  std::string text;
  for (int n = 1; text.size() < 4000; ++n) text += "Sentence " + std::to_string(n) + " of a question that goes on. ";
  TQuestion* q = Add(0, text, {"True", "False"}, 1);
  const std::string drive = AwaitQuestion(q, "tf") + R"(
const t = await at("question:)" +
                            std::to_string(q->Id) +
                            R"(");
await click(t.x, t.y);
await key("Down"); await expect("zvplayer:scroll text 2 ");
await key("Up"); await expect("zvplayer:scroll text 1 ");
await key("PageDown");
const paged = +(await expect("zvplayer:scroll text ")).split(" ")[2];
if (paged < 3) throw new Error("Page Down moved to line " + paged);
await shot(")" + (play_ / "keys.png").string() +
                            R"(");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// A question cut to its page shows whole lines in every preset: the last line the field shows is as tall as
// the others, and no part of the line after it shows under it. Lines are the bands of rows holding the text's
// ink between the field's top and bottom, which its scroll arrows mark.
TEST_F(PlayerTemplateTest, CutQuestionShowsWholeLinesInEveryPreset) {
  const std::vector<std::string> presets = {"default", "ocean", "forest", "slate"};
  quiz_->Settings.ShowIntroduction = false;
  std::string text;
  for (int n = 1; text.size() < 4000; ++n) text += "Sentence " + std::to_string(n) + " of a question that goes on. ";
  TQuestion* q = Add(1, text, {"Red", "Green", "Blue"}, 1);
  std::string drive = "const designs = {";
  for (const auto& name : presets) {
    std::string quoted;
    for (const char c : zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "Design/" + name + ".zvdesign")) {
      if (c == '\\' || c == '"') quoted += '\\';
      quoted += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    drive += "\"" + name + "\": \"" + quoted + "\",";
  }
  const std::string page = std::to_string(q->Id) + " mc";
  drive += "};\n" + AwaitQuestion(q, "mc");
  for (const auto& name : presets) {
    // The field's top and right at the up arrow, its bottom at the down arrow (each 18 pixels, 4 to its right).
    drive += "callMovie(\"zvSetVariable\", \"nodedesign\", designs[\"" + name +
             "\"]); callMovie(\"customize\"); await question(\"" + page + R"(");
{ const up = await at("button:scrollup"), down = await at("button:scrolldown");
  await shot(")" +
             (play_ / ("cut-" + name)).string() +
             R"(-" + (up.x - 13) + "-" + (up.y - 9) + "-" + (down.y + 9) + ".png"); }
)";
  }
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  for (const auto& name : presets) {
    SCOPED_TRACE(name);
    std::filesystem::path shot;
    for (const auto& e : std::filesystem::directory_iterator(play_)) {
      if (e.path().filename().string().rfind("cut-" + name + "-", 0) == 0) shot = e.path();
    }
    ASSERT_FALSE(shot.empty());
    int right = 0, top = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(shot.filename().string().substr(5 + name.size()).c_str(), "%d-%d-%d", &right, &top, &bottom),
              3);
    const zv::Bitmap32 view = zv::LoadPictureArgb(shot.string());
    const auto light = [&view](int x, int y) {
      const std::uint32_t c = view.pixels[static_cast<std::size_t>(y) * view.width + x];
      return static_cast<int>((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10;
    };
    // A row holds ink where a pixel stands far from the row's usual lightness.
    std::vector<std::pair<int, int>> bands;  // first and last row of each line
    for (int y = top; y < bottom; ++y) {
      std::vector<int> row;
      for (int x = right - 300; x < right; ++x) row.push_back(light(x, y));
      std::vector<int> sorted = row;
      std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
      const int usual = sorted[sorted.size() / 2];
      const bool ink = std::any_of(row.begin(), row.end(), [usual](int v) { return std::abs(v - usual) > 90; });
      if (!ink) continue;
      if (!bands.empty() && bands.back().second == y - 1) {
        bands.back().second = y;
      } else {
        bands.push_back({y, y});
      }
    }
    ASSERT_GE(bands.size(), 4u);
    std::vector<int> heights;
    for (const auto& b : bands) heights.push_back(b.second - b.first + 1);
    std::vector<int> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    const int usual = sorted[sorted.size() / 2];
    EXPECT_GE(heights.back(), usual - 2) << "the last line shows " << heights.back() << " of " << usual << " rows; "
                                         << shot;
    EXPECT_LT(bands.back().second, bottom - 1) << shot;
  }
}

// Points by answer (the chosen answers' points, the best or the positive sum as the most) and finishing with a
// question unanswered when the quiz allows it (all questions at once, where the properties window offers it).
TEST_F(PlayerTemplateTest, PointsByAnswerAndFinishingEarly) {
  quiz_->Settings.ShowIntroduction = false;
  quiz_->Settings.SubmitOneAtATime = false;
  quiz_->Settings.AllowFinishWithoutAnswering = true;
  TQuestion* single = Add(1, "Single.", {"best", "some", "none"}, 1);
  TQuestion* multiple = Add(2, "Multiple.", {"three", "minus one", "four"}, 5);
  TQuestion* never = Add(0, "Left unanswered.", {"True", "False"}, 1);
  for (TQuestion* q : {single, multiple}) q->ScoreMode = zv::TScoreMode::ByAnswer;
  const int points[2][3] = {{5, 2, 0}, {3, -1, 4}};
  for (int i = 0; i < 3; ++i) {
    single->Answers[i]->Points = points[0][i];
    multiple->Answers[i]->Points = points[1][i];
  }
  // Most: 5 (best single answer) + 7 (positive sum) + 10 = 22; taken: 2 + (3 - 1) = 4, 18 %, which falls into
  // one of the quiz's grades.
  quiz_->Settings.ResultType = zv::TResultType::GradeLevel;
  const zv::TGrade* grade = nullptr;
  for (const auto& g : quiz_->Grades.Items) {
    if (g->From <= 18 && 18 <= g->To) grade = g.get();
  }
  ASSERT_NE(grade, nullptr);
  const std::string drive = AwaitQuestion(single, "mc") + PressAnswer(single, 1) + R"( await press("button:next");
)" + AwaitQuestion(multiple, "mr") +
                            PressAnswer(multiple, 0) + " " + PressAnswer(multiple, 1) +
                            R"( await press("button:next");
)" + AwaitQuestion(never, "tf") +
                            R"(await press("button:finish");
)" + AwaitAnswered(single, "wrong 2") +
                            AwaitAnswered(multiple, "wrong 2") +
                            R"(await expect("zvplayer:finish 4 22 18 failed grade )" + std::to_string(grade->Id) +
                            R"(");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// A link inside a word does not break the word: a match tile whose word holds a link wraps at the space, so it
// looks exactly like the tile of the same words without the link (a link carries no look of its own here).
TEST_F(PlayerTemplateTest, LinkInsideAWordWrapsAtTheSpace) {
  quiz_->Settings.ShowIntroduction = false;
  // Wider than a match tile on a 650-pixel stage, so each tile wraps once.
  TQuestion* q = Add(5, "Match.", {"A=Light drives photosynthesis", "B=Light drives photosynthesis"}, 0);
  auto* linked = dynamic_cast<zv::TAnswerPair*>(q->Answers[1].get());
  ASSERT_NE(linked, nullptr);
  linked->MatchText.AddLink(16, 17)->Url = "http://example.test/";  // "ph<a>ot</a>osynthesis"
  const auto shot = play_ / "link.png";
  const auto run = Play(AwaitQuestion(q, "mdd") + "await shot(\"" + shot.string() + "\");\n");
  ASSERT_EQ(run.exit, "done") << run.output;
  auto centre = [&](const std::string& name) {
    for (const auto& t : run.traces) {
      if (t.rfind("zvplayer:at " + name + " ", 0) == 0) {
        const std::string rest = t.substr(13 + name.size());
        return std::make_pair(std::stoi(rest), std::stoi(rest.substr(rest.find(' ') + 1)));
      }
    }
    ADD_FAILURE() << "no place of " << name;
    return std::make_pair(0, 0);
  };
  const auto plain = centre("match:" + Id(q, 0));
  const auto link = centre("match:" + Id(q, 1));
  const zv::Bitmap32 page = zv::LoadPictureArgb(shot.string());
  ASSERT_GT(page.width, plain.first + 90);
  // Where each tile's upper and lower line of white letters ends (tiles are dark, 40-odd pixels high): a word
  // moved to the other line ends them tens of pixels apart.
  const auto line_ends = [&](std::pair<int, int> c) {
    std::pair<int, int> ends{-1, -1};
    for (int dy = -16; dy <= 16; ++dy) {
      for (int dx = -80; dx <= 90; ++dx) {
        const std::uint32_t p = page.pixels[static_cast<std::size_t>(c.second + dy) * page.width + c.first + dx];
        if (std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 150) continue;
        int& end = dy < 0 ? ends.first : ends.second;
        end = std::max(end, dx);
      }
    }
    return ends;
  };
  const auto plain_ends = line_ends(plain);
  const auto link_ends = line_ends(link);
  EXPECT_GT(plain_ends.first, 0);
  EXPECT_NEAR(link_ends.first, plain_ends.first, 3);
  EXPECT_NEAR(link_ends.second, plain_ends.second, 3);
}

// The design's "Audio Button" puts a button on the page of a question that has a sound, which plays that sound
// again; without the button the sound still plays as the question comes into view.
TEST_F(PlayerTemplateTest, AudioButtonPlaysTheQuestionSoundAgain) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(0, "Listen: is it a bell?", {"True", "False"}, 1);
  zv::WriteFileAtomic(quiz_->QuizFolder / (std::to_string(q->Id) + ".mp3"), std::string("ID3\3\0\0\0\0\0\0", 10));
  const std::string sound = "zvplayer:sound " + std::to_string(q->Id) + ".mp3";
  for (const bool button : {true, false}) {
    SCOPED_TRACE(button ? "with the button" : "without the button");
    quiz_->Design.DisplayAudio = button;
    const std::string drive =
        AwaitQuestion(q, "tf") +
        (button ? "await press(\"button:audio\"); await expect(\"" + sound + "\");\n"
                : "await press(\"answer:1\"); await press(\"button:submit\");\n" + AwaitAnswered(q, "correct 10"));
    const auto run = Play(drive);
    ASSERT_EQ(run.exit, "done") << run.output;
    EXPECT_EQ(std::count(run.traces.begin(), run.traces.end(), sound), button ? 2 : 1);
    EXPECT_EQ(std::count_if(run.traces.begin(), run.traces.end(),
                            [](const std::string& t) { return t.rfind("zvplayer:at button:audio ", 0) == 0; }),
              button ? 1 : 0);
  }
}

// The finish page names what decides the result: the passing score, or with grades the grade the score falls
// in and its range (a quiz decided by grades has no passing score to show). Half the points: 50%.
TEST_F(PlayerTemplateTest, FinishPageShowsWhatDecidesTheResult) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* right = Add(0, "Water is wet.", {"True", "False"}, 1);
  TQuestion* wrong = Add(0, "Fire is cold.", {"True", "False"}, 2);
  const std::string drive = AwaitQuestion(right, "tf") + PressAnswer(right, 0) + R"( await press("button:submit");
)" + AwaitQuestion(wrong, "tf") +
                            PressAnswer(wrong, 0) + R"js( await press("button:submit");
await expect("zvplayer:page finish"); await expect("zvplayer:line Your Score: 50% (10/20)");
)js";
  struct Case {
    std::uint8_t result_type;
    std::string shown, not_shown;
  };
  // The default grades: Good runs from 50 to 74.
  for (const Case& c : {Case{0, "Passing Score: 50%", "Grade"}, Case{1, "Grade: Good (50-74%)", "Passing Score"}}) {
    SCOPED_TRACE(c.shown);
    quiz_->Settings.ResultType = static_cast<zv::TResultType>(c.result_type);
    const auto run = Play(drive);
    ASSERT_EQ(run.exit, "done") << run.output;
    EXPECT_TRUE(Traced(run, "zvplayer:line " + c.shown)) << run.output;
    for (const auto& t : run.traces) EXPECT_EQ(t.find("zvplayer:line " + c.not_shown), std::string::npos) << t;
  }
}

// The online check: the login goes to the server's login script beside the movie, which refuses a wrong
// password (HTTP 403) and accepts a right one.
TEST_F(PlayerTemplateTest, OnlineLoginAsksTheServerScript) {
  const auto root = play_ / "server";
  std::filesystem::create_directories(root);
  std::string script = zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "PHP/login.php");
  const std::string marker = "$ZV_ACCOUNTS = [\n";
  const std::size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos);
  script.insert(at + marker.size(), "    'ann' => 'pa$$',\n");
  zv::WriteFileAtomic(root / "login.php", script);
  zv::WriteFileAtomic(root / "zv_answer.php", zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "PHP/zv_answer.php"));
  zv::testing::PhpServer server(ZV_PHP, root);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());

  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(0, "Logged in.", {"True", "False"}, 1);
  quiz_->Settings.AskUserId = true;
  quiz_->Settings.AskPassword = true;
  quiz_->Settings.PasswordMethod = zv::TPasswordMethod::OnlineCheck;
  quiz_->Settings.PasswordUrl = "login.php";
  const std::string drive = R"(
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "ann"}, {"password", "pa$"}}) +
                            R"(await expect("zvplayer:login refused");
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "ann"}, {"password", "pa$$"}}) +
                            R"(await expect("zvplayer:login accepted");
)" + AwaitQuestion(q, "tf");
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// A required custom field must be filled before the quiz begins; without a password nothing else is checked.
TEST_F(PlayerTemplateTest, RequiredCustomField) {
  quiz_->Settings.ShowIntroduction = false;
  TQuestion* q = Add(0, "Logged in.", {"True", "False"}, 1);
  quiz_->Settings.AskUserId = true;
  quiz_->Settings.AskCustomField = true;
  quiz_->Settings.CustomFieldRequired = true;
  const std::string drive = R"(
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "ann"}}) +
                            R"(await expect("zvplayer:page login");
await expect("zvplayer:message Please fill in all the fields.");
)" + SendLogin({{"userid", "ann"}, {"custom", "Group 7"}}) +
                            R"(await expect("zvplayer:login accepted");
)" + AwaitQuestion(q, "tf");
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// Quiz data that is not a quiz shows a message instead of a page that never comes.
TEST_F(PlayerTemplateTest, DamagedQuizDataShowsAMessage) {
  Add(0, "Unused.", {"True", "False"}, 1);
  for (const char* data : {"<quiz><general>", "no XML at all", "<other/>"}) {
    SCOPED_TRACE(data);
    data_override_ = data;
    const auto run = Play(R"(await expect("zvplayer:page message");)");
    ASSERT_EQ(run.exit, "done") << run.output;
  }
}

// The design preview's build of the question being edited: the player asks just that one. The variables
// travel with the load (see DesignPreviewAnswersItsHost for why and where the program's order is driven).
TEST_F(PlayerTemplateTest, CurrentQuestionPreview) {
  Add(0, "First.", {"True", "False"}, 1);
  TQuestion* current = Add(2, "Being edited.", {"x", "y"}, 1);
  Add(0, "Last.", {"True", "False"}, 1);
  Outline(*quiz_).CurrentEdit = &zv::EditorOf(current->QuestionText);
  current_only_ = true;
  const auto run =
      Play(R"(await expect("zvplayer:ready 1"); await question(")" + std::to_string(current->Id) + R"( mr");)",
           {{"varw", "2.00"}, {"previewoneq", "1"}}, true);
  ASSERT_EQ(run.exit, "done") << run.output;
  for (const auto& t : run.traces) EXPECT_EQ(t.find("zvplayer:page intro"), std::string::npos) << t;
}

// The results database's view of the quiz, for importing what the server stored.
class ImportingQuiz : public zv::ReportsQuiz {
 public:
  explicit ImportingQuiz(std::string id) : id_(std::move(id)) {}
  std::string QuizId() const override { return id_; }
  bool ReportingEnabled() const override { return true; }
  TReportingMethod ReportingMethod() const override { return TReportingMethod::Scorevault; }
  bool FinishSaveButton() const override { return false; }
  std::string WriteQuizXml() override { return {}; }
  void SetModified(bool) override {}
  void SaveProject() override {}

 private:
  std::string id_;
};

class QuietHost : public zv::ReportsHost {
 public:
  bool ShowMessage(zv::MessageKind, const std::string& text, const std::string&) override {
    messages.push_back(text);
    return true;
  }
  std::vector<std::string> messages;
};

// The quiz as published after its third stored revision.
class ThirdRevision : public zv::DatabaseLink {
 public:
  int GetLastRevision() override { return 3; }
  std::optional<int> CheckedRevision() override { return 3; }
  void SuspendDatabase() override {}
  void ResumeDatabase() override {}
};

class PlayerReportingTest : public PlayerTemplateTest {
 protected:
  void SetUp() override {
    PlayerTemplateTest::SetUp();
    if (IsSkipped()) return;
    quiz_->Settings.QuizId = "0123456789abcdef0123456789abcdef";
    quiz_->Database = &revision_;
    quiz_->Settings.ShowIntroduction = false;
    quiz_->Settings.ReportingEnabled = true;
    quiz_->Settings.AllowContinue = false;
    root_ = play_ / "server";
    std::filesystem::create_directories(root_ / "storage");
  }
  void TearDown() override {
    if (quiz_) quiz_->Database = nullptr;
    PlayerTemplateTest::TearDown();
  }

  // Copies a deployed server script from the data tree into the server's folder.
  // A file of the program's PHP folder on the test's server, with the answer functions every script requires
  // from its own folder beside it, as the export deploys them.
  void Deploy(const std::string& from, const std::string& to) {
    zv::WriteFileAtomic(root_ / to, zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "PHP/" + from));
    zv::WriteFileAtomic((root_ / to).parent_path() / "zv_answer.php",
                        zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "PHP/zv_answer.php"));
  }

  // The quiz's own results store on a server of the test, which another learner's result has filled: it holds
  // one result per quiz. The save script beside it.
  void UseFullStore(zv::testing::PhpServer& server) {
    Deploy("storage/pipe.php", "storage/pipe.php");
    zv::WriteFileAtomic(root_ / "storage" / ("readkey-" + quiz_->Settings.QuizId + ".php"), "<?php\nreturn 'k';\n");
    zv::WriteFileAtomic(root_ / "storage" / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
    Deploy("savetodisk.php", "savetodisk.php");
    ASSERT_TRUE(server.Running());
    ASSERT_EQ(
        server
            .Post("/storage/pipe.php", {{"action", "store"},
                                        {"quizid", quiz_->Settings.QuizId},
                                        {"session", "Other"},
                                        {"result", "<quiz><general><quizid>" + quiz_->Settings.QuizId +
                                                       "</quizid></general><interactions></interactions></quiz>"}})
            .body,
        "status=ok");
    backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
    quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
    quiz_->Settings.ScorevaultPreset = false;
    quiz_->Settings.ScorevaultUrl = "storage/pipe.php";
  }

  static std::string SessionOf(const zv::testing::MovieRunResult& run) {
    for (const auto& t : run.traces) {
      if (t.rfind("zvplayer:session ", 0) == 0) return t.substr(17);
    }
    return {};
  }

  ThirdRevision revision_;
  std::filesystem::path root_;
};

// Method 4: after each question the store holds the attempt "In Progress", at the end the final result, which
// imports into the results database with one interaction per question taken, in the order taken.
TEST_F(PlayerReportingTest, StoredResultImportsWithEveryInteraction) {
  Deploy("storage/pipe.php", "storage/pipe.php");
  // Reading the store back needs the quiz's read key, deployed beside the script as the export does.
  const std::string key = "5e1f0c2a9b7d4e3f8a6c1b0d2e4f6a8c";
  zv::WriteFileAtomic(root_ / "storage" / ("readkey-" + quiz_->Settings.QuizId + ".php"),
                      "<?php\nreturn '" + key + "';\n");
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "storage/pipe.php";
  quiz_->Settings.AskUserId = true;
  quiz_->Settings.AskCustomField = true;
  quiz_->Settings.Title = "Rivers & <Lakes>";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  TQuestion* mr = Add(2, "Pick the rivers.", {"Nile", "Alps", "Rhine"}, 0b101);
  TQuestion* ed = Add(3, "Capital of France?", {"Paris"}, 1);
  const std::string get =
      "'/movie/storage/pipe.php?action=get&quizid=" + quiz_->Settings.QuizId + "&key=" + key + "&session=' + session";
  const std::string drive = R"(
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "ann o'neil"}, {"custom", "Group <7>"}}) +
                            R"(const session = (await expect("zvplayer:session ")).substring(17);
)" + AwaitQuestion(tf, "tf") +
                            R"(await press("answer:1"); await press("button:submit");
await waitTrace("zvplayer:progress sent");
const first = await (await fetch()" +
                            get + R"()).text();
if (!first.includes("<status>In Progress</status>") || !first.includes("<id>)" +
                            std::to_string(tf->Id) + R"(</id>"))
  throw new Error("not in progress: " + first);
)" + AwaitQuestion(mr, "mr") +
                            R"(await press("answer:1"); await press("answer:2"); await press("button:submit");
)" + AwaitQuestion(ed, "ed") +
                            R"(await press("field:answer"); await type("Lyon"); await press("button:submit");
await expect("zvplayer:result sent");
)";
  // The quiz's description beside the store, as the export deploys it after building the movie (its answers
  // have their ids then): the store takes only what the player can write of these questions and answers.
  zv::BuildContext context;
  zv::BuildPlayerMovie(*quiz_, context, false);
  std::filesystem::copy_file(zv::WriteDeployedQuizFile(*quiz_),
                             root_ / "storage" / ("quiz-" + quiz_->Settings.QuizId + ".php"));
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  const std::string session = SessionOf(run);
  ASSERT_EQ(session.size(), 20u);
  const auto stored = server.Get("/storage/pipe.php?action=get&quizid=" + quiz_->Settings.QuizId + "&key=" + key +
                                 "&session=" + session);
  ASSERT_EQ(stored.status, 200) << stored.body;

  ImportingQuiz importing(quiz_->Settings.QuizId);
  QuietHost host;
  const auto folder = play_ / "project";
  std::filesystem::create_directories(folder);
  {
    zv::ResultsDatabase db(importing, host);
    db.OpenDatabase(folder);
    ASSERT_TRUE(db.Connected());
    EXPECT_GE(db.ImportResultXml(stored.body, true), 0) << stored.body;
    EXPECT_TRUE(host.messages.empty());
    db.CloseDatabase();
  }
  zv::SqlConnection sql;
  sql.Open(folder / zv::kResultsDatabaseFile, false);
  zv::SqlStatement row(sql,
                       "SELECT R_SESSION, R_USER, R_CUSTOM, R_TITLE, R_REVISION, R_STATUS, R_USERPOINTS, R_MAXPOINTS, "
                       "R_USERSCORE, R_PASSINGPOINTS FROM q_results");
  ASSERT_TRUE(row.Step());
  EXPECT_EQ(row.Text(0), session);
  EXPECT_EQ(row.Text(1), "ann o'neil");
  EXPECT_EQ(row.Text(2), "Group <7>");
  EXPECT_EQ(row.Text(3), "Rivers & <Lakes>");
  EXPECT_EQ(row.Int(4), 3);
  EXPECT_EQ(row.Text(5), "failed");  // one of three right, 50% to pass
  EXPECT_EQ(row.Int(6), tf->Points);
  EXPECT_EQ(row.Int(7), tf->Points + mr->Points + ed->Points);
  EXPECT_EQ(row.Int(8), 100 * tf->Points / (tf->Points + mr->Points + ed->Points));
  EXPECT_FALSE(row.Step());
  zv::SqlStatement items(sql, "SELECT V_ID, I_ID, I_STATUS FROM q_results_interactions ORDER BY rowid");
  std::vector<std::string> got;
  while (items.Step()) got.push_back(items.Text(0) + " " + items.Text(1) + " " + items.Text(2));
  EXPECT_EQ(got, (std::vector<std::string>{"3 " + std::to_string(tf->Id) + " correct",
                                           "3 " + std::to_string(mr->Id) + " wrong",
                                           "3 " + std::to_string(ed->Id) + " wrong"}));
  // The taker's responses travel with the verdicts.
  EXPECT_NE(stored.body.find("<userresponse>Lyon</userresponse>"), std::string::npos);
  EXPECT_NE(stored.body.find("<answer id=\"" + Id(mr, 1) + "\" userresponse=\"y\"/>"), std::string::npos);
}

// Method 2: the author's score script gets the result by POST and keeps one line of figures per attempt.
TEST_F(PlayerReportingTest, ScoreScriptReceivesTheResult) {
  Deploy("reportscore.php", "reportscore.php");
  Deploy("class.xml2array.php", "class.xml2array.php");
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::ServerScript;
  quiz_->Settings.ScriptScoreUrl = "reportscore.php";
  quiz_->Settings.ScriptScoreGet = false;
  quiz_->Settings.AskUserId = true;
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  // The script takes results of the quiz deployed beside it only.
  std::filesystem::copy_file(zv::WriteDeployedQuizFile(*quiz_), root_ / ("quiz-" + quiz_->Settings.QuizId + ".php"));
  const std::string drive = R"(
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "bob"}}) +
                            AwaitQuestion(tf, "tf") +
                            R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result sent");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  std::string csv;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    if (entry.path().filename().string().rfind("reports-", 0) == 0)
      csv = zv::ReadFileBytes(entry.path() / "scores.csv");
  }
  const std::string line =
      "\"" + quiz_->Settings.QuizId + "\",\"" + SessionOf(run) + "\",\"bob\",\"passed\",\"100\",\"10\",\"10\"";
  EXPECT_NE(csv.find(line), std::string::npos) << csv;
}

// A result the server refuses is reported; without "allow continue" the finish page offers only a retry, with it
// the taker may go on.
TEST_F(PlayerReportingTest, RefusedResultOffersARetry) {
  zv::testing::PhpServer server(ZV_PHP, root_);  // no results store deployed: every store request fails
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "storage/pipe.php";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "allow continue" : "wait");
    quiz_->Settings.AllowContinue = allow;
    const std::string drive = R"(
)" + AwaitQuestion(tf, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result not sent");
await expect("zvplayer:page finish");
const retry = await at("button:retry");
let close = null;
for (let k = traces.length - 1; k >= 0 && !traces[k].startsWith("zvplayer:page "); k--)
  if (traces[k].startsWith("zvplayer:at button:close ")) close = traces[k];
if ()" + std::string(allow ? "!close" : "close") +
                              R"() throw new Error("finish button: " + close);
await click(retry.x, retry.y);
await expect("zvplayer:result not sent");
)";
    const auto run = Play(drive);
    ASSERT_EQ(run.exit, "done") << run.output;
  }
}

// The store keeps the final result but its answer is lost on the way back. "Try Again" sends the same document
// (time and timestamp of the finish, not of the retry); the store says it has it already, and the quiz counts the
// result sent: the finish page offers its Finish button although the quiz does not allow going on unsent.
TEST_F(PlayerReportingTest, LostFinalAnswerThenTryAgainEndsOnTheFinishPage) {
  Deploy("storage/pipe.php", "storage/pipe.php");
  // The store takes results only for a quiz deployed with its read key, as the export deploys it.
  zv::WriteFileAtomic(root_ / "storage" / ("readkey-" + quiz_->Settings.QuizId + ".php"), "<?php\nreturn 'k';\n");
  // In front of the store: every final result is noted (its time and timestamp); the first one is stored and
  // its answer dropped, as by a connection that broke.
  zv::WriteFileAtomic(root_ / "lossy.php", R"(<?php
$result = $_POST['result'] ?? '';
if (strpos($result, '<status>In Progress</status>') === false) {
    preg_match('/<timeelapsed>.*<\/timestamp>/s', $result, $m);
    file_put_contents(__DIR__ . '/finals.txt', ($m[0] ?? '?') . "\n", FILE_APPEND);
    if (!file_exists(__DIR__ . '/lost')) {
        touch(__DIR__ . '/lost');
        ob_start();
        register_shutdown_function(function () {
            ob_end_clean();
            http_response_code(502);
            echo 'lost';
        });
    }
}
require __DIR__ . '/storage/pipe.php';
)");
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "lossy.php";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  const std::string drive = AwaitQuestion(tf, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result not sent");
await expect("zvplayer:page finish");
// A retry that made the document anew would carry a later elapsed time, but only once the clock has moved on
// by whole seconds: here time itself is what the test waits for.
await sleep(2200);
await press("button:retry");
await expect("zvplayer:result sent");
await expect("zvplayer:page finish");
await at("button:close");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  const std::string finals = zv::ReadFileBytes(root_ / "finals.txt");
  const std::size_t first_end = finals.find('\n');
  ASSERT_NE(first_end, std::string::npos) << finals;
  EXPECT_EQ(finals.substr(first_end + 1), finals.substr(0, first_end + 1)) << finals;
  // The document carries the attempt's elapsed time, which the retry sent unchanged (above).
  EXPECT_TRUE(
      std::regex_search(finals.substr(0, first_end), std::regex("<timeelapsed>[0-9]{2}:[0-5][0-9]:[0-5][0-9]<")))
      << finals;
}

// The store on another origin than the quiz's pages (the author's own server): the player reads its answer and
// counts the result sent, which the store holds.
TEST_F(PlayerReportingTest, StoreOnAnotherOriginReportsSuccess) {
  Deploy("storage/pipe.php", "storage/pipe.php");
  const std::string key = "9d1c0b2a3f4e5d6c7b8a9f0e1d2c3b4a";
  zv::WriteFileAtomic(root_ / "storage" / ("readkey-" + quiz_->Settings.QuizId + ".php"),
                      "<?php\nreturn '" + key + "';\n");
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  // The movie's page comes from the runner's own port; the store answers on the PHP server's.
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/storage/pipe.php";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  const auto run = Play(AwaitQuestion(tf, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:progress sent");
await expect("zvplayer:result sent");
)");
  ASSERT_EQ(run.exit, "done") << run.output;
  const auto stored = server.Get("/storage/pipe.php?action=get&quizid=" + quiz_->Settings.QuizId + "&key=" + key +
                                 "&session=" + SessionOf(run));
  EXPECT_EQ(stored.status, 200);
  EXPECT_NE(stored.body.find("<status>passed</status>"), std::string::npos) << stored.body;
}

// A store that refuses the result for good (here: full) is no passing failure: the learner reads why, is offered
// the result as a file through the save button although the quiz has none of its own, and may go on; no retry.
TEST_F(PlayerReportingTest, StoreRefusalOffersTheResultAsAFile) {
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_NO_FATAL_FAILURE(UseFullStore(server));
  quiz_->Settings.AllowContinue = false;
  quiz_->Design.SaveButton = false;
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  const std::string drive = AwaitQuestion(tf, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result not sent full");
await expect("zvplayer:sendstate The server cannot store your result. Use Save and give the file to your teacher.");
await at("button:close");
for (let k = traces.length - 1; k >= 0 && !traces[k].startsWith("zvplayer:page "); k--)
  if (traces[k].startsWith("zvplayer:at button:retry ")) throw new Error("a retry that cannot work is offered");
await press("button:save");
await expect("zvplayer:save");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  // The store holds nothing of this learner.
  EXPECT_EQ(
      server.Get("/storage/pipe.php?action=get&quizid=" + quiz_->Settings.QuizId + "&key=k&session=" + SessionOf(run))
          .status,
      404);
}

// The store refuses the attempt for good at the first question: the learner is told at once, over the page
// that follows, and can save the answers so far there, not only at the finish.
TEST_F(PlayerReportingTest, FirstRefusalForGoodIsToldAtOnceWithSave) {
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_NO_FATAL_FAILURE(UseFullStore(server));
  quiz_->Design.SaveButton = false;
  TQuestion* first = Add(0, "Water is wet.", {"True", "False"}, 1);
  Add(0, "Fire is cold.", {"True", "False"}, 2);
  const std::string drive = AwaitQuestion(first, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:progress not sent full");
await expect("zvplayer:notice The server cannot store your result. Use Save and give the file to your teacher.");
await shot(")" + (play_ / "refused-notice.png").string() +
                            R"(");
{ // The notice lies over whatever page shows, where it reported its buttons.
  const p = traces.filter((t) => t.startsWith("zvplayer:at button:noticesave ")).pop().split(" ");
  await click(+p[2], +p[3]); }
await expect("zvplayer:save");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// The learner never closes that notice: it goes when the finish page says the same, with its own Save, instead of
// covering the top of the finish page as it did.
TEST_F(PlayerReportingTest, ARefusalNoticeNeverClosedGoesWithTheFinishPage) {
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_NO_FATAL_FAILURE(UseFullStore(server));
  TQuestion* first = Add(0, "Water is wet.", {"True", "False"}, 1);
  TQuestion* second = Add(0, "Fire is cold.", {"True", "False"}, 2);
  // The second question's page comes to rest and the store's refusal arrives, in either order.
  const std::string drive = AwaitQuestion(first, "tf") + R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:question )" +
                            std::to_string(second->Id) +
                            R"( tf");
{ const from = mark, end = Date.now() + scaled(25000);
  const seen = (p) => traces.slice(from).some((t) => t.startsWith(p));
  while (!(seen("zvplayer:settled") && seen("zvplayer:notice ")) && Date.now() < end) await nextTrace(end - Date.now());
  if (!seen("zvplayer:notice ")) throw new Error("no notice of the refusal"); }
await press("answer:2"); await press("button:submit");
await expect("zvplayer:sendstate The server cannot store your result. Use Save and give the file to your teacher.");
await expect("zvplayer:notice closed");
await shot(")" + (play_ / "refused-finish.png").string() +
                            R"(");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
}

// In the preview the save button hands the result to the host, which keeps it as a result file; a preview's
// result carries revision 0, so the results database never counts its interactions.
TEST_F(PlayerReportingTest, PreviewSaveHandsTheResultToTheHost) {
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Design.SaveButton = true;
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  const std::string drive = R"(
)" + AwaitQuestion(tf, "tf") +
                            R"(await press("answer:2"); await press("button:submit");
await expect("zvplayer:page finish");
await press("button:save");
await expect("zvplayer:save");
await waitFsCommand("save");
)";
  // "varw" travels with the load, as the preview window sets it right after naming the movie.
  const auto run = Play(drive, {{"varw", "2.00"}}, true);
  ASSERT_EQ(run.exit, "done") << run.output;
  std::string saved;
  for (const auto& [command, args] : run.fscommands) {
    if (command == "save") saved = args;
  }
  const zv::ResultRead read = zv::ParseResultXml(zv::CleanResultText(saved));
  ASSERT_EQ(read.status, zv::ResultReadStatus::Ok) << saved;
  EXPECT_EQ(read.record.quiz_id, quiz_->Settings.QuizId);
  EXPECT_EQ(read.record.revision, 0);
  EXPECT_EQ(read.record.status, "failed");
  EXPECT_EQ(read.record.user_points, 0);
  EXPECT_EQ(read.record.max_points, 10);
  EXPECT_TRUE(read.record.has_interactions);
  EXPECT_NE(saved.find("<result>wrong</result>"), std::string::npos) << saved;
}

// Where scripts/install-deps.sh put the test tools from npm.
std::filesystem::path TestTools() {
  if (const char* d = std::getenv("ZV_TEST_TOOLS_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::filesystem::path(x) / "zentrova-test-tools";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/root") / ".cache/zentrova-test-tools";
}

// Methods 0/1 at interaction level: the player inside a page with a real SCORM run-time (scorm-again) and the
// course pages' own bridge script. The run-time accepts every value the player sets (it refuses a value of the
// wrong form with an error the player traces), and sees the start, the score, the status, one interaction per
// question taken, the commit and then the end.
TEST_F(PlayerReportingTest, ScormRunTimeGetsScoreStatusAndInteractions) {
  const auto again = TestTools() / "node_modules/scorm-again/dist/scorm-again.js";
  if (!std::filesystem::exists(again)) GTEST_SKIP() << "scorm-again is not installed (scripts/install-deps.sh)";
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorm;
  quiz_->Settings.ReportingLevel = zv::TReportingLevel::InteractionsAndScore;
  quiz_->Settings.ShowIntroduction = true;  // the page's run-time is set up while the introduction shows
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  TQuestion* mr = Add(2, "Pick the rivers.", {"Nile", "Alps", "Rhine"}, 0b101);
  TQuestion* ed = Add(3, "Capital of France?", {"Paris"}, 1);
  const std::string t = std::to_string(tf->Id), m = std::to_string(mr->Id), e = std::to_string(ed->Id);
  struct Case {
    const char *version, *kind, *api, *klass, *set, *commit, *finish;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"1.2",
       "scorm12",
       "API",
       "Scorm12API",
       "LMSSetValue",
       "LMSCommit",
       "LMSFinish",
       {"LMSInitialize", "LMSSetValue cmi.core.lesson_status=incomplete", "LMSSetValue cmi.core.score.raw=67",
        "LMSSetValue cmi.core.lesson_status=passed", "LMSSetValue cmi.interactions.0.id=q" + t,
        "LMSSetValue cmi.interactions.0.result=correct", "LMSSetValue cmi.interactions.1.id=q" + m,
        "LMSSetValue cmi.interactions.1.result=wrong", "LMSSetValue cmi.interactions.2.student_response=Paris",
        "LMSSetValue cmi.interactions.2.result=correct"}},
      {"2004",
       "scorm2004",
       "API_1484_11",
       "Scorm2004API",
       "SetValue",
       "Commit",
       "Terminate",
       {"Initialize", "SetValue cmi.completion_status=incomplete", "SetValue cmi.score.raw=67",
        "SetValue cmi.score.scaled=0.67", "SetValue cmi.success_status=passed",
        "SetValue cmi.completion_status=completed", "SetValue cmi.interactions.0.id=q" + t,
        "SetValue cmi.interactions.0.result=correct", "SetValue cmi.interactions.1.result=incorrect",
        "SetValue cmi.interactions.2.learner_response=Paris", "SetValue cmi.interactions.2.result=correct"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const auto site = play_ / "site";
    std::filesystem::create_directories(site);
    std::filesystem::copy_file(again, site / "scorm-again.js", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(ZV_APP_DEPOT) + "Html/APIWrapper.js", site / "APIWrapper.js",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string drive = std::string(R"(
for (const src of ["scorm-again.js", "APIWrapper.js"]) {
  await new Promise((ok, bad) => {
    const s = document.createElement("script"); s.src = src; s.onload = ok; s.onerror = () => bad(new Error(src));
    document.head.appendChild(s);
  });
}
const api = new )") + c.klass +
                              R"(({ autocommit: false, logLevel: 5 });
window.)" + c.api + R"( = api;
const log = [];
for (const ev of [")" + (std::string(c.version) == "1.2" ? "LMSInitialize" : "Initialize") +
                              R"(", ")" + c.set + R"(.cmi.*", ")" + c.commit + R"(", ")" + c.finish + R"("])
  api.on(ev, (element, value) => log.push(ev.split(".")[0] + (element !== undefined ? " " + element + "=" + value : "")));
window.zvScorm = zvScormRuntime(")" +
                              c.kind + R"(");
window.zvLmsKind = () => zvScorm.kind;
window.zvLmsStart = () => String(zvScorm.start());
window.zvLmsGet = (n) => zvScorm.get(n);
window.zvLmsSet = (n, v) => String(zvScorm.set(n, v));
window.zvLmsCommit = () => String(zvScorm.commit());
window.zvLmsFinish = () => String(zvScorm.finish());
window.zvLmsError = () => zvScorm.error();
await expect("zvplayer:page intro");
await press("button:start");
await question(")" + t + R"( tf");
await press("answer:1"); await press("button:submit");
await question(")" + m + R"( mr");
await press("answer:1"); await press("answer:2"); await press("button:submit");
await question(")" + e + R"( ed");
await press("field:answer"); await type("Paris"); await press("button:submit");
await expect("zvplayer:result ");
console.log("zvlog " + JSON.stringify(log));
)";
    const auto run = Play(drive);
    ASSERT_EQ(run.exit, "done") << run.output;
    EXPECT_TRUE(Traced(run, std::string("zvplayer:lms scorm") + (std::string(c.version) == "1.2" ? "12" : "2004")));
    EXPECT_TRUE(Traced(run, "zvplayer:result sent")) << run.output;
    for (const auto& line : run.traces) EXPECT_EQ(line.find("zvplayer:lms refused"), std::string::npos) << line;
    std::string log;
    for (const auto& line : run.console) {
      if (const auto at = line.find("zvlog "); at != std::string::npos) log = line.substr(at + 6);
    }
    std::size_t last = 0;
    for (const std::string& call : c.calls) {
      const std::size_t at = log.find("\"" + call + "\"");
      EXPECT_NE(at, std::string::npos) << call << " in " << log;
      if (at != std::string::npos) {
        EXPECT_GE(at, last) << call << " out of order in " << log;
        last = at;
      }
    }
    // Committed, then ended, after the last value.
    const std::size_t commit = log.rfind("\"" + std::string(c.commit) + "\""),
                      end = log.rfind("\"" + std::string(c.finish) + "\"");
    EXPECT_LT(last, commit) << log;
    EXPECT_LT(commit, end) << log;
  }
}

// The finish page of a passed quiz: the review lists each question taken with its verdict, and the certificate
// fills the fields of "certificate.xml" that are visible, in the colour the file gives (0x00BBGGRR).
TEST_F(PlayerReportingTest, FinishPageReviewAndCertificate) {
  quiz_->Settings.ReportingEnabled = false;
  quiz_->Settings.Certificate = true;
  quiz_->Settings.AskUserId = true;
  quiz_->Design.ReviewButton = true;
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  TQuestion* mc = Add(1, "Two plus two?", {"3", "4"}, 0b10);
  zv::CertificateFields fields;
  fields[1].color = 0x000000FF;  // red
  fields[1].left = 100;
  fields[1].right = 300;
  fields[2].color = 0x00FF0000;  // blue
  fields[3].visible = false;
  const auto site = play_ / "site";
  std::filesystem::create_directories(site);
  zv::WriteFileAtomic(site / "certificate.xml", zv::WriteCertificateXml(fields));
  Picture(site / "certificate.jpg", 400, 300);
  const std::string drive = R"(
await expect("zvplayer:page login");
)" + SendLogin({{"userid", "ann"}}) +
                            AwaitQuestion(tf, "tf") +
                            R"(await press("answer:1"); await press("button:submit");
)" + AwaitQuestion(mc, "mc") +
                            R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:page finish");
await press("button:review");
await expect("zvplayer:page review");
await press("button:back");
await expect("zvplayer:page finish");
await press("button:certificate");
await waitTrace("zvplayer:certificate QuizTitle "); await waitTrace("zvplayer:certificate UserID ");
await waitTrace("zvplayer:certificate UserScore ");
// The certificate's fields are all written before the next page can come.
await press("button:back");
await expect("zvplayer:page finish");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  EXPECT_TRUE(Traced(run, "zvplayer:review " + std::to_string(tf->Id) + " correct"));
  EXPECT_TRUE(Traced(run, "zvplayer:review " + std::to_string(mc->Id) + " wrong"));
  EXPECT_TRUE(Traced(run, "zvplayer:certificate QuizTitle 000000 A & <B> quiz"));
  EXPECT_TRUE(Traced(run, "zvplayer:certificate UserID ff0000 ann"));
  EXPECT_TRUE(Traced(run, "zvplayer:certificate UserScore 0000ff 50%"));
  for (const auto& t : run.traces) EXPECT_EQ(t.find("CurrentDate"), std::string::npos) << t;
}

// Method 3: the e-mail script beside the quiz mails the result to the quiz's addresses.
TEST_F(PlayerReportingTest, EmailScriptMailsTheResult) {
  zv::testing::FakeSmtp smtp;
  ASSERT_NE(smtp.port(), 0);
  std::string script = zv::ReadFileBytes(std::string(ZV_APP_DEPOT) + "PHP/sendemail.php");
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"ZV_SMTP_HOST", "'127.0.0.1'"},
                                                        {"ZV_SMTP_PORT", std::to_string(smtp.port())},
                                                        {"ZV_SMTP_TLS", "false"},
                                                        {"ZV_FROM", "'quiz@example.com'"},
                                                        {"ZV_ALLOWED_RECIPIENTS", "['teacher@example.com']"}}) {
    const std::string key = "$" + name + " = ";
    const std::size_t at = script.find(key);
    ASSERT_NE(at, std::string::npos) << name;
    script.replace(at, script.find(';', at) - at, key + value);
  }
  zv::WriteFileAtomic(root_ / "sendemail.php", script);
  for (const char* helper : {"class.phpmailer.php", "class.smtp.php"}) Deploy(helper, helper);
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::SendEmail;
  quiz_->Settings.Emails = "teacher@example.com";
  quiz_->Settings.SendEmailPreset = false;
  quiz_->Settings.SendEmailUrl = "sendemail.php";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  // The script mails results of the quiz deployed beside it only.
  std::filesystem::copy_file(zv::WriteDeployedQuizFile(*quiz_), root_ / ("quiz-" + quiz_->Settings.QuizId + ".php"));
  const std::string drive = R"(
)" + AwaitQuestion(tf, "tf") +
                            R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result sent");
)";
  const auto run = Play(drive);
  ASSERT_EQ(run.exit, "done") << run.output;
  smtp.Join();
  EXPECT_NE(smtp.envelope.find("RCPT TO:<teacher@example.com>"), std::string::npos) << smtp.envelope;
  EXPECT_NE(smtp.message.find("\r\nTo: teacher@example.com\r\n"), std::string::npos) << smtp.message;
}

// The author's own score script is called with the method the quiz names, the result among its parameters.
TEST_F(PlayerReportingTest, ScoreScriptIsCalledWithTheChosenMethod) {
  zv::WriteFileAtomic(root_ / "own.php",
                      "<?php file_put_contents(__DIR__ . '/call.txt', $_SERVER['REQUEST_METHOD'] . ' ' .\n"
                      "  (strpos($_REQUEST['result'] ?? '', '<session>' . ($_REQUEST['session'] ?? '?') . '</session>')"
                      " !== false ? 'result' : 'none'));\n"
                      "echo 'status=ok';\n");
  zv::testing::PhpServer server(ZV_PHP, root_);
  ASSERT_TRUE(server.Running());
  backend_ = "http://127.0.0.1:" + std::to_string(server.Port());
  quiz_->Settings.ReportingMethod = TReportingMethod::ServerScript;
  quiz_->Settings.ScriptScoreUrl = "own.php";
  TQuestion* tf = Add(0, "Water is wet.", {"True", "False"}, 1);
  for (const bool get : {false, true}) {
    SCOPED_TRACE(get ? "GET" : "POST");
    quiz_->Settings.ScriptScoreGet = get;
    const auto run = Play(R"(
)" + AwaitQuestion(tf, "tf") +
                          R"(await press("answer:1"); await press("button:submit");
await expect("zvplayer:result sent");
)");
    ASSERT_EQ(run.exit, "done") << run.output;
    EXPECT_EQ(zv::ReadFileBytes(root_ / "call.txt"), get ? "GET result" : "POST result");
  }
}

}  // namespace
