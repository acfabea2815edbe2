/*
 * Tests the grade table that splits scores 0..100 into named ranges: its defaults, how adding,
 * editing and deleting a grade reshape its neighbours, the grade<Id>.mp3 sound files deleted along
 * with their grade, the XML form, and the rows shown in the list. Rows flattens a table into
 * comparable (status, from, to) triples, and ExpectPartition checks the rule every change must
 * keep: no gaps, no overlaps, 0 through 100 covered. The GradesWithSounds fixture gives each test
 * its own folder, so the sound-file checks see only the files that test made.
 */
#include "document/model/grades.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/error.h"

namespace zv {
namespace {

// One grade reduced to what the range tests compare; the defaulted == lets EXPECT_EQ compare whole
// vectors of G, order included.
struct G {
  std::string status;
  int from, to;
  bool operator==(const G&) const = default;
};

// Copies only Status, From and To, in Items order, so ids, messages and actions never affect these
// comparisons.
std::vector<G> Rows(const TGrades& grades) {
  std::vector<G> out;
  for (const auto& g : grades.Items) out.push_back({g->Status, g->From, g->To});
  return out;
}

// gtest finds this overload by argument lookup and prints a failing G as, for example, "Fair
// 25..49" instead of raw bytes.
void PrintTo(const G& g, std::ostream* os) { *os << g.status << " " << g.from << ".." << g.to; }

// No two grades overlap and every score 0..100 lies in a grade.
void ExpectPartition(const TGrades& grades, const char* what) {
  // next is the score the following grade must start at. With the defaults it goes 0, 25, 50, 75
  // and ends at 101, which proves 100 was the last score covered.
  int next = 0;
  for (const auto& g : grades.Items) {
    EXPECT_EQ(g->From, next) << what;
    EXPECT_LE(g->From, g->To) << what;
    next = g->To + 1;
  }
  EXPECT_EQ(next, 101) << what;
}

TEST(Grades, Defaults) {
  TGrades grades;
  grades.SetDefaults();
  EXPECT_EQ(Rows(grades),
            (std::vector<G>{{"Poor", 0, 24}, {"Fair", 25, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}}));
  EXPECT_EQ(grades.Items[0]->Message, "You didn't put too much effort on the studying.");
  EXPECT_EQ(grades.Items[3]->Message, "Wow, you are brilliant !");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(grades.Items[i]->Id, i + 1);
    EXPECT_EQ(grades.Items[i]->ActionKind, 3);
    EXPECT_EQ(grades.Items[i]->Url, "http://");
  }
  EXPECT_EQ(grades.Selected, 0);
  EXPECT_EQ(grades.GetItem(4), nullptr);
  EXPECT_EQ(grades.GetItem(-1), nullptr);
}

// Each case adds "New" over from..to to the default table and gives the expected rows and the
// index Selected must move to. "inside one grade" shows a split: Fair 25..49 keeps 25..29, New
// takes 30..40, and an unnamed grade gets 41..49. A reversed range changes nothing and leaves
// Selected at 0.
TEST(Grades, AddGrade) {
  const struct {
    const char* what;
    int from, to;
    std::vector<G> expected;
    int selected;
  } cases[] = {
      {"between two grades",
       40,
       60,
       {{"Poor", 0, 24}, {"Fair", 25, 39}, {"New", 40, 60}, {"Good", 61, 74}, {"Excellent", 75, 100}},
       2},
      {"inside one grade splits it",
       30,
       40,
       {{"Poor", 0, 24}, {"Fair", 25, 29}, {"New", 30, 40}, {"", 41, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       2},
      {"over everything", 0, 100, {{"New", 0, 100}}, 0},
      {"clamped", -5, 120, {{"New", 0, 100}}, 0},
      {"exactly the first grade",
       0,
       24,
       {{"New", 0, 24}, {"Fair", 25, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       0},
      {"swallowing the first grade",
       0,
       30,
       {{"New", 0, 30}, {"Fair", 31, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       0},
      {"reversed range does nothing",
       60,
       40,
       {{"Poor", 0, 24}, {"Fair", 25, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       0},
  };
  // Every case starts from a fresh default table, so no case depends on the one before it.
  for (const auto& c : cases) {
    TGrades grades;
    grades.SetDefaults();
    grades.AddGrade(c.from, c.to, "New", "message");
    EXPECT_EQ(Rows(grades), c.expected) << c.what;
    EXPECT_EQ(grades.Selected, c.selected) << c.what;
    ExpectPartition(grades, c.what);
  }
}

// The split-off upper part of Fair is numbered before the new grade: 5 then 6, both after the
// default ids 1..4.
TEST(Grades, SplitPartGetsANewId) {
  TGrades grades;
  grades.SetDefaults();
  grades.AddGrade(30, 40, "New", "");
  EXPECT_EQ(grades.Items[3]->Id, 5);  // the unnamed upper part of Fair
  EXPECT_EQ(grades.Items[2]->Id, 6);
}

// Each case edits the grade at index. Neighbours shrink to make room, and a grade left wholly
// inside the new range is removed: Good 50..74 disappears under 10..80. Neighbours also grow to
// close gaps, so Poor becomes 0..29 and Good 41..74. A first grade moved to start at 5 is pulled
// back to 0.
TEST(Grades, EditGrade) {
  const struct {
    const char* what;
    int index, from, to;
    std::vector<G> expected;
    int selected;
  } cases[] = {
      {"wider than both neighbours", 1, 10, 80, {{"Poor", 0, 9}, {"Edited", 10, 80}, {"Excellent", 81, 100}}, 1},
      {"starting at the predecessor's end",
       1,
       24,
       49,
       {{"Poor", 0, 23}, {"Edited", 24, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       1},
      {"ending at the successor's start",
       1,
       25,
       50,
       {{"Poor", 0, 24}, {"Edited", 25, 50}, {"Good", 51, 74}, {"Excellent", 75, 100}},
       1},
      {"narrower: neighbours close the gaps",
       1,
       30,
       40,
       {{"Poor", 0, 29}, {"Edited", 30, 40}, {"Good", 41, 74}, {"Excellent", 75, 100}},
       1},
      {"first grade moved up keeps 0 covered",
       0,
       5,
       24,
       {{"Edited", 0, 24}, {"Fair", 25, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}},
       0},
  };
  for (const auto& c : cases) {
    TGrades grades;
    grades.SetDefaults();
    grades.EditGrade(c.index, "Edited", c.from, c.to);
    EXPECT_EQ(Rows(grades), c.expected) << c.what;
    EXPECT_EQ(grades.Selected, c.selected) << c.what;
    ExpectPartition(grades, c.what);
  }
}

// In the other cases Selected lands on the edited grade. Here the asked range 5..24 matches no
// grade after the edit, so the earlier value 3 is kept and not replaced by 0.
TEST(Grades, EditKeepsTheSelectionWhenNothingMatches) {
  TGrades grades;
  grades.SetDefaults();
  grades.Selected = 3;
  grades.EditGrade(0, "Poor", 5, 24);  // widened back to 0, so no grade is 5..24
  EXPECT_EQ(grades.Selected, 3);
}

// The folder name joins the process id and the test name, so tests running at the same time never
// share sound files. SetUp points Folder at it before SetDefaults, and TearDown deletes it with
// everything left inside.
class GradesWithSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("zv_grades_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    grades_.Folder = folder_;
    grades_.SetDefaults();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Only whether the file exists matters to the grade code, so one byte of content is enough.
  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }

  std::filesystem::path folder_;
  TGrades grades_;
};

// Deleting the first grade gives its range to the next one (Fair becomes 0..49) and removes only
// grade1.mp3. Deleting index 1 (Good) extends Fair to 74. Index 7 is out of range and leaves both
// grades in place.
TEST_F(GradesWithSounds, DeleteHandsTheRangeOnAndRemovesTheSound) {
  Touch("grade1.mp3");
  Touch("grade2.mp3");
  grades_.DeleteGrade(0);
  EXPECT_EQ(Rows(grades_), (std::vector<G>{{"Fair", 0, 49}, {"Good", 50, 74}, {"Excellent", 75, 100}}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "grade1.mp3"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "grade2.mp3"));
  grades_.DeleteGrade(1);  // not the first: the previous grade takes its upper end
  EXPECT_EQ(Rows(grades_), (std::vector<G>{{"Fair", 0, 74}, {"Excellent", 75, 100}}));
  grades_.DeleteGrade(7);
  EXPECT_EQ(grades_.Count(), 2);
}

// A grade over 0..100 replaces all four default grades, and the sound file of each one, ids 1 to
// 4, is deleted.
TEST_F(GradesWithSounds, AddOverEverythingRemovesEverySound) {
  for (int id = 1; id <= 4; ++id) Touch("grade" + std::to_string(id) + ".mp3");
  grades_.AddGrade(0, 100, "All", "");
  for (int id = 1; id <= 4; ++id)
    EXPECT_FALSE(std::filesystem::exists(folder_ / ("grade" + std::to_string(id) + ".mp3")));
}

// The audio attribute appears only for a grade whose sound file exists, so here only on the second
// grade. The message holds the single byte \xE9 and is written to XML as the UTF-8 pair C3 A9,
// then read back to the original byte; CR and the XML special characters survive the round trip.
// After loading, IdCounter equals the highest id read, 4.
TEST_F(GradesWithSounds, XmlRoundTrip) {
  Touch("grade2.mp3");
  TGrade& fair = *grades_.Items[1];
  fair.ActionKind = 1;
  fair.Url = "http://example.org/\xC3\xA9";
  fair.Swf = "movie.swf";
  fair.Exe = "run.exe";
  fair.Message = "Caf\xE9 <&> \"quoted\"\rsecond line";
  pugi::xml_document doc;
  grades_.SaveToXml(doc.append_child("finish"));
  pugi::xml_node list = doc.child("finish").child("grades");
  ASSERT_TRUE(list);
  pugi::xml_node second = list.first_child().next_sibling();
  EXPECT_STREQ(second.attribute("audio").value(), "grade2.mp3");
  EXPECT_FALSE(list.first_child().attribute("audio"));
  EXPECT_STREQ(second.child("action").child_value(), "1");
  EXPECT_STREQ(second.child("message").child_value(), "Caf\xC3\xA9 <&> \"quoted\"\rsecond line");

  TGrades back;
  back.LoadFromXml(list);
  EXPECT_EQ(Rows(back), Rows(grades_));
  EXPECT_EQ(back.IdCounter, 4);
  const TGrade& read = *back.Items[1];
  EXPECT_EQ(read.ActionKind, 1);
  EXPECT_EQ(read.Url, fair.Url);
  EXPECT_EQ(read.Swf, "movie.swf");
  EXPECT_EQ(read.Exe, "run.exe");
  EXPECT_EQ(read.Message, fair.Message);
}

// An empty table adds no "grades" element at all under the parent.
TEST(GradesXml, NoGradesWritesNothing) {
  TGrades grades;
  pugi::xml_document doc;
  grades.SaveToXml(doc.append_child("finish"));
  EXPECT_FALSE(doc.child("finish").first_child());
}

// A grade with no id gets one above the highest id read so far (7, so 8). A later lower id, 3, is
// kept as it is. The unknown <other/> element is skipped, and NextId is the maximum plus one, 9.
TEST(GradesXml, ReadingRaisesTheIdCounterAndNumbersGradesWithoutId) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<grades><grade id='7' from='0' to='50'/><grade from='51' to='90'/>"
                      "<grade id='3' from='91' to='100'/><other/></grades>"));
  TGrades grades;
  grades.LoadFromXml(doc.document_element());
  ASSERT_EQ(grades.Count(), 3);
  EXPECT_EQ(grades.Items[0]->Id, 7);
  EXPECT_EQ(grades.Items[1]->Id, 8);
  EXPECT_EQ(grades.Items[2]->Id, 3);
  EXPECT_EQ(grades.NextId(), 9);
}

// The first id 4 is kept, and each later repeat takes the next free number above the highest id so
// far: 5, then 6. The unique 2 stays, and NextId becomes 7.
TEST(GradesXml, DuplicateIdsAreRenumbered) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<grades><grade id='4' from='0' to='30'/><grade id='4' from='31' to='60'/>"
                      "<grade id='2' from='61' to='80'/><grade id='4' from='81' to='100'/></grades>"));
  TGrades grades;
  grades.LoadFromXml(doc.document_element());
  ASSERT_EQ(grades.Count(), 4);
  EXPECT_EQ(grades.Items[0]->Id, 4);
  EXPECT_EQ(grades.Items[1]->Id, 5);
  EXPECT_EQ(grades.Items[2]->Id, 2);
  EXPECT_EQ(grades.Items[3]->Id, 6);
  EXPECT_EQ(grades.NextId(), 7);
}

TEST(GradesXml, RangesReadAreBroughtIntoShape) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<grades><grade id='1' from='50' to='120'><status>a</status></grade>"
                      "<grade id='2' from='30' to='10'><status>b</status></grade>"
                      "<grade id='3' from='-5' to='20'><status>c</status></grade>"
                      "<grade id='4' from='12' to='15'><status>d</status></grade></grades>"));
  TGrades grades;
  grades.LoadFromXml(doc.document_element());
  // Inside 0..100 (120 -> 100, -5 -> 0), backwards turned round (30..10 -> 10..30), ordered, and each
  // starting after the one before: 10..30 starts at 21, 12..15 lies inside 0..30 and goes.
  EXPECT_EQ(Rows(grades), (std::vector<G>{{"c", 0, 20}, {"b", 21, 30}, {"a", 50, 100}}));
}

// The grade without an id would need the number after 2147483647, which an int cannot hold, so the
// read throws QuizFileDamaged.
TEST(GradesXml, IdsNearTheLargestNumberAreRefused) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<grades><grade id='2147483647' from='0' to='100'/><grade from='0' to='5'/></grades>"));
  TGrades grades;
  try {
    grades.LoadFromXml(doc.document_element());
    ADD_FAILURE() << "read";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), Msg::QuizFileDamaged);
  }
}

// The action must parse as a number; the word "close" makes the whole read throw.
TEST(GradesXml, NonNumericActionFailsTheRead) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<grades><grade id='1' from='0' to='100'><action>close</action></grade></grades>"));
  TGrades grades;
  EXPECT_THROW(grades.LoadFromXml(doc.document_element()), Error);
}

// Each row carries Status as the caption and the bounds as percent text such as "25%". Only the
// row at the Selected index is marked as selected.
TEST(GradesRows, ListShowsPercentAndSelection) {
  TGrades grades;
  grades.SetDefaults();
  grades.Selected = 2;
  const auto rows = grades.ListRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].Caption, "Fair");
  EXPECT_EQ(rows[1].From, "25%");
  EXPECT_EQ(rows[1].To, "49%");
  EXPECT_TRUE(rows[2].Selected);
  EXPECT_FALSE(rows[1].Selected);
}

}  // namespace
}  // namespace zv
