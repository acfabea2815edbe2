/*
 * Builds sample quizzes for the document tests and checks that two quizzes hold the same content.
 * `BuildSampleQuiz` sets a value in every quiz setting and adds one question of each type, split
 * over two categories. It can also write media and other files into the quiz folder.
 * `BuildLargeQuiz` adds many questions for volume. The `ExpectSame*` functions compare a quiz
 * setting row by setting row, then by design, captions, grades, categories, questions, answers and
 * formatted text. With `player_types` they accept that a numerical question comes back as a single
 * answer question and that a true/false question comes back unshuffled.
 */
#include "sample_quiz.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>
#include <typeinfo>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"

namespace zv_test {

using namespace zv;

// Parent folders are made first; the file is written in binary and replaces any earlier file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The texts carry carriage returns, quotes, ampersands and bytes above 0x7F, so a save and load
// must keep them as they are. The enum values are set so that each enum setting is stored with a
// value of its own.
void SetEverySetting(TQuiz& q) {
  q.Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  q.Settings.Title = kSampleTitle;
  q.Settings.SubmitOneAtATime = false;
  q.Settings.AllowFinishWithoutAnswering = true;
  q.Settings.AllowBreak = true;
  q.Settings.Width = 800;
  q.Settings.Height = 600;
  q.Settings.DomainLock = true;
  q.Settings.Domain = "quizzes.example.org";
  q.Settings.DomainAction = zv::TAccessAction::Redirect;
  q.Settings.DomainText = "Wrong domain \xE2\x82\xAC";
  q.Settings.DomainUrl = "http://example.org/?a=1&b=2";
  q.Settings.Expires = true;
  q.Settings.ExpirationDate = EncodeDate(2031, 7, 15);
  q.Settings.ExpirationAction = zv::TAccessAction::Redirect;
  q.Settings.ExpirationText = "Gone\rfor good";
  q.Settings.ExpirationUrl = "http://example.org/gone";
  q.Settings.AskUserId = true;
  q.Settings.AskPassword = true;
  q.Settings.PasswordMethod = zv::TPasswordMethod::UserAccounts;
  q.Settings.PasswordValue = "s\xE9same";
  q.Settings.PasswordUrl = "check.php";
  q.Settings.PasswordGetMethod = true;
  q.Settings.AskCustomField = true;
  q.Settings.CustomFieldRequired = true;
  q.Settings.ShowIntroduction = false;
  q.Settings.IntroductionText = "Welcome \xE6\x97\xA5\xE6\x9C\xAC\rSecond paragraph 'quoted'";
  q.Settings.ShowResult = false;
  q.Settings.ResultType = zv::TResultType::GradeLevel;
  q.Settings.TimeLimited = true;
  q.Settings.TimeHours = 1;
  q.Settings.TimeMinutes = 2;
  q.Settings.TimeSeconds = 3;
  q.Settings.ShowTime = false;
  q.Settings.PassingScore = 77;
  q.Settings.PassMessage = "Passed \xC3\xA9";
  q.Settings.PassAction = zv::TFinishAction::GoToUrl;
  q.Settings.PassSwf = "pass.swf";
  q.Settings.PassUrl = "http://example.org/pass";
  q.Settings.PassExe = "pass.exe";
  q.Settings.Certificate = true;
  q.Settings.FailMessage = "Failed";
  q.Settings.FailAction = zv::TFinishAction::LoadSwf;
  q.Settings.FailSwf = "fail.swf";
  q.Settings.FailUrl = "http://example.org/fail";
  q.Settings.FailExe = "fail.exe";
  q.Settings.InfoMessage = "Info";
  q.Settings.InfoAction = zv::TFinishAction::RunExe;
  q.Settings.InfoSwf = "info.swf";
  q.Settings.InfoUrl = "http://example.org/info";
  q.Settings.InfoExe = "info.exe";
  // `GetItem(1)` may give null, and then the grade changes are skipped.
  if (TGrade* g = q.Grades.GetItem(1)) {
    g->Message = "Fair \xE9";
    g->ActionKind = 1;
    g->Url = "http://example.org/fair";
  }
  q.Settings.ReportingEnabled = false;
  q.Settings.ReportingLevel = zv::TReportingLevel::InteractionsAndScore;
  q.Settings.ReportingMethod = TReportingMethod::ServerScript;
  q.Settings.ScorevaultPreset = false;
  q.Settings.ScorevaultUrl = "http://example.org/storage/pipe.php";
  q.Settings.Emails = "a@example.org";
  q.Settings.SendEmailPreset = false;
  q.Settings.SendEmailUrl = "mail.php";
  q.Settings.AllowContinue = false;
  q.Settings.CourseIdentifier = "course-id";
  q.Settings.CourseTitle = "Course \xC3\xA9";
  q.Settings.CourseDescription = "Described";
  q.Settings.CourseVersionIncluded = false;
  q.Settings.CourseVersion = "2.1";
  q.Settings.CourseSubjectIncluded = false;
  q.Settings.CourseSubject = "Subject";
  q.Settings.ScoVersion = zv::TScoVersion::Scorm2004;
  q.Settings.ScoIdentifier = "sco-id";
  q.Settings.ScoTitle = "Sco title";
  q.Settings.MasteryScoreIncluded = true;
  q.Settings.ScriptScoreUrl = "score.php";
  q.Settings.ScriptScoreGet = true;
  q.Settings.ExportFormat = zv::TExportFormat::Standalone;
  q.Settings.ZipFlash = true;
  q.Settings.PlayerStyle = "modern";
  q.Settings.StandalonePlatform = zv::TStandalonePlatform::Linux;
  q.Settings.StandaloneTitle = "Standalone \xC3\xA9";
  q.Settings.FullScreen = true;
  q.Settings.AutorunCd = true;
  q.Settings.DocAudience = zv::TDocAudience::Teacher;
  q.Settings.DocHelpColumn = false;
  q.Settings.ExportOutput = zv::TExportOutput::Ftp;
  q.Settings.OutputFolder = "/home/author/Out \xC3\xA9/";
  q.Settings.OpenFolder = true;
  q.Settings.ViewOutput = false;
  q.Settings.FtpServer = "ftp.example.org";
  q.Settings.FtpPort = 2121;
  q.Settings.FtpPath = "/www/quiz";
  q.Settings.FtpPassive = true;
  q.Settings.FtpTls = zv::TFtpTls::Required;
  q.Settings.FtpUserName = "author";
  q.Settings.FtpPassword = "p&ss\"word";
  q.Settings.FtpProxyServer = "proxy.example.org";
  q.Settings.FtpProxyPort = 8080;
  q.Settings.Locked = true;
  // These are changed relative to the current values, so they differ from whatever the new quiz
  // started with.
  q.Design.DisplayNumbering = !q.Design.DisplayNumbering;
  q.Design.Player.BorderWidth = q.Design.Player.BorderWidth + 3;
  q.Design.Player.PatternFile = "Custom";
  q.Design.TitleFont.Size = 31;
  q.SetCaption("buttons", "start", kSampleCaption);
}

namespace {

// Does nothing when the text may not be formatted or is shorter than 8 characters. Otherwise it
// adds bold 1..2, italic 3..4 or 3..5 by seed parity, underline 6..7, and a link over the last
// character. For seed 3 and a 20-character text, the italic is 3..5, the link is 19..20 and its
// window height is 403.
void FormatText(TFormattedText& edit, int seed) {
  const int n = static_cast<int>(edit.Text.size());
  if (!edit.AllowFormatting || n < 8) return;
  edit.AddBold(1, 2);
  edit.AddItalic(3, 4 + seed % 2);
  edit.AddUnderline(6, 7);
  THyperlinkData* link = edit.AddLink(n - 1, n);
  link->Url = "http://example.org/l?x=1&y=2";
  link->NewWindow = 0;
  link->BrowserControls = zv::TBrowserControls::None;
  link->WindowSize = zv::TLinkWindowSize::Custom;
  link->WindowWidth = 640;
  link->WindowHeight = 400 + seed;
}

}  // namespace

// Every field is derived from `seed`, so neighbouring questions differ. Seed 0 gives 5 points,
// attempts -1, shuffle on unless true/false, must include, correct action 0, no time limit, 0
// seconds shown, collapsed, with a scenario. Seed 1 gives 6 points, 3 attempts, no shuffle,
// feedback mode 1, correct action -1, a time limit of 1 minute 1 second not shown, expanded, and
// no scenario.
TQuestion* AddSampleQuestion(TCategory& category, int type, int answers, int seed) {
  TQuestion* q = category.AddQuestion();
  q->SetType(type);
  q->SetQuestionText(std::string("Question ") + std::to_string(seed) + " \xE9\rwith a second line & <b>");
  FormatText(q->QuestionText, seed);
  q->Points = 5 + seed % 7;
  q->Attempts = seed % 2 ? 3 : -1;
  // True/false questions are never shuffled here, which matches the player-type comparison.
  q->Shuffle = type == kTrueFalse ? false : seed % 2 == 0;
  q->FeedbackMode = static_cast<TFeedbackMode>(seed % 3);
  // Score by answer is used wherever the question type allows it.
  q->ScoreMode = q->AllowsScoreByAnswer() ? TScoreMode::ByAnswer : TScoreMode::ByQuestion;
  q->CorrectFeedback = "Right \xC3\xA9 " + std::to_string(seed);
  q->WrongFeedback = "Wrong\rtry again";
  q->MustInclude = seed % 3 == 0;
  q->CorrectAction = seed % 2 ? -1 : 0;
  q->WrongAction = 0;
  q->TimeLimited = seed % 2 == 1;
  q->TimeHours = 0;
  q->TimeMinutes = 1;
  q->TimeSeconds = static_cast<std::uint8_t>(seed % 60);
  q->ShowTime = seed % 2 == 0;
  q->ReviewText = "Review \xE9 " + std::to_string(seed);
  q->Expanded = seed % 4 != 0;
  if (seed % 2 == 0) {
    q->SetScenarioIncluded(true);
    q->SetScenarioText("Scenario \x80\rparagraph two");
    FormatText(q->ScenarioText, seed + 1);
  }
  // A click map gets only its click area and no answers; the last flag follows seed parity.
  if (type == kClickMap) {
    q->ClickArea = TClickArea{10, 20, 110, 80, seed % 2 == 0};
    return q;
  }
  // True/false always gets exactly two answers, "True" and "False", whatever `answers` says.
  if (type == kTrueFalse) answers = 2;
  for (int i = 0; i < answers; ++i) {
    TAnswer* a = q->AddAnswer();
    a->Points = i + 1;
    // The three casts are checked one after another, so an answer matching more than one kind is
    // filled by each matching block.
    if (auto* ex = dynamic_cast<TAnswerEx*>(a)) {
      ex->AnswerText.SetText(type == kTrueFalse ? (i == 0 ? "True" : "False")
                                               : "Answer " + std::to_string(i + 1) + " \xE9\x80 & <i>");
      FormatText(ex->AnswerText, seed + i);
    }
    if (auto* choice = dynamic_cast<TAnswerChoice*>(a)) {
      choice->Feedback = "Because \xE9 " + std::to_string(i);
      choice->Action = i == 1 ? -1 : 0;
      // The first answer is correct, and for multiple-answer questions the third one as well.
      choice->SetCorrect(i == 0 || (type == kMultipleAnswers && i == 2));
    }
    if (auto* pair = dynamic_cast<TAnswerPair*>(a)) {
      pair->ChoiceText.SetText("Choice " + std::to_string(i + 1) + " \"q\" 'a'");
      pair->MatchText.SetText("Match " + std::to_string(i + 1) + "\rline \xE9");
      FormatText(pair->ChoiceText, seed);
      FormatText(pair->MatchText, seed + 1);
    }
  }
  return q;
}

// Types below 5 go to the first category and the rest to the second. `seed` rises only for
// questions added, so skipping the numerical type changes the seeds of later questions.
void BuildSampleQuiz(TQuiz& quiz, const SampleQuizOptions& options) {
  SetEverySetting(quiz);
  TCategory* first = quiz.AddCategory();
  first->SetName("Basics \xE9");
  first->Randomize = true;
  first->IncludeAll = false;
  first->IncludeCount = 3;
  first->CheckScore = true;
  first->PassingScore = 55;
  TCategory* second = quiz.AddCategory();
  second->SetName("More & <other>");
  second->Expanded = false;
  int seed = 0;
  for (int type = 0; type < kQuestionTypeCount; ++type) {
    if (type == kNumerical && !options.numerical) continue;
    AddSampleQuestion(type < 5 ? *first : *second, type, 3, seed++);
  }
  // The media part takes `Questions[1]` and `Questions[2]` from the first category, so that
  // category must hold at least three questions in type order.
  if (!options.media_files) return;

  const std::filesystem::path& f = quiz.QuizFolder;
  TQuestion* single = first->Questions[1].get();  // Single Answer
  TQuestion* multiple = first->Questions[2].get();
  TQuestion* click = second->Questions.back().get();
  single->MediaType = zv::TMediaType::Picture;
  single->MediaWidth = 400;
  single->MediaHeight = 300;
  WriteFile(single->GetMediaFileName(), "picture");
  WriteFile(single->GetAudioFileName(), "question sound");
  WriteFile(single->GetCorrectAudioFileName(), "right sound");
  WriteFile(single->GetWrongAudioFileName(), "wrong sound");
  WriteFile(single->GetReviewAudioFileName(), "review sound");
  WriteFile(single->Answers[0]->GetAudioFileName(), "answer sound");
  multiple->MediaType = zv::TMediaType::Video;
  multiple->MediaAutoPlay = false;
  multiple->MediaVolume = 40;
  multiple->MediaDuration = 12;
  WriteFile(multiple->GetMediaFileName(), "video");
  // The thumbnail name is built directly from the question Id, in the quiz folder.
  WriteFile(f / (std::to_string(multiple->Id) + "_thumb.jpg"), "thumbnail");
  WriteFile(click->GetMediaFileName(), "click map picture");
  WriteFile(quiz.GetIntroAudioFileName(), "intro sound");
  WriteFile(quiz.GetIntroImageFileName(), "intro picture");
  WriteFile(quiz.GetPassAudioFileName(), "pass sound");
  // This needs at least one grade in the quiz.
  WriteFile(quiz.Grades.Items[0]->GetAudioFileName(f), "grade sound");
  WriteFile(f / "pattern.jpg", "own pattern");
  WriteFile(f / "Pipe.php", "<?php // own copy");
  // Extra files in the quiz folder; the user list has name-and-password lines, one with a space
  // after the comma and one without.
  WriteFile(f / "ua.txt", "alice, secret1\nbob,p\xE9ss\n");
}

// A new category starts every 50 questions from i = 0, so `category` is set before its first use.
// 120 questions give categories of 50, 50 and 20. Types cycle with `i`, and numerical slots become
// single answer questions.
void BuildLargeQuiz(TQuiz& quiz, int questions) {
  TCategory* category = nullptr;
  for (int i = 0; i < questions; ++i) {
    if (i % 50 == 0) category = quiz.AddCategory();
    AddSampleQuestion(*category, i % kQuestionTypeCount == kNumerical ? kSingleAnswer : i % kQuestionTypeCount, 4, i);
  }
}

namespace {

// Bold, italic and underline ranges are compared only by their From/To pairs. Links are compared
// by range, Url and `WindowFeatures()`, not field by field. A different link count stops this
// comparison.
void ExpectSameEdit(const TFormattedText& a, const TFormattedText& b, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.Text, b.Text);
  auto plain = [](const auto& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : list) out.emplace_back(r.From, r.To);
    return out;
  };
  EXPECT_EQ(plain(a.BoldRanges), plain(b.BoldRanges));
  EXPECT_EQ(plain(a.ItalicRanges), plain(b.ItalicRanges));
  EXPECT_EQ(plain(a.UnderlineRanges), plain(b.UnderlineRanges));
  ASSERT_EQ(a.LinkRanges.size(), b.LinkRanges.size());
  for (std::size_t i = 0; i < a.LinkRanges.size(); ++i) {
    const THyperlinkData &x = a.LinkRanges[i], &y = b.LinkRanges[i];
    EXPECT_EQ(x.From, y.From);
    EXPECT_EQ(x.To, y.To);
    EXPECT_EQ(x.Url, y.Url);
    EXPECT_EQ(x.WindowFeatures(), y.WindowFeatures());
  }
}

// For numerical questions the other side may be a different answer class, so only Id, Points and
// the answer text are compared. Otherwise both answers must have the same dynamic type before the
// casts to `b`'s class.
void ExpectSameAnswer(const TAnswer& a, const TAnswer& b, bool numerical, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.Id, b.Id);
  EXPECT_EQ(a.Points, b.Points);
  if (numerical) {
    auto* x = dynamic_cast<const TAnswerEx*>(&a);
    auto* y = dynamic_cast<const TAnswerEx*>(&b);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->AnswerText.Text, y->AnswerText.Text);
    return;
  }
  ASSERT_EQ(typeid(a), typeid(b));
  EXPECT_EQ(a.Action, b.Action);
  EXPECT_EQ(a.Feedback, b.Feedback);
  if (auto* x = dynamic_cast<const TAnswerChoice*>(&a)) {
    EXPECT_EQ(x->Correct, dynamic_cast<const TAnswerChoice&>(b).Correct);
  }
  if (auto* x = dynamic_cast<const TAnswerEx*>(&a)) {
    ExpectSameEdit(x->AnswerText, dynamic_cast<const TAnswerEx&>(b).AnswerText, where + " text");
  }
  if (auto* x = dynamic_cast<const TAnswerPair*>(&a)) {
    const auto& y = dynamic_cast<const TAnswerPair&>(b);
    EXPECT_EQ(x->MatchId, y.MatchId);
    ExpectSameEdit(x->ChoiceText, y.ChoiceText, where + " choice");
    ExpectSameEdit(x->MatchText, y.MatchText, where + " match");
  }
}

}  // namespace

// With `player_types`, a numerical question in `a` is expected as a single answer question in `b`,
// and a true/false question is expected unshuffled.
void ExpectSameQuestion(const TQuestion& a, const TQuestion& b, const std::string& where, bool player_types) {
  SCOPED_TRACE(where);
  const bool numerical = player_types && a.Type == kNumerical;
  EXPECT_EQ(numerical ? static_cast<int>(kSingleAnswer) : a.Type, b.Type);
  EXPECT_EQ(a.Id, b.Id);
  EXPECT_EQ(a.Points, b.Points);
  EXPECT_EQ(a.Shuffle && !(player_types && a.Type == kTrueFalse), b.Shuffle);
  EXPECT_EQ(a.Attempts, b.Attempts);
  EXPECT_EQ(a.CorrectFeedback, b.CorrectFeedback);
  EXPECT_EQ(a.WrongFeedback, b.WrongFeedback);
  EXPECT_EQ(a.ScenarioIncluded, b.ScenarioIncluded);
  EXPECT_EQ(a.Expanded, b.Expanded);
  EXPECT_EQ(a.ScoreMode, b.ScoreMode);
  EXPECT_EQ(a.FeedbackMode, b.FeedbackMode);
  EXPECT_EQ(a.MustInclude, b.MustInclude);
  EXPECT_EQ(a.CorrectAction, b.CorrectAction);
  EXPECT_EQ(a.WrongAction, b.WrongAction);
  EXPECT_EQ(a.TimeLimited, b.TimeLimited);
  EXPECT_EQ(a.TimeHours, b.TimeHours);
  EXPECT_EQ(a.TimeMinutes, b.TimeMinutes);
  EXPECT_EQ(a.TimeSeconds, b.TimeSeconds);
  EXPECT_EQ(a.ShowTime, b.ShowTime);
  EXPECT_EQ(a.ReviewText, b.ReviewText);
  // Media fields are compared only when `a` has media, so media settings without media do not
  // count.
  if (a.HasMedia()) {
    EXPECT_EQ(a.MediaType, b.MediaType);
    EXPECT_EQ(a.MediaNewWindow, b.MediaNewWindow);
    EXPECT_EQ(a.MediaAutoPlay, b.MediaAutoPlay);
    EXPECT_EQ(a.MediaShowControls, b.MediaShowControls);
    EXPECT_EQ(a.MediaVolume, b.MediaVolume);
    EXPECT_EQ(a.MediaMute, b.MediaMute);
    EXPECT_EQ(a.MediaWidth, b.MediaWidth);
    EXPECT_EQ(a.MediaHeight, b.MediaHeight);
    EXPECT_EQ(a.MediaDuration, b.MediaDuration);
  }
  EXPECT_EQ(a.ClickArea, b.ClickArea);
  ExpectSameEdit(a.QuestionText, b.QuestionText, where + " question");
  ExpectSameEdit(a.ScenarioText, b.ScenarioText, where + " scenario");
  // A different answer count stops this question's check before the answers are indexed.
  ASSERT_EQ(a.Answers.size(), b.Answers.size());
  for (std::size_t i = 0; i < a.Answers.size(); ++i) {
    ExpectSameAnswer(*a.Answers[i], *b.Answers[i], numerical, where + " answer " + std::to_string(i));
  }
}

// Each settings row is compared through its member pointer: text, then date, otherwise the number
// from `GetNumber`. The label reads as name (element@attribute), with "text" standing in when no
// attribute is given.
void ExpectSameQuiz(const TQuiz& a, const TQuiz& b) {
  for (const TQuizSetting& row : QuizSettingRows()) {
    const std::string where =
        std::string(row.Name) + " (" + row.Element + "@" + (row.Attribute ? row.Attribute : "text") + ")";
    if (row.Text) {
      EXPECT_EQ(a.Settings.*row.Text, b.Settings.*row.Text) << where;
    } else if (row.Date) {
      EXPECT_EQ(a.Settings.*row.Date, b.Settings.*row.Date) << where;
    } else {
      EXPECT_EQ(row.GetNumber(a.Settings), row.GetNumber(b.Settings)) << where;
    }
  }
  // The design record alone: which pictures exist depends on each quiz's working folder.
  EXPECT_EQ(GetDesignXml(a.Design, TDesignPictures{}), GetDesignXml(b.Design, TDesignPictures{}));
  // Captions are compared by their saved output, so any difference that shows in the saved form
  // fails.
  std::ostringstream ca, cb;
  a.Captions.save(ca);
  b.Captions.save(cb);
  EXPECT_EQ(ca.str(), cb.str());

  ASSERT_EQ(a.Grades.Count(), b.Grades.Count());
  for (int i = 0; i < a.Grades.Count(); ++i) {
    const TGrade &x = *a.Grades.Items[i], &y = *b.Grades.Items[i];
    // `std::tie` compares all these grade fields in one check and reports the grade index.
    EXPECT_EQ(std::tie(x.Id, x.From, x.To, x.Status, x.Message, x.ActionKind, x.Swf, x.Url, x.Exe),
              std::tie(y.Id, y.From, y.To, y.Status, y.Message, y.ActionKind, y.Swf, y.Url, y.Exe))
        << "grade " << i;
  }

  ASSERT_EQ(a.Categories.size(), b.Categories.size());
  for (std::size_t c = 0; c < a.Categories.size(); ++c) {
    const TCategory &x = *a.Categories[c], &y = *b.Categories[c];
    SCOPED_TRACE("category " + std::to_string(c));
    EXPECT_EQ(x.GetName(), y.GetName());
    EXPECT_EQ(x.Id, y.Id);
    EXPECT_EQ(x.Randomize, y.Randomize);
    EXPECT_EQ(x.IncludeAll, y.IncludeAll);
    EXPECT_EQ(x.IncludeCount, y.IncludeCount);
    EXPECT_EQ(x.CheckScore, y.CheckScore);
    EXPECT_EQ(x.PassingScore, y.PassingScore);
    EXPECT_EQ(x.Expanded, y.Expanded);
    ASSERT_EQ(x.Questions.size(), y.Questions.size());
    for (std::size_t q = 0; q < x.Questions.size(); ++q) {
      // Questions are always compared with player types allowed here, so numerical and true/false
      // questions may come back in their player forms.
      ExpectSameQuestion(*x.Questions[q], *y.Questions[q], "question " + std::to_string(q), true);
    }
  }
}

}  // namespace zv_test
