/*
 * Tests the result readers: number parsing, detecting XML versus Base64 files, cleaning result
 * texts, and parsing a result XML into a record with Ok, Unreadable or NotANumber status.
 */
#include "reports/result_xml.h"

#include <gtest/gtest.h>

#include "reports/reports_fakes.h"

namespace zv {
namespace {

TEST(ResultNumber, ReadsCommaDecimalsTruncatedAndRejectsTheRest) {
  const struct {
    const char* text;
    // An empty optional marks text that is rejected; -1 marks a blank value, read as absent.
    std::optional<int> value;
  } cases[] = {
      {"85", 85},
      {"70,9", 70},
      {"70.9", 70},
      {"-1,9", -1},
      {"-0,5", 0},
      {" 12 ", 12},
      {"+3", 3},
      {"1e3", 1000},
      {"", -1},
      {"   ", -1},
      {"abc", std::nullopt},
      {"1,2,3", std::nullopt},
      {"12abc", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"3000000000", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},  // one sign at most
  };
  for (const auto& c : cases) EXPECT_EQ(ParseResultNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ResultFileText, TellsXmlFromBase64) {
  const std::string xml = FixtureText("result.xml");
  // The ".qresult" fixture is the Base64 of result.xml with a trailing newline.
  EXPECT_EQ(ResultFileText(FixtureText("result.qresult")), xml);
  EXPECT_EQ(ResultFileText(xml), xml);
  // A byte-order mark and blanks before "<" still count as XML, and the text is returned
  // unchanged.
  EXPECT_EQ(ResultFileText("\xEF\xBB\xBF \n<quiz/>"), "\xEF\xBB\xBF \n<quiz/>");
  // Line breaks inside the Base64 text are ignored too.
  EXPECT_EQ(ResultFileText("PHF1\r\naXo+\n"), "<quiz>");
  // Text that is neither XML nor valid Base64 yields an empty string, as does empty input.
  EXPECT_EQ(ResultFileText("not base64!"), "");
  EXPECT_EQ(ResultFileText(""), "");
}

TEST(CleanResultText, UnescapesQuotesAndStripsFormatTags) {
  EXPECT_EQ(
      CleanResultText(R"(<q><u>A \"B\" \x</u><t>&lt;b&gt;bold&lt;/B&gt; &lt;a href="x"&gt;link&lt;/a&gt;</t></q>)"),
      R"(<q><u>A "B" \x</u><t>bold link</t></q>)");
  EXPECT_EQ(CleanResultText(" \r\n\t"), "");
}

TEST(ParseResultXml, ReadsTheFixtureResult) {
  const ResultRead read = ParseResultXml(FixtureText("result.xml"));
  ASSERT_EQ(read.status, ResultReadStatus::Ok);
  const ResultRecord& r = read.record;
  EXPECT_EQ(r.quiz_id, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(r.session, "S20240101A");
  EXPECT_EQ(r.title, "Geography");
  EXPECT_EQ(r.user, "O'Brien");
  EXPECT_EQ(r.custom, "Class 4b");
  EXPECT_EQ(r.status, "passed");
  EXPECT_EQ(r.time_elapsed, "00:02:15");
  EXPECT_EQ(r.timestamp, "2024-01-01 10:00");
  // The score is truncated to 70 from the fixture's "70,9".
  EXPECT_EQ(r.revision, 2);
  EXPECT_EQ(r.user_points, 7);
  EXPECT_EQ(r.passing_points, 5);
  EXPECT_EQ(r.max_points, 10);
  EXPECT_EQ(r.user_score, 70);
  ASSERT_TRUE(r.has_interactions);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& i : r.interactions) got.emplace_back(i.question_id, i.status);
  // Interactions keep their file order, including question 99, which the revision lacks.
  const std::vector<std::pair<int, std::string>> want = {{1, "correct"}, {2, "wrong"}, {99, "correct"},
                                                         {3, "correct"}, {4, "wrong"}, {5, "correct"},
                                                         {6, "wrong"},   {7, "wrong"}, {8, "incomplete"}};
  EXPECT_EQ(got, want);
}

TEST(ParseResultXml, AbsentValuesAndLooseStructure) {
  // "general" may sit deeper; absent numbers read -1; interactions lacking "id" or "result" are
  // passed over; ids and verdicts are found at any depth.
  const ResultRead read = ParseResultXml(
      "<r><data><general><session>s</session><revision>3</revision></general></data>"
      "<interactions><i><id> 4 </id></i><i><result>wrong</result></i><i><x><result>correct</result></x><id>5</id></i>"
      "</interactions></r>");
  ASSERT_EQ(read.status, ResultReadStatus::Ok);
  EXPECT_EQ(read.record.quiz_id, "");
  EXPECT_EQ(read.record.user_points, -1);
  EXPECT_EQ(read.record.user_score, -1);
  // Only the third interaction has both an id and a result, and they sit at different depths.
  ASSERT_EQ(read.record.interactions.size(), 1u);
  EXPECT_EQ(read.record.interactions[0].question_id, 5);
  EXPECT_EQ(read.record.interactions[0].status, "correct");
}

TEST(ParseResultXml, RejectsUnreadableAndNonNumericResults) {
  // Truncated XML, a missing "general" element and plain text are all Unreadable.
  EXPECT_EQ(ParseResultXml("<quiz><general>").status, ResultReadStatus::Unreadable);
  EXPECT_EQ(ParseResultXml("<quiz><other/></quiz>").status, ResultReadStatus::Unreadable);
  EXPECT_EQ(ParseResultXml("plain text").status, ResultReadStatus::Unreadable);

  const ResultRead points = ParseResultXml("<q><general><userpoints>abc</userpoints></general></q>");
  EXPECT_EQ(points.status, ResultReadStatus::NotANumber);
  // A non-numeric value reports both the element's name and its raw text.
  EXPECT_EQ(points.bad_element, "userpoints");
  EXPECT_EQ(points.bad_value, "abc");

  const std::string bad_id =
      "<q><general><revision>%</revision></general><interactions>"
      "<i><id>1</id><result>correct</result></i><i><id>x</id><result>wrong</result></i></interactions></q>";
  std::string taken = bad_id;
  taken.replace(taken.find('%'), 1, "2");
  // With revision 2, the interaction id "x" is parsed and rejected.
  EXPECT_EQ(ParseResultXml(taken).status, ResultReadStatus::NotANumber);
  // Interactions of a preview result are never stored, so their ids are not checked.
  std::string preview = bad_id;
  preview.replace(preview.find('%'), 1, "0");
  EXPECT_EQ(ParseResultXml(preview).status, ResultReadStatus::Ok);
}

}  // namespace
}  // namespace zv
