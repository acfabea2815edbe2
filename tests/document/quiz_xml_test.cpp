// The whole quiz as "quiz.xml": project, player and current-question documents, the reader of
// version 2000 and of older files, captions of old files and the user-account list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "document/files/quiz_xml_parts.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_settings.h"
#include "document/outline/outline_editor.h"
#include "document/text/xml_nodes.h"
#include "fake_database_link.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "recording_host.h"
#include "sample_quiz.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

constexpr const char* kDefaultCaptions =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language><buttons><caption id=\"start\">Start</caption>"
    "<caption id=\"next\">Next</caption></buttons><intro><caption id=\"title\">Intro</caption></intro></language>";

class QuizXml : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    sandbox.WriteDepotFile("Captions/default.xml", kDefaultCaptions);
    QuizFixture::SetUp();
    quiz->Database = &database;
  }

  // The project's document, and the FTP password kept beside it, as a save writes them.
  std::string ProjectXml(TQuiz& q) {
    q.WriteQuizXml({.For = QuizXmlFor::ProjectSave});
    StoreFtpCredential(q);
    return ReadFileBytes(q.QuizFolder / "quiz.xml");
  }
  static std::string PlayerXml(TQuiz& q, bool current_only = false, QuizXmlFor use = QuizXmlFor::Player) {
    std::string out;
    q.WriteQuizXml({.For = use, .CurrentQuestionOnly = current_only}, &out);
    return out;
  }
  static pugi::xml_node Parse(pugi::xml_document& doc, const std::string& bytes) {
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
    return doc.child("quiz");
  }
  static std::vector<std::string> ChildNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_node c : node.children()) names.push_back(c.name());
    return names;
  }
  // A second quiz with its own working folder, read from the bytes.
  std::unique_ptr<TQuiz> ReadBack(const std::string& bytes) {
    auto back = std::make_unique<TQuiz>(&host);
    back->ReadQuizXml(bytes);
    return back;
  }

  zv_test::FakeDatabaseLink database;
};

// The whole of `actual` is `golden`, byte for byte; a difference names the first line that differs.
void ExpectSameDocument(const std::string& actual, const std::string& golden) {
  std::istringstream a(actual), g(golden);
  std::string line_a, line_g;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a)), more_g = static_cast<bool>(std::getline(g, line_g));
    if (!more_a && !more_g) break;
    if (more_a != more_g || line_a != line_g) {
      ADD_FAILURE() << "line " << line << " differs\n written: " << (more_a ? line_a : "(end)")
                    << "\n  golden: " << (more_g ? line_g : "(end)");
      return;
    }
  }
  EXPECT_EQ(actual, golden);  // line ends and the end of the file
}

TEST_F(QuizXml, ProjectDocumentSurvivesWriteAndRead) {
  zv_test::BuildSampleQuiz(*quiz);
  database.last_revision = 7;
  const std::string bytes = ProjectXml(*quiz);

  // The layout (byte-order mark, tabs, full end tags, the revision from the database) is compared whole
  // with the golden documents below. The FTP password stays out of the file; it is kept for this user alone.
  EXPECT_EQ(bytes.find("p&amp;ss"), std::string::npos);
  EXPECT_EQ(Registry().ReadValue("\\Software\\Zentrova\\Credentials\\FTP", quiz->Settings.QuizId + "|ftp.example.org"),
            std::optional<std::string>("p&ss\"word"));

  pugi::xml_document doc;
  pugi::xml_node general = Parse(doc, bytes).child("general");
  EXPECT_EQ(ChildNames(general),
            (std::vector<std::string>{"quizid", "quizrevision", "title", "lock", "size", "qoptions", "domainlock",
                                      "expirationdate", "login", "introduction", "finish", "reporting", "manifest",
                                      "exportformat", "exportoutput", "design", "language"}));
  EXPECT_EQ(ChildNames(general.child("finish")),
            (std::vector<std::string>{"time", "onpass", "onfail", "info", "grades"}));
  EXPECT_STREQ(general.child("lock").child_value(), "True");
  EXPECT_STREQ(general.child("introduction").attribute("img").value(), "y");
  EXPECT_STREQ(general.child("finish").child("onpass").attribute("audio").value(), "results_pass.mp3");
  EXPECT_FALSE(general.child("finish").child("onfail").attribute("audio"));
  EXPECT_EQ(general.child("login").select_nodes("user").size(), 2u);

  auto back = ReadBack(bytes);
  zv_test::ExpectSameQuiz(*quiz, *back);
  EXPECT_EQ(back->GetCaption("buttons", "start"), zv_test::kSampleCaption);
  EXPECT_EQ(back->Version, 2000);
  EXPECT_EQ(ReadFileBytes(back->QuizFolder / "ua.txt"), "alice,secret1\nbob,p\xE9ss\n");
  struct stat st {};
  ASSERT_EQ(::stat((back->QuizFolder / "ua.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GE(back->LastCategoryId, quiz->Categories.back()->Id);
  EXPECT_GE(back->LastQuestionId, quiz->LastQuestionId);
  EXPECT_FALSE(back->Modified);
  EXPECT_EQ(back->UndoList.Entries.size(), 0u);
}

// A value the row's coding spells, other than `s` holds (a new quiz's default), that the reader
// takes back as it is: numbers within the row's range, texts with letters of their character set and
// a paragraph break, a read key of our own making.
void SetAwayFromDefault(const TQuizSetting& row, TQuizSettings& s) {
  const std::string name = row.Name;
  switch (row.Coding) {
    case TSettingCoding::Flag:
    case TSettingCoding::TrueFalse:
      row.SetNumber(s, row.GetNumber(s) == 0);
      return;
    case TSettingCoding::Number: {
      const std::int64_t value = row.GetNumber(s);
      const bool ranged = row.Reading.Rules & (kClamp | kOutsideIsZero);
      row.SetNumber(s, ranged && value + 1 > row.Reading.Max ? value - 1 : value + 1);
      return;
    }
    case TSettingCoding::Date:
      s.*row.Date = EncodeDate(2031, 7, 15);
      return;
    case TSettingCoding::Wide:
      s.*row.Text = name + " \xC3\xA9t\xC3\xA9 \xE2\x98\x83\rsecond & <line>";
      return;
    case TSettingCoding::Ansi:
      s.*row.Text = name + " \xE9t\xE9 \x80\rsecond & <line>";
      return;
    case TSettingCoding::Raw:
    case TSettingCoding::Secret:
      s.*row.Text = name + "-raw \"&\"";
      return;
    case TSettingCoding::Folder:
      s.*row.Text = "/home/author/" + name + " \xC3\xA9/";
      return;
    case TSettingCoding::ReadKey:
      s.*row.Text = "0123456789abcdefABCDEF0123456789" + name;
      return;
  }
}

// The value of the row's member as text, for comparing and for the message.
std::string SettingValue(const TQuizSetting& row, const TQuizSettings& s) {
  if (row.Text) return s.*row.Text;
  if (row.Date) return std::to_string(s.*row.Date);
  return std::to_string(row.GetNumber(s));
}

// Every row of the settings table, each set away from its default, comes back from the project
// document as it was set; a row missing from the writer or the reader fails under its name.
TEST_F(QuizXml, EveryRowOfTheSettingsTableSurvivesWriteAndRead) {
  const TQuizSettings defaults = quiz->Settings;
  for (const TQuizSetting& row : QuizSettingRows()) {
    SetAwayFromDefault(row, quiz->Settings);
    EXPECT_NE(SettingValue(row, quiz->Settings), SettingValue(row, defaults)) << row.Name << " kept its default";
  }
  auto back = ReadBack(ProjectXml(*quiz));
  for (const TQuizSetting& row : QuizSettingRows()) {
    EXPECT_EQ(SettingValue(row, back->Settings), SettingValue(row, quiz->Settings))
        << row.Name << " (" << row.Element << " @" << (row.Attribute ? row.Attribute : "text") << ")";
  }
}

// Categories are written one at a time into the document around them; every mode still gives the
// document the XML library itself writes for the same tree (tab per level, full end tags, one BOM).
TEST_F(QuizXml, CategoriesWrittenOneByOneKeepTheDocumentLayout) {
  zv_test::BuildSampleQuiz(*quiz);
  Outline(*quiz).SetCurrentEdit(&zv::EditorOf(quiz->Categories[1]->Questions[0]->QuestionText));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"project", ProjectXml(*quiz)}, {"player", PlayerXml(*quiz)}, {"current question", PlayerXml(*quiz, true)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(c.bytes.data(), c.bytes.size(),
                                (pugi::parse_default | pugi::parse_declaration) & ~pugi::parse_eol));
    ASSERT_GE(doc.child("quiz").child("categories").select_nodes("category").size(), 1u);
    std::ostringstream whole;
    doc.save(whole, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    EXPECT_EQ(c.bytes, whole.str());
  }
}

TEST_F(QuizXml, PasswordOfAnOlderProjectIsStillRead) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  std::string bytes = ProjectXml(*quiz);
  const std::string empty = "password=\"\"";
  const std::size_t at = bytes.find(empty, bytes.find("<ftp "));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, empty.size(), "password=\"old secret\"");
  EXPECT_EQ(ReadBack(bytes)->Settings.FtpPassword, "old secret");
}

TEST_F(QuizXml, PlayerDocumentLeavesOutAuthoringParts) {
  zv_test::BuildSampleQuiz(*quiz);
  database.last_revision = 3;
  const std::string bytes = PlayerXml(*quiz);
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  pugi::xml_document doc;
  pugi::xml_node root = Parse(doc, bytes);
  pugi::xml_node general = root.child("general");
  EXPECT_EQ(ChildNames(general),
            (std::vector<std::string>{"quizid", "quizrevision", "title", "lock", "size", "qoptions", "domainlock",
                                      "expirationdate", "login", "introduction", "finish", "reporting", "design",
                                      "language"}));
  EXPECT_STREQ(general.child_value("quizrevision"), "3");
  // The player checks logins itself, so the accounts and the pre-set password travel with it.
  EXPECT_EQ(general.child("login").select_nodes("user").size(), 2u);
  EXPECT_FALSE(root.select_node("//question_fmt") || root.select_node("//scenario_fmt") ||
               root.select_node("//answer_fmt"));
  const std::string first = root.child("categories").first_child().child("item").child_value("question");
  EXPECT_EQ(first.rfind("<b>Qu</b>", 0), 0u) << first;
  EXPECT_FALSE(std::filesystem::exists(quiz->QuizFolder / "quiz.xml"));

  // A preview's text is the player's without the results revision.
  std::string expected = bytes;
  const std::string revision = "<quizrevision>3</quizrevision>";
  ASSERT_NE(expected.find(revision), std::string::npos);
  expected.replace(expected.find(revision), revision.size(), "<quizrevision>0</quizrevision>");
  ExpectSameDocument(PlayerXml(*quiz, false, QuizXmlFor::Preview), expected);
}

TEST_F(QuizXml, ReadKeyStaysInTheProject) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  const std::string key = quiz->Settings.ReadKey;
  // Made for every quiz: 256 random bits as hexadecimal digits, different each time.
  ASSERT_EQ(key.size(), 64u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  EXPECT_NE(TQuiz(&host).Settings.ReadKey, key);

  pugi::xml_document project;
  EXPECT_EQ(
      std::string(Parse(project, ProjectXml(*quiz)).child("general").child("reporting").attribute("readkey").value()),
      key);
  for (const bool current_only : {false, true}) {
    const std::string player = PlayerXml(*quiz, current_only);
    EXPECT_EQ(player.find(key), std::string::npos);
    EXPECT_EQ(player.find("readkey"), std::string::npos);
  }

  // Read back as written; a project without a key, or with one that is not a plain key, gets a new one.
  std::string bytes = ProjectXml(*quiz);
  auto back = ReadBack(bytes);
  EXPECT_EQ(back->Settings.ReadKey, key);
  EXPECT_FALSE(back->ReadKeyUnsaved);
  const std::string attribute = "readkey=\"" + key + "\"";
  const std::size_t at = bytes.find(attribute);
  ASSERT_NE(at, std::string::npos);
  for (const std::string& replacement :
       std::vector<std::string>{"", "readkey=\"short\"", "readkey=\"" + key.substr(0, 40) + "';exit;//\""}) {
    std::string damaged = bytes;
    damaged.replace(at, attribute.size(), replacement);
    auto other = ReadBack(damaged);
    EXPECT_EQ(other->Settings.ReadKey.size(), 64u) << replacement;
    EXPECT_NE(other->Settings.ReadKey, key) << replacement;
    EXPECT_TRUE(other->ReadKeyUnsaved) << replacement;
  }
}

TEST_F(QuizXml, CurrentQuestionDocumentHoldsOnlyThatQuestion) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  pugi::xml_document none;
  pugi::xml_node root = Parse(none, PlayerXml(*quiz, true));
  EXPECT_FALSE(root.child("categories").first_child());
  for (const char* gone : {"domainlock", "expirationdate", "login", "introduction"}) {
    EXPECT_FALSE(root.child("general").child(gone)) << gone;
  }

  TQuestion* current = quiz->Categories[1]->Questions[0].get();
  Outline(*quiz).CurrentEdit = &zv::EditorOf(current->QuestionText);
  pugi::xml_document one;
  pugi::xml_node categories = Parse(one, PlayerXml(*quiz, true)).child("categories");
  EXPECT_EQ(ChildNames(categories), std::vector<std::string>{"category"});
  pugi::xml_node category = categories.child("category");
  EXPECT_STREQ(category.attribute("includeall").value(), "y");
  EXPECT_EQ(ChildNames(category), std::vector<std::string>{"item"});
  EXPECT_EQ(category.child("item").child("question").attribute("id").as_int(), current->Id);
}

// A quiz just made, written whole: every setting at a new quiz's value, the default design preset's
// design, the installed captions, and the empty categories as a pair of tags. What differs from one
// new quiz to the next (id, read key, today as the expiry date, the user's output folder) is fixed first.
TEST_F(QuizXml, NewQuizIsWrittenWholeWithEmptyCategories) {
  quiz->Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  quiz->Settings.ReadKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  quiz->Settings.ExpirationDate = EncodeDate(2031, 12, 31);
  quiz->Settings.OutputFolder = "/home/author/My Quizzes/";
  const std::string bytes = ProjectXml(*quiz);
  ExpectSameDocument(bytes, ReadFileBytes(std::string(ZV_FIXTURES) + "document/new_quiz.xml"));
  EXPECT_TRUE(ReadBack(bytes)->Categories.empty());
}

TEST_F(QuizXml, ValueEncodings) {
  TCategory* category = quiz->AddCategory();
  TQuestion* tf = category->AddQuestion();
  tf->ChangeType(kTrueFalse);
  tf->Shuffle = true;
  tf->Attempts = -1;
  tf->FeedbackMode = zv::TFeedbackMode::ByAnswer;
  TQuestion* mc = category->AddQuestion();
  mc->Attempts = 3;
  mc->FeedbackMode = zv::TFeedbackMode::ByQuestion;
  mc->MediaType = zv::TMediaType::Picture;
  mc->MediaWidth = 500;  // no picture file: not written
  pugi::xml_document doc;
  pugi::xml_node items = Parse(doc, ProjectXml(*quiz)).child("categories").child("category");
  pugi::xml_node q1 = items.first_child().child("question");
  pugi::xml_node q2 = items.last_child().child("question");
  EXPECT_STREQ(q1.attribute("shuffle").value(), "n");
  EXPECT_STREQ(q1.attribute("attempts").value(), "9999");
  EXPECT_STREQ(q1.attribute("feedback").value(), "a");
  EXPECT_STREQ(q2.attribute("attempts").value(), "3");
  EXPECT_STREQ(q2.attribute("feedback").value(), "y");
  EXPECT_FALSE(q2.attribute("mediawidth"));
  EXPECT_STREQ(items.first_child().child_value("type"), "tf");

  auto back = ReadBack(ProjectXml(*quiz));
  EXPECT_EQ(back->Categories[0]->Questions[0]->Attempts, -1);
  EXPECT_EQ(back->Categories[0]->Questions[1]->Attempts, 3);
  EXPECT_EQ(back->Categories[0]->Questions[1]->MediaWidth, 320);
}

std::string MinimalQuiz(const std::string& general) {
  return "<quiz><general version=\"2000\"><quizrevision>1</quizrevision>" + general +
         "</general><categories><category name=\"C\" id=\"4\"></category><category id=\"9\"></category>"
         "</categories></quiz>";
}

TEST_F(QuizXml, LockReadsFirstLetterInEitherCase) {
  const std::vector<std::pair<std::string, bool>> cases = {{"False", false}, {"no", false}, {"YES", true},
                                                           {"true", true},   {"t", true},   {"N", false}};
  for (const auto& [text, expected] : cases) {
    auto back = ReadBack(MinimalQuiz("<lock>" + text + "</lock>"));
    EXPECT_EQ(back->Settings.Locked, expected) << text;
  }
}

TEST_F(QuizXml, DamagedDocumentsAreRefused) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"lock without a letter", MinimalQuiz("<lock>x</lock>")},
      {"submitone not a number", MinimalQuiz("<qoptions><submitone>abc</submitone></qoptions>")},
      {"action not a number", MinimalQuiz("<finish><onpass><action>z</action></onpass></finish>")},
      {"expiration without year", MinimalQuiz("<expirationdate mm=\"2\" dd=\"3\"></expirationdate>")},
      {"impossible expiration", MinimalQuiz("<expirationdate yy=\"2023\" mm=\"2\" dd=\"30\"></expirationdate>")},
      {"grade action not a number",
       MinimalQuiz("<finish><grades><grade id=\"1\"><action>?</action></grade></grades></finish>")},
      {"no categories", "<quiz><general version=\"2000\"><quizrevision>1</quizrevision></general></quiz>"},
      {"legacy without items", "<quiz><general version=\"100\"></general><categories></categories></quiz>"},
      {"not well-formed", MinimalQuiz("<title>T</title>").substr(0, 60)},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    auto q = std::make_unique<TQuiz>(&host);
    try {
      q->ReadQuizXml(bytes);
      ADD_FAILURE() << what << ": read without error";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), Msg::QuizFileDamaged) << what;
    }
  }
}

// Elements nested far deeper than any quiz, where the readers search: before the general part, inside
// an item, inside a text's formats. A small file like this must not exhaust the stack.
TEST_F(QuizXml, DeepNestingIsReadWithoutExhaustingTheStack) {
  constexpr int kDepth = 200000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) open += "<d>";
  for (int i = 0; i < kDepth; ++i) close += "</d>";
  const std::string item_tail = "<question id=\"3\">Q</question></item></category></categories></quiz>";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"before the general part", "<quiz>" + open + close + MinimalQuiz("").substr(6)},
      {"inside an item",
       "<quiz><general version=\"2000\"><quizrevision>1</quizrevision></general><categories>"
       "<category id=\"2\"><item><type>mc</type>" +
           open + close + item_tail},
      {"inside the formats",
       "<quiz><general version=\"2000\"><quizrevision>1</quizrevision></general><categories>"
       "<category id=\"2\"><item><type>mc</type><question_fmt>" +
           open + close + "</question_fmt>" + item_tail},
  };
  for (const auto& [where, bytes] : cases) {
    auto q = std::make_unique<TQuiz>(&host);
    try {
      q->ReadQuizXml(bytes);
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), Msg::QuizFileDamaged) << where;
    }
  }
  // What follows the deep part of an item is still found.
  auto q = ReadBack(cases[1].second);
  ASSERT_EQ(q->Categories.size(), 1u);
  ASSERT_EQ(q->Categories[0]->Questions.size(), 1u);
  EXPECT_EQ(q->Categories[0]->Questions[0]->GetQuestionText(), "Q");
}

// Ids at the top of the number range would make the next category, question or answer wrap to a
// negative id shared with others; the file is refused instead.
TEST_F(QuizXml, IdsNearTheLargestNumberAreRefused) {
  const std::string head = "<quiz><general version=\"2000\"><quizrevision>1</quizrevision></general><categories>";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"category id", head + "<category id=\"2147483647\"></category></categories></quiz>"},
      {"question id", head + "<category id=\"1\"><item><type>mc</type><question id=\"2147483647\">Q</question>"
                             "</item></category></categories></quiz>"},
      {"answer id", head + "<category id=\"1\"><item><type>mc</type><question id=\"1\">Q</question>"
                           "<answer id=\"2147483647\">a</answer><answer>b</answer></item></category></categories>"
                           "</quiz>"},
  };
  for (const auto& [what, bytes] : cases) {
    auto q = std::make_unique<TQuiz>(&host);
    try {
      q->ReadQuizXml(bytes);
      ADD_FAILURE() << what << ": read";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), Msg::QuizFileDamaged) << what;
    }
  }
  // A high id that still leaves room is kept and counted on from.
  auto q = ReadBack(head + "<category id=\"999999999\"></category></categories></quiz>");
  EXPECT_EQ(q->AddCategory()->Id, 1000000000);
}

TEST_F(QuizXml, PlayerSizeIsHeldToItsRange) {
  const std::vector<std::pair<std::string, int>> cases = {{"-1", 200},    {"1", 200},     {"199", 200},
                                                          {"200", 200},   {"650", 650},   {"1600", 1600},
                                                          {"1601", 1600}, {"65536", 1600}};
  for (const auto& [value, expected] : cases) {
    auto back = ReadBack(MinimalQuiz("<size width=\"" + value + "\" height=\"" + value + "\"></size>"));
    EXPECT_EQ(back->Settings.Width, expected) << value;
    EXPECT_EQ(back->Settings.Height, expected) << value;
  }
  // Older files go through their own reader.
  auto old = ReadBack(
      "<quiz><general version=\"100\"><size width=\"-1\" height=\"70000\"></size></general>"
      "<items></items></quiz>");
  EXPECT_EQ(old->Settings.Width, 200);
  EXPECT_EQ(old->Settings.Height, 1600);
}

TEST_F(QuizXml, TotalPointsHoldAtTheLargestNumber) {
  TCategory* c = quiz->AddCategory();
  c->AddQuestion()->Points = 2000000000;
  c->AddQuestion()->Points = 2000000000;
  EXPECT_EQ(quiz->GetTotalPoints(), 2147483647);
}

// A "quiz.xml" of the current format written by hand from the element tables (its design the default
// design preset's): read, its values land in the right fields, and written again it comes back whole,
// byte for byte: the byte-order mark, one tab per level, full end tags, every element, attribute and
// text in its place and order, the revision from the results database, the FTP password left empty.
// Renaming or moving anything in the reader and the writer alike shows here.
TEST_F(QuizXml, HandWrittenDocumentReadsAndWritesBack) {
  const std::string golden = ReadFileBytes(std::string(ZV_FIXTURES) + "document/golden_quiz.xml");
  database.last_revision = 4;
  auto q = ReadBack(golden);
  q->Database = &database;

  // A sample of fields whose attribute names could be swapped in reader and writer alike.
  EXPECT_EQ(q->Settings.Width, 780);
  EXPECT_EQ(q->Settings.Height, 560);
  EXPECT_TRUE(q->Settings.Locked);
  EXPECT_EQ(q->Settings.PassAction, zv::TFinishAction::GoToUrl);
  EXPECT_EQ(q->Settings.ReportingMethod, TReportingMethod::ServerScript);
  EXPECT_EQ(q->Settings.FtpPort, 2121);
  EXPECT_EQ(q->Settings.FtpTls, zv::TFtpTls::Never);
  EXPECT_EQ(q->Settings.ScoVersion, zv::TScoVersion::Scorm2004);
  EXPECT_EQ(q->Settings.CourseTitle, "Geography course");
  ASSERT_EQ(q->Grades.Items.size(), 2u);
  EXPECT_EQ(q->Grades.Items[1]->From, 50);
  ASSERT_EQ(q->Categories.size(), 2u);
  const TCategory& first = *q->Categories[0];
  EXPECT_EQ(first.GetName(), "Capitals & rivers");
  EXPECT_EQ(first.Id, 7);
  EXPECT_EQ(first.IncludeCount, 2);
  EXPECT_EQ(first.PassingScore, 65);
  EXPECT_FALSE(first.Expanded);
  ASSERT_EQ(first.Questions.size(), 3u);
  const TQuestion& choice = *first.Questions[0];
  EXPECT_EQ(choice.Type, kSingleAnswer);
  EXPECT_EQ(choice.Id, 12);
  EXPECT_EQ(choice.Points, 15);
  EXPECT_EQ(choice.ScoreMode, zv::TScoreMode::ByAnswer);
  EXPECT_EQ(choice.FeedbackMode, zv::TFeedbackMode::ByAnswer);
  EXPECT_EQ(choice.CorrectAction, 13);
  EXPECT_EQ(choice.WrongAction, -1);
  EXPECT_EQ(choice.Attempts, 3);
  EXPECT_TRUE(choice.MustInclude);
  EXPECT_TRUE(choice.ScenarioIncluded);
  EXPECT_EQ(choice.TimeMinutes, 2);
  EXPECT_EQ(choice.TimeSeconds, 30);
  ASSERT_EQ(choice.QuestionText.LinkRanges.size(), 1u);
  EXPECT_EQ(choice.QuestionText.LinkRanges[0].From, 10);
  EXPECT_EQ(choice.QuestionText.LinkRanges[0].To, 16);
  ASSERT_EQ(choice.Answers.size(), 2u);
  const auto& paris = dynamic_cast<const TAnswerRadioButton&>(*choice.Answers[0]);
  EXPECT_TRUE(paris.Correct);
  EXPECT_EQ(paris.Points, 5);
  EXPECT_EQ(paris.Action, 13);
  EXPECT_EQ(paris.AnswerText.ItalicRanges.size(), 1u);
  const auto& pair = dynamic_cast<const TAnswerPair&>(*first.Questions[1]->Answers[0]);
  EXPECT_EQ(pair.ChoiceText.Text, "Italy");
  EXPECT_EQ(pair.MatchText.Text, "Rome");
  EXPECT_EQ(pair.MatchText.UnderlineRanges.size(), 1u);
  EXPECT_EQ(first.Questions[1]->Attempts, -1);
  EXPECT_EQ(first.Questions[2]->ClickArea, (TClickArea{10, 5, 50, 40, true}));

  EXPECT_EQ(q->Settings.ReadKey, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

  ExpectSameDocument(ProjectXml(*q), golden);
}

TEST_F(QuizXml, IdsReadRaiseTheCounters) {
  auto back = ReadBack(MinimalQuiz(""));
  ASSERT_EQ(back->Categories.size(), 2u);
  EXPECT_EQ(back->Categories[0]->Id, 4);
  EXPECT_EQ(back->Categories[1]->Id, 9);
  EXPECT_GE(back->NextCategoryId(), 10);
  EXPECT_EQ(back->Categories[0]->GetName(), "C");

  // Questions stored without an id keep fresh ones: two questions never share media file names.
  auto unnamed = ReadBack(
      "<quiz><general version=\"2000\"><quizrevision>1</quizrevision></general><categories><category>"
      "<item><question>A</question></item><item><question>B</question></item></category></categories></quiz>");
  const auto& questions = unnamed->Categories.at(0)->Questions;
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0]->Id, 0);
  EXPECT_NE(questions[0]->Id, questions[1]->Id);
}

TEST_F(QuizXml, OlderFileThroughTheLegacyReader) {
  const std::string design_of_new_quiz = quiz->GetDesignXml();
  auto back = ReadBack(ReadFileBytes(std::string(ZV_FIXTURES) + "document/legacy_quiz.xml"));
  TQuiz& q = *back;
  EXPECT_EQ(q.Version, 100);
  EXPECT_EQ(q.Settings.Title, "Old quiz");
  EXPECT_EQ(q.Settings.Width, 700);
  EXPECT_FALSE(q.Settings.SubmitOneAtATime);
  EXPECT_TRUE(q.Settings.AllowFinishWithoutAnswering);
  EXPECT_TRUE(q.Settings.AskUserId && q.Settings.AskPassword && q.Settings.PasswordGetMethod);
  EXPECT_EQ(q.Settings.PasswordMethod, zv::TPasswordMethod::OnlineCheck);  // presetpassword 0: online check
  EXPECT_EQ(q.Settings.PasswordValue, "pw");
  EXPECT_EQ(q.Settings.PasswordUrl, "auth.php");
  EXPECT_FALSE(std::filesystem::exists(q.QuizFolder / "ua.txt"));
  EXPECT_FALSE(q.Settings.ShowIntroduction);
  EXPECT_EQ(q.Settings.IntroductionText, "Hello old");
  EXPECT_EQ(q.Settings.PassingScore, 70);
  EXPECT_TRUE(q.Settings.TimeLimited);
  EXPECT_EQ(q.Settings.TimeMinutes, 10);
  EXPECT_FALSE(q.Settings.ShowTime);
  EXPECT_EQ(q.Settings.PassAction, zv::TFinishAction::GoToUrl);
  EXPECT_EQ(q.Settings.PassUrl, "http://x.example/");
  EXPECT_EQ(q.Settings.FailAction, zv::TFinishAction::RunExe);
  EXPECT_EQ(q.Settings.FailExe, "run.exe");
  EXPECT_FALSE(q.Settings.ReportingEnabled);
  EXPECT_EQ(q.Settings.ReportingMethod, TReportingMethod::ServerScript);
  EXPECT_EQ(q.Settings.ScriptScoreUrl, "old.php");
  EXPECT_TRUE(q.Settings.AllowContinue);  // not read from old files
  EXPECT_EQ(q.Settings.ExportFormat, zv::TExportFormat::Standalone);
  EXPECT_EQ(q.Settings.StandalonePlatform, zv::TStandalonePlatform::Windows);
  EXPECT_TRUE(q.Settings.FullScreen);
  EXPECT_EQ(q.Settings.StandaloneTitle, "Old standalone");
  EXPECT_EQ(q.Settings.OutputFolder, "");
  EXPECT_TRUE(q.Settings.OpenFolder);
  EXPECT_EQ(q.GetDesignXml(), design_of_new_quiz);
  ASSERT_EQ(q.Grades.Count(), 4);
  EXPECT_EQ(q.Grades.Items[3]->To, 100);

  ASSERT_EQ(q.Categories.size(), 1u);
  const TCategory& c = *q.Categories[0];
  EXPECT_EQ(c.GetName(), "Category 1");
  EXPECT_FALSE(c.IncludeAll);
  EXPECT_EQ(c.IncludeCount, 2);
  EXPECT_TRUE(c.Randomize);
  ASSERT_EQ(c.Questions.size(), 2u);
  const TQuestion& mc = *c.Questions[0];
  EXPECT_EQ(mc.Id, 3);
  EXPECT_EQ(mc.Points, 5);
  EXPECT_EQ(mc.MediaType, zv::TMediaType::Picture);  // newer attributes are not taken from old files
  EXPECT_EQ(mc.ReviewText, "");
  EXPECT_FALSE(mc.TimeLimited);
  auto* a = dynamic_cast<const TAnswerChoice*>(mc.Answers[0].get());
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->Correct);
  EXPECT_EQ(a->Points, 10);
  EXPECT_EQ(a->Feedback, "");
  EXPECT_EQ(a->Action, 0);
  EXPECT_EQ(c.Questions[1]->Answers[0]->Points, 4);
  EXPECT_GE(q.LastQuestionId, 8);

  // Captions: the file's group keeps its own texts, gains the missing defaults and loses what
  // the defaults do not know; a group unknown to the defaults goes.
  EXPECT_EQ(q.GetCaption("buttons", "start"), "Go");
  EXPECT_EQ(q.GetCaption("buttons", "next"), "Next");
  EXPECT_EQ(q.GetCaption("buttons", "gone"), "");
  pugi::xml_node root = q.Captions.document_element();
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"buttons"});

  // Items read afterwards (undo snapshots, duplicates) are current documents: read in full.
  pugi::xml_document snapshot;
  pugi::xml_node item = snapshot.append_child("item");
  const_cast<TQuestion&>(mc).WriteXml(item, false);
  item.child("question").append_attribute("review") = "kept";
  TQuestion* copy = back->Categories[0]->AddQuestion();
  copy->ReadXml(item);
  EXPECT_EQ(copy->ReviewText, "kept");
}

TEST_F(QuizXml, VersionWithoutRevisionIsReadAsOld) {
  const std::string bytes =
      "<quiz><general version=\"2000\"><title>No revision</title><finish><grades><grade id=\"1\" from=\"0\" "
      "to=\"100\"><action>3</action></grade></grades></finish><design><defaultfont name=\"X\"></defaultfont>"
      "</design></general><items><item><type>tf</type><question id=\"2\" review=\"r\" hh=\"2\">Q</question>"
      "<answer correct=\"y\" id=\"1\" points=\"3\">True</answer></item></items></quiz>";
  auto back = ReadBack(bytes);
  EXPECT_EQ(back->Settings.Title, "No revision");
  EXPECT_EQ(back->Grades.Count(), 4);
  EXPECT_EQ(back->GetDesignXml(), quiz->GetDesignXml());
  const TQuestion& q = *back->Categories.at(0)->Questions.at(0);
  EXPECT_EQ(q.Type, kTrueFalse);
  EXPECT_EQ(q.ReviewText, "r");  // version 2000: the newer attributes are read
  EXPECT_EQ(q.TimeHours, 2);
  EXPECT_EQ(q.Answers[0]->Points, 3);
}

TEST_F(QuizXml, UserAccountLines) {
  zv_test::WriteFile(quiz->QuizFolder / "ua.txt", "  ann , pw1 \r\nno comma here\n , \n,only password\nbob,\n\n");
  pugi::xml_document doc;
  pugi::xml_node login = Parse(doc, ProjectXml(*quiz)).child("general").child("login");
  std::vector<std::pair<std::string, std::string>> users;
  for (pugi::xml_node u : login.children("user"))
    users.emplace_back(u.attribute("userid").value(), u.attribute("password").value());
  EXPECT_EQ(users,
            (std::vector<std::pair<std::string, std::string>>{{"ann", "pw1"}, {"", "only password"}, {"bob", ""}}));

  auto back = ReadBack(MinimalQuiz(""));
  EXPECT_FALSE(std::filesystem::exists(back->QuizFolder / "ua.txt"));  // no users: no file
}

}  // namespace
}  // namespace zv
