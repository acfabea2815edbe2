/*
 * Tests how player quiz XML becomes revision XML and how the results database keeps revisions of
 * it. BuildRevisionXml output is checked against a fixture, and ReadRevisionItems reads the id,
 * type and text of each question back from that output. The RevisionStoreTest fixture opens a
 * ResultsDatabase in a temporary folder over a fake quiz and host. StoreQuizRevision returns true
 * only when it adds a revision, which depends on what changed and on the reporting settings.
 * SaveRevisionFiles writes the stored texts back out as revisionN.xml.
 */
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/reports_fakes.h"
#include "reports/results_database.h"
#include "reports/revision_xml.h"

namespace zv {
namespace {

using Row = std::vector<std::optional<std::string>>;

TEST(RevisionXml, KeepsTitleNamesIdsTextsAndAnswerAttributes) {
  // Input cut off after an opening tag must throw Error rather than yield partial XML.
  EXPECT_EQ(BuildRevisionXml(FixtureText("quiz_player.xml")), FixtureText("revision_expected.xml"));
  EXPECT_THROW(BuildRevisionXml("<quiz><general>"), Error);
}

// Player HTML carries typed "<" and "&" as entities; the revision keeps them as the text they are.
TEST(RevisionXml, TypedMarkupCharactersStayText) {
  // "&amp;lt;" is a typed "<" that the player escaped twice. "&lt;b&gt;" is real markup, which the
  // expected text drops while keeping the typed characters escaped once.
  const std::string quiz = Replaced(FixtureText("quiz_player.xml"), "Paris is the &lt;b&gt;capital&lt;/b&gt;",
                                    "Paris &amp;lt;b&amp;gt; &amp;amp; is the &lt;b&gt;capital&lt;/b&gt;");
  const std::string revision = BuildRevisionXml(quiz);
  EXPECT_NE(revision.find(">Paris &lt;b&gt; &amp; is the capital of France.<"), std::string::npos) << revision;
}

TEST(RevisionXml, ItemsOfARevisionFile) {
  const std::vector<RevisionItem> items = ReadRevisionItems(FixtureText("revision_expected.xml"));
  // ASSERT rather than EXPECT, so the loop never reads past the three entries of want.
  ASSERT_EQ(items.size(), 3u);
  const struct {
    int id;
    const char* type;
    const char* text;
  } want[] = {{1, "tf", "Paris is the capital of France."},
              {7, "mdd", "Match countries and capitals."},
              {8, "cz", "Click the capital."}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].question_id, want[i].id);
    EXPECT_EQ(items[i].type, want[i].type);
    EXPECT_EQ(items[i].text, want[i].text);
  }
}

// Members are built in declaration order, so folder, quiz and host exist before db takes
// references to them. db is destroyed first.
class RevisionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake quiz points back at the database, which the test fixture's save checks depend on.
    quiz.db = &db;
    quiz.quiz_xml = FixtureText("quiz_player.xml");
    db.OpenDatabase(folder.path());
  }
  std::vector<Row> Rows(const std::string& sql) { return db.Query(sql).rows; }

  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db{quiz, host};
};

TEST_F(RevisionStoreTest, StoresTheQuizWithItsItemsAndSavesTheProject) {
  EXPECT_TRUE(db.StoreQuizRevision());
  EXPECT_EQ(db.GetLastRevision(), 1);
  EXPECT_EQ(quiz.saves, 1);
  // The fake records whether the database was connected while the project was saved. Storing must
  // not leave it connected then.
  EXPECT_FALSE(quiz.connected_during_save);
  EXPECT_EQ(db.ReadRevisionXml(1), FixtureText("revision_expected.xml"));
  // Each question gives one row, and all rows carry revision 1, in insertion order.
  EXPECT_EQ(Rows("SELECT V_ID, I_ID, I_TYPE, I_TXT FROM q_revisions_items ORDER BY rowid"),
            (std::vector<Row>{{"1", "1", "tf", "Paris is the capital of France."},
                              {"1", "7", "mdd", "Match countries and capitals."},
                              {"1", "8", "cz", "Click the capital."}}));
}

TEST_F(RevisionStoreTest, ParagraphBreaksStayInTheQuestionText) {
  // A carriage return inside a question is kept verbatim in I_TXT.
  quiz.quiz_xml = Replaced(quiz.quiz_xml, "Match countries", "Match\rcountries");
  ASSERT_TRUE(db.StoreQuizRevision());
  EXPECT_EQ(Rows("SELECT I_TXT FROM q_revisions_items WHERE I_ID = 7"),
            std::vector<Row>{{"Match\rcountries and capitals."}});
  quiz.quiz_xml = Replaced(quiz.quiz_xml, "Match\rcountries", "Match\ncountries");
  // Turning "\r" into "\n" changes the text, so a second revision is stored.
  EXPECT_TRUE(db.StoreQuizRevision());
}

// Only changes to titles, names, ids, types, texts, correct marks or the scenario make a new
// revision. Points, feedback, actions, settings and the quiz revision number do not, and neither
// does bold markup, since markup is dropped from the text.
TEST_F(RevisionStoreTest, NewRevisionOnlyWhenTheQuestionsChanged) {
  const std::string base = FixtureText("quiz_player.xml");
  const struct {
    const char* what;
    const char* from;
    const char* to;
    bool stored;
  } cases[] = {
      {"question text", "of France.", "of France?", true},
      {"category name", "name=\"Europe\"", "name=\"Europa\"", true},
      {"category id", "name=\"Maps\" id=\"2\"", "name=\"Maps\" id=\"3\"", true},
      {"question type", "<type>tf</type>", "<type>mc</type>", true},
      {"answer text", ">True<", ">Yes<", true},
      {"correct mark", "id=\"2\" feedback=\"Wrong\"", "id=\"2\" correct=\"y\" feedback=\"Wrong\"", true},
      {"title", "<title>Geography<", "<title>Geo<", true},
      {"scenario", "Read carefully.", "Read it.", true},
      {"answer points", "action=\"0\" points=\"2\"", "action=\"0\" points=\"5\"", false},
      {"answer feedback", "feedback=\"Right\"", "feedback=\"Well done\"", false},
      {"answer action", "feedback=\"Wrong\" action=\"0\"", "feedback=\"Wrong\" action=\"1\"", false},
      {"question points", "shuffle=\"y\" points=\"1\"", "shuffle=\"y\" points=\"4\"", false},
      {"category setting", "randomize=\"y\"", "randomize=\"n\"", false},
      {"quiz setting", "method=\"4\"", "method=\"2\"", false},
      {"quiz revision", "<quizrevision>1<", "<quizrevision>2<", false},
      {"bold in a question", "Match countries", "Match &lt;b&gt;countries&lt;/b&gt;", false},
  };
  ASSERT_TRUE(db.StoreQuizRevision());
  // The same XML stored twice gives no new revision.
  EXPECT_FALSE(db.StoreQuizRevision()) << "unchanged";
  int last = 1;
  for (const auto& c : cases) {
    quiz.quiz_xml = Replaced(base, c.from, c.to);
    EXPECT_EQ(db.StoreQuizRevision(), c.stored) << c.what;
    // A stored change adds one revision, and going back to base adds another. After the first
    // case, last is 3.
    if (c.stored) {
      ++last;
      // Back to the base, which differs from the newest revision again.
      quiz.quiz_xml = base;
      EXPECT_TRUE(db.StoreQuizRevision()) << c.what;
      ++last;
    }
    EXPECT_EQ(db.GetLastRevision(), last) << c.what;
  }
  // Eight cases store, so last ends at 1 + 8 × 2 = 17, and every revision has item rows.
  EXPECT_EQ(Rows("SELECT COUNT(DISTINCT V_ID) FROM q_revisions_items"), std::vector<Row>{{std::to_string(last)}});
}

// Revisions are stored for methods 2, 3 and 4 when reporting is enabled, or for method 2 with a
// save button when it is disabled. Methods 0, 1 and 5 store nothing.
TEST_F(RevisionStoreTest, OnlyQuizzesThatCollectResultsStoreRevisions) {
  const struct {
    bool enabled;
    int method;
    bool save_button;
    bool stored;
  } cases[] = {{false, 4, false, false}, {true, 0, false, false}, {true, 1, false, false}, {true, 5, false, false},
               {false, 2, true, true},   {true, 2, false, true},  {true, 3, false, true},  {true, 4, false, true}};
  for (const auto& c : cases) {
    // Each case uses a fresh folder and fake, so revision numbering starts from 0.
    TempFolder fresh;
    FakeQuiz q;
    q.quiz_xml = quiz.quiz_xml;
    q.reporting_enabled = c.enabled;
    q.reporting_method = static_cast<TReportingMethod>(c.method);
    q.save_button = c.save_button;
    ResultsDatabase d(q, host);
    d.OpenDatabase(fresh.path());
    EXPECT_EQ(d.StoreQuizRevision(), c.stored) << c.enabled << c.method << c.save_button;
    EXPECT_EQ(d.GetLastRevision(), c.stored ? 1 : 0);
    EXPECT_EQ(q.saves, c.stored ? 1 : 0);
  }
}

TEST_F(RevisionStoreTest, UnbuildableRevisionIsNotStored) {
  // When the fake fails to give quiz XML, BuildRevisionXml returns empty but storing throws.
  quiz.fail_quiz_xml = true;
  EXPECT_EQ(db.BuildRevisionXml(), "");
  EXPECT_THROW(db.StoreQuizRevision(), Error);
  quiz.fail_quiz_xml = false;
  quiz.quiz_xml = "<quiz><categories>";
  EXPECT_THROW(db.StoreQuizRevision(), Error);
  // Neither failure leaves a revision or saves the project.
  EXPECT_EQ(db.GetLastRevision(), 0);
  EXPECT_EQ(quiz.saves, 0);
}

TEST_F(RevisionStoreTest, RevisionFilesHoldTheStoredTexts) {
  ASSERT_TRUE(db.StoreQuizRevision());
  quiz.quiz_xml = Replaced(quiz.quiz_xml, ">True<", ">Yes<");
  ASSERT_TRUE(db.StoreQuizRevision());
  TempFolder out;
  db.SaveRevisionFiles(out.path());
  EXPECT_EQ(ReadFileBytes(out.path() / "revision1.xml"), FixtureText("revision_expected.xml"));
  EXPECT_EQ(ReadFileBytes(out.path() / "revision2.xml"),
            Replaced(FixtureText("revision_expected.xml"), ">True<", ">Yes<"));
  // Two revisions give exactly two files.
  EXPECT_FALSE(std::filesystem::exists(out.path() / "revision3.xml"));

  // An unknown revision writes nothing and does not throw. A missing target folder throws Error.
  db.SaveRevisionXml(7, out.path() / "none.xml");
  EXPECT_FALSE(std::filesystem::exists(out.path() / "none.xml"));
  EXPECT_THROW(db.SaveRevisionXml(1, out.path() / "missing" / "revision.xml"), Error);
}

}  // namespace
}  // namespace zv
