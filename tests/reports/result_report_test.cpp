/*
 * Tests that result reports are built from a quiz revision and a result XML. The fixture writes
 * one-line templates into a scratch folder. In them, each summary placeholder follows a "KEY="
 * marker and each per-type template brackets one answer. Part and Row then cut single values and
 * single question rows out of the page. The tests cover answer rows for each question type,
 * summary values, escaping of result texts, ordering by position, writing the page and copying
 * pictures (including through symbolic links), and whether the shipped templates fill every
 * placeholder.
 */
#include "reports/result_report.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/reports_fakes.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// The quiz revision the fixture result "result.xml" was taken on (questions 1 to 8; 99 is not in it).
const char* const kRevision = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
	<general version="2000"><title>Geography &amp; more</title></general>
	<categories>
		<category name="Europe" id="1">
			<item><type>tf</type><question id="1">Paris is the capital of France.</question>
				<scenario scinclude="1">Read carefully.</scenario>
				<answer correct="y" id="1">True</answer><answer id="2">False</answer></item>
			<item><type>mc</type><question id="2">Capital of Spain?</question><scenario scinclude="0">Hidden</scenario>
				<answer id="1">Berlin</answer><answer correct="y" id="2">Madrid</answer><answer id="3">Rome</answer></item>
			<item><type>mr</type><question id="3">Rivers in Germany?</question><scenario scinclude="0"></scenario>
				<answer correct="y" id="1">Danube</answer><answer correct="y" id="2">Rhine</answer><answer id="3">Thames</answer></item>
			<item><type>wb</type><question id="4">The ___ sat on the mat.</question><scenario scinclude="0"></scenario>
				<answer correct="y" id="1">cat</answer><answer id="2">dog</answer><answer correct="y" id="3">sat</answer></item>
		</category>
		<category name="Mixed" id="2">
			<item><type>ed</type><question id="5">Capital of France?</question><scenario scinclude="0"></scenario>
				<answer id="1">Paris</answer><answer id="2">paris</answer></item>
			<item><type>odd</type><question id="6">Order by size.</question><scenario scinclude="0"></scenario>
				<answer id="1">first</answer><answer id="2">second</answer><answer id="3">third</answer></item>
			<item><type>mdd</type><question id="7">Match countries and capitals.</question><scenario scinclude="0"></scenario>
				<answer match="Spain" id="1" idc="2">Madrid</answer><answer match="Italy" id="3" idc="4">Rome</answer></item>
			<item><type>cz</type><question id="8">Click the capital.</question><scenario scinclude="0"></scenario>
				<answer left="100" right="150" top="30" bottom="60" scaled="n"/></item>
		</category>
	</categories>
</quiz>)";

// The image tags the report puts into answer cells: radio images mark the user's pick on tf and
// mc, check images mark it on mr, and MARK fills the correct-answer column.
const std::string ON = "<img src=\"img/radio_on.gif\" border=\"0\">";
const std::string OFF = "<img src=\"img/radio_off.gif\" border=\"0\">";
const std::string CON = "<img src=\"img/check_on.gif\" border=\"0\">";
const std::string COFF = "<img src=\"img/check_off.gif\" border=\"0\">";
const std::string MARK = "<img src=\"img/user_answ.gif\" border=\"0\">";

// One-line templates, so each placeholder's value can be read back exactly.
class ResultReportTest : public ::testing::Test {
 protected:
  // Every placeholder value is kept between a "KEY=" marker and a "|", so an extra or missing
  // character in any value changes what Part returns.
  void SetUp() override {
    const fs::path t = templates.path();
    WriteFileAtomic(t / "quiz_view.html",
                    "H=<?=$html_title?>|T=<?=$title?>|C=<?=$color?>|S=<?=$status?>|U=<?=$user?>|SC=<?=$userscore?>|"
                    "PT=<?=$userpoints?>|D=<?=$timestamp?>|PV=<?=$passingvalues?>|E=<?=$timeelapsed?>|"
                    "CF=<?=$customfield?>|Q=<?=$questions?>");
    // The three choice types share one template of user response, correct marker, colour and text.
    for (const char* f : {"tf.html", "mc.html", "mr.html"}) {
      WriteFileAtomic(t / f, "[<?=$userresponse?>|<?=$correct?>|<?=$color?>|<?=$txt?>]");
    }
    WriteFileAtomic(t / "wb_head.html", "{<?=$correct?>|<?=$color?>|<?=$txt?>}");
    WriteFileAtomic(t / "wb.html", "[<?=$correct?>|<?=$color?>|<?=$txt?>]");
    WriteFileAtomic(t / "odd.html", "[<?=$index?>|<?=$color?>|<?=$txt?>]");
    WriteFileAtomic(t / "mdd.html", "[<?=$id?>|<?=$color?>|<?=$choice?>|<?=$idc?>|<?=$match?>]");
    WriteFileAtomic(t / "ed_head.html", "{<?=$userresponse?>|<?=$color?>}");
    WriteFileAtomic(t / "ed.html", "[<?=$txt?>]");
    WriteFileAtomic(t / "cz.html", "[<?=$x?>,<?=$y?>|<?=$left?>,<?=$top?>,<?=$right?>,<?=$bottom?>]");
    fs::create_directories(t / "img");
    // Each picture's bytes end with its own name, so a test can tell whether a file came from
    // these templates or was already present.
    for (const char* f : {"radio_on.gif", "radio_off.gif", "check_on.gif", "check_off.gif", "user_answ.gif"}) {
      WriteFileAtomic(t / "img" / f, std::string("GIF89a-") + f);
    }
  }

  // "Class" is the custom field's label; SummaryValues expects it upper-cased as "CLASS".
  std::string Page(const std::string& result, bool grade_level = false) {
    return BuildResultReport(kRevision, result, {grade_level, "Class"}, templates.path());
  }
  // The page part of one placeholder ("S=" ... up to the next "|X=" marker).
  static std::string Part(const std::string& page, const std::string& key) {
    // "H" opens the page, so it is matched as a prefix and its value starts right after "H=". Any
    // other key is searched as "|KEY=", so "S" never hits "|SC=". For example, "|S=" found at p
    // gives a value start of p + 3.
    std::size_t from = page.rfind(key + "=", 0) == 0 ? key.size() + 1 : page.find("|" + key + "=");
    if (from == std::string::npos) return "<missing>";
    if (from != key.size() + 1) from += key.size() + 2;
    // The questions run to the end of the page and contain "|" from the per-answer templates, so
    // "Q" is never cut at a separator.
    const std::size_t end = key == "Q" ? std::string::npos : page.find("|", from);
    return page.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  // The question row numbered k, from its number cell to the next row's.
  static std::string Row(const std::string& page, int k) {
    // Row numbers count interactions in result order. Question 99 takes number 3 and renders no
    // row, so k=4 is question 3 and k=9 is question 8.
    const std::string head = "margin-top: 2px\"> " + std::to_string(k) + " </div>";
    const std::size_t at = page.find(head);
    if (at == std::string::npos) return {};
    // The last row has no following row, so it runs to the end of the page.
    const std::size_t end = page.find("<tr><td valign=\"top\" bgcolor=\"#E9E9E9\">", at);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }

  TempFolder templates;
  const std::string result = FixtureText("result.xml");
};

TEST_F(ResultReportTest, AnswerRowsPerQuestionType) {
  const std::string page = Page(result);
  struct Case {
    int k;
    std::string answers, verdict, points;
  };
  // Each case gives row k's answer cells, its verdict and its points; a wrong or incomplete answer
  // leaves the points cell blank.
  const std::vector<Case> cases = {
      {1, "[" + ON + "|" + MARK + "|green|True][" + OFF + "|&nbsp;|black|False]", "correct", "2"},
      {2, "[" + OFF + "|&nbsp;|black|Berlin][" + OFF + "|" + MARK + "|black|Madrid][" + ON + "|&nbsp;|red|Rome]",
       "wrong", ""},
      {4,
       "[" + CON + "|" + MARK + "|green|Danube][" + CON + "|" + MARK + "|green|Rhine][" + COFF +
           "|&nbsp;|black|Thames]",
       "correct", "3"},
      {5, "{&nbsp;|red|dog}{" + MARK + "|green|sat}[" + MARK + "|black|cat]", "wrong", ""},
      {6, "{Paris|green}[Paris][paris]", "correct", "1"},
      {7, "[1|red|second][2|red|first][3|green|third]", "wrong", ""},
      {8, "[1|red|Spain|2|Rome][2|red|Italy|1|Madrid]", "wrong", ""},
      {9, "[120,45|100,30,150,60]", "incomplete", ""},
  };
  for (const Case& c : cases) {
    const std::string row = Row(page, c.k);
    ASSERT_FALSE(row.empty()) << c.k;
    // The answers must fill the whole cell between the "split" class and "</table>", so nothing
    // may come between the per-answer templates.
    EXPECT_NE(row.find("class=\"split\">" + c.answers + "</table>"), std::string::npos) << c.k << "\n" << row;
    EXPECT_NE(row.find("<span class=\"" + c.verdict + "\">" + c.verdict + "</span>"), std::string::npos) << c.k;
    EXPECT_NE(row.find("<div style=\"text-align: center\"> " + c.points + " </div></td></tr>"), std::string::npos)
        << c.k;
  }
  // Question 99 is not in the revision: its row is left out and the numbers keep counting.
  EXPECT_TRUE(Row(page, 3).empty());
  // Question 1's scenario has scinclude="1" and is shown in maroon; question 2's has
  // scinclude="0", so its text "Hidden" is left out.
  EXPECT_NE(Row(page, 1).find("color: maroon;"), std::string::npos);
  EXPECT_NE(Row(page, 1).find(">Read carefully.</div></td></tr>"), std::string::npos);
  EXPECT_EQ(Row(page, 2).find("Hidden"), std::string::npos);
  EXPECT_NE(Row(page, 2).find("<tr><td><b> Capital of Spain? </b></td></tr>"), std::string::npos);
}

TEST_F(ResultReportTest, SummaryValues) {
  const std::string page = Page(result);
  // The title comes from the revision ("Geography & more", escaped once), not from the result's
  // own "Geography".
  EXPECT_EQ(Part(page, "H"), "Geography &amp; more");
  EXPECT_EQ(Part(page, "T"), "Geography &amp; more");
  EXPECT_EQ(Part(page, "C"), "green");
  EXPECT_EQ(Part(page, "S"), "passed");
  EXPECT_EQ(Part(page, "U"), "O&#39;Brien");
  // The score is shown as the result wrote it, with a decimal comma, whereas ParseResultNumber
  // truncates the same text to 70.
  EXPECT_EQ(Part(page, "SC"), "70,9");
  EXPECT_EQ(Part(page, "PT"), "7");
  EXPECT_EQ(Part(page, "D"), "2024-01-01 10:00");
  EXPECT_EQ(Part(page, "E"), "00:02:15");
  // Without grade levels, the passing row gives both the percentage and the points.
  EXPECT_NE(page.find("PV=<td align=\"right\">PASSING SCORE</td><td><div style=\"text-align:center\">:</div></td>"
                      "<td>50%</td><td>(5 points)</td>|"),
            std::string::npos);
  EXPECT_NE(page.find("CF=<tr><td>CLASS </td><td>:</td><td>Class 4b</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                      "<td>&nbsp;</td></tr>|"),
            std::string::npos);

  const std::string graded = Page(result, true);
  // With grade levels, the passing cells are left blank.
  EXPECT_NE(graded.find("PV=<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>|"), std::string::npos);
}

TEST_F(ResultReportTest, StatusColourUserAndCustomVariants) {
  struct Case {
    std::string status, color;
  };
  // The colour follows the status regardless of letter case, and any other status is black; the
  // status text itself is shown unchanged.
  for (const Case& c : std::vector<Case>{{"FAILED", "red"}, {"Passed", "green"}, {"In Progress", "black"}}) {
    const std::string page = Page(Replaced(result, "<status>passed</status>", "<status>" + c.status + "</status>"));
    EXPECT_EQ(Part(page, "C"), c.color) << c.status;
    EXPECT_EQ(Part(page, "S"), c.status);
  }
  // A blank user name shows as "Anonymous", and an empty custom value leaves the custom row out
  // entirely.
  std::string anonymous = Replaced(result, "<user>O'Brien</user>", "<user>  </user>");
  anonymous = Replaced(anonymous, "<custom>Class 4b</custom>", "<custom></custom>");
  const std::string page = Page(anonymous);
  EXPECT_EQ(Part(page, "U"), "Anonymous");
  EXPECT_EQ(Part(page, "CF"), "");
}

TEST_F(ResultReportTest, TextsFromTheResultAreShownAsText) {
  // Entities in the XML read back as literal markup characters, which the page must escape again.
  std::string hostile = Replaced(result, "<user>O'Brien</user>", "<user>&lt;script&gt;alert(1)&lt;/script&gt;</user>");
  hostile = Replaced(hostile, "<result>wrong</result>", "<result>x\" onclick=\"y</result>");
  hostile = Replaced(hostile, "<userresponse>Paris</userresponse>", "<userresponse>&lt;img src=x&gt;</userresponse>");
  hostile = Replaced(hostile, "<timestamp>2024-01-01 10:00</timestamp>", "<timestamp>&lt;?=$user?&gt;</timestamp>");
  const std::string page = Page(hostile);
  EXPECT_EQ(Part(page, "U"), "&lt;script&gt;alert(1)&lt;/script&gt;");
  // The verdict's class keeps only its letters, while the visible verdict is escaped.
  EXPECT_NE(page.find("<span class=\"xonclicky\">x&quot; onclick=&quot;y</span>"), std::string::npos);
  EXPECT_NE(Row(page, 6).find("{&lt;img src=x&gt;|red}"), std::string::npos);
  // A placeholder typed into the result is escaped, not expanded a second time.
  EXPECT_EQ(Part(page, "D"), "&lt;?=$user?&gt;");
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(ResultReportTest, OrderIsJudgedByPositionNotById) {
  // The author moved the answers after creating them: their ids no longer follow their order.
  const std::string revision = Replaced(kRevision,
                                        "<answer id=\"1\">first</answer><answer id=\"2\">second</answer><answer "
                                        "id=\"3\">third</answer>",
                                        "<answer id=\"3\">first</answer><answer id=\"1\">second</answer><answer "
                                        "id=\"2\">third</answer>");
  // With ids 3, 1, 2 given to first, second, third, the answers 3, 1, 2 name them in their
  // authored order, so every place is green.
  const std::string answered = Replaced(result, "<answer id=\"2\"/><answer id=\"1\"/><answer id=\"3\"/>",
                                        "<answer id=\"3\"/><answer id=\"1\"/><answer id=\"2\"/>");
  const std::string page = BuildResultReport(revision, answered, {}, templates.path());
  EXPECT_NE(Row(page, 7).find("[1|green|first][2|green|second][3|green|third]"), std::string::npos) << Row(page, 7);
}

TEST_F(ResultReportTest, WritesThePageAndKeepsPicturesAlreadyThere) {
  TempFolder out;
  fs::create_directories(out.path() / "img");
  WriteFileAtomic(out.path() / "img" / "radio_on.gif", "mine");
  // Rendering writes exactly the page that BuildResultReport returns, and it copies only the
  // pictures the output folder lacks.
  RenderResultReport(kRevision, result, {}, templates.path(), out.path() / "report.html");
  EXPECT_EQ(ReadFileBytes(out.path() / "report.html"), BuildResultReport(kRevision, result, {}, templates.path()));
  EXPECT_EQ(ReadFileBytes(out.path() / "img" / "radio_on.gif"), "mine");
  EXPECT_EQ(ReadFileBytes(out.path() / "img" / "check_off.gif"), "GIF89a-check_off.gif");

  // Passing true overwrites pictures that are already there.
  CopyReportPictures(templates.path(), out.path(), true);
  EXPECT_EQ(ReadFileBytes(out.path() / "img" / "radio_on.gif"), "GIF89a-radio_on.gif");

  fs::remove(templates.path() / "odd.html");
  // A missing per-type template makes page building throw.
  EXPECT_THROW(Page(result), Error);
}

// A report saved into a folder another user may write: a link planted as its "img" folder, or as one
// of the pictures, leads no copy outside.
TEST_F(ResultReportTest, PicturesNeverFollowALinkPlantedBesideTheReport) {
  // by_folder's "img" folder is a link to outside, and by_file's radio picture is a link to
  // outside's file.
  TempFolder outside, by_folder, by_file;
  WriteFileAtomic(outside.path() / "victim.gif", "theirs");
  fs::create_directory_symlink(outside.path(), by_folder.path() / "img");
  fs::create_directories(by_file.path() / "img");
  fs::create_symlink(outside.path() / "victim.gif", by_file.path() / "img" / "radio_on.gif");
  CopyReportPictures(templates.path(), by_folder.path(), true);
  CopyReportPictures(templates.path(), by_file.path(), true);
  // Only victim.gif remains, so no picture was written through the linked folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadFileBytes(outside.path() / "victim.gif"), "theirs");
  // The linked picture is replaced by a regular file rather than written through.
  EXPECT_FALSE(fs::is_symlink(by_file.path() / "img" / "radio_on.gif"));
  EXPECT_EQ(ReadFileBytes(by_file.path() / "img" / "radio_on.gif"), "GIF89a-radio_on.gif");
}

TEST_F(ResultReportTest, ShippedTemplatesFillEveryPlaceholder) {
  // ZV_FIXTURES ends in "/", so the first parent_path only drops that slash; the three calls climb
  // from ".../tests/fixtures/" to the folder above tests.
  const fs::path shipped = fs::path(ZV_FIXTURES).parent_path().parent_path().parent_path() / "depot" / "Report";
  const std::string page = BuildResultReport(kRevision, result, {false, "Class"}, shipped);
  // No "<?=$" left means the shipped templates define every placeholder the builder fills.
  EXPECT_EQ(page.find("<?=$"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  for (const char* f : {"radio_on.gif", "radio_off.gif", "check_on.gif", "check_off.gif", "user_answ.gif"}) {
    EXPECT_EQ(ReadFileBytes(shipped / "img" / f).substr(0, 6), "GIF89a") << f;
  }
}

}  // namespace
}  // namespace zv
