/*
 * Tests for the quiz document: its defaults, date coding, working folder, design preset, modified
 * flag, categories, media file names, design XML and captions. Most tests use QuizFixture, which
 * provides `quiz`, `host` and `sandbox`. NewQuiz and Captions write depot files before calling the
 * base SetUp, so those files are already in place when it runs. The lifecycle tests build a TQuiz
 * themselves inside a local DocumentSandbox.
 */
#include "document/model/quiz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/environment/folders.h"
#include "document/outline/outline_editor.h"
#include "recording_host.h"

namespace zv {
namespace {

using zv_test::DocumentSandbox;
using zv_test::QuizFixture;
using zv_test::RecordingHost;

class NewQuiz : public QuizFixture {
 protected:
  // The certificate files go into the depot before the base SetUp runs, because Defaults expects
  // copies of them in the new quiz's folder.
  void SetUp() override {
    sandbox.WriteDepotFile("Certificates/certificate.jpg", "jpeg");
    sandbox.WriteDepotFile("Certificates/certificate.xml", "<certificate/>");
    QuizFixture::SetUp();
  }
};

TEST_F(NewQuiz, Defaults) {
  EXPECT_EQ(quiz->Settings.Title, "Untitled");
  EXPECT_EQ(quiz->FileTitle, "Untitled");
  EXPECT_EQ(quiz->Folder, "");
  EXPECT_EQ(quiz->Settings.Width, 650);
  EXPECT_EQ(quiz->Settings.Height, 480);
  EXPECT_EQ(quiz->Settings.PassingScore, 60);
  EXPECT_FALSE(quiz->Settings.TimeLimited);
  EXPECT_EQ(quiz->Settings.TimeHours, 0);
  EXPECT_EQ(quiz->Settings.TimeMinutes, 5);
  EXPECT_EQ(quiz->Settings.TimeSeconds, 0);
  // Reporting starts off: the hosted store its method would use does not exist.
  EXPECT_FALSE(quiz->Settings.ReportingEnabled);
  EXPECT_EQ(quiz->Settings.ReportingMethod, TReportingMethod::Scorevault);
  EXPECT_TRUE(quiz->Settings.SubmitOneAtATime);
  EXPECT_EQ(quiz->Grades.Count(), 4);
  EXPECT_TRUE(quiz->Categories.empty());
  EXPECT_FALSE(quiz->Modified);
  EXPECT_EQ(quiz->Version, 2000);
  // A new quiz's id is 32 characters long; only its length is checked, not its value.
  EXPECT_EQ(quiz->Settings.QuizId.size(), 32u);
  EXPECT_EQ(quiz->Settings.PassAction, zv::TFinishAction::Close);
  EXPECT_EQ(quiz->Settings.PassUrl, "http://");
  EXPECT_EQ(quiz->Settings.PasswordUrl, "login.php");
  EXPECT_EQ(quiz->Settings.DomainText, "Invalid Domain");
  EXPECT_EQ(quiz->Settings.ExpirationText, "This quiz has expired");
  EXPECT_EQ(quiz->Settings.PassMessage, "Congratulations, you passed.");
  EXPECT_EQ(quiz->Settings.InfoMessage, "Thank you for taking the quiz.");
  EXPECT_EQ(quiz->Settings.IntroductionText, "When you're ready click 'Start' then answer the questions.");
  // Only part of the reporting URL is checked: it must hold the title followed by the storage
  // path.
  EXPECT_NE(quiz->Settings.ScorevaultUrl.find("Untitled/storage/pipe.php"), std::string::npos);
  EXPECT_EQ(quiz->Settings.CourseTitle, "Untitled");
  EXPECT_EQ(quiz->Settings.ScoIdentifier, "Untitled");
  EXPECT_EQ(quiz->Settings.CourseVersion, "1.0");
  EXPECT_EQ(quiz->Settings.PlayerStyle, "classic");
  EXPECT_EQ(quiz->Settings.FtpPort, 21);
  EXPECT_EQ(quiz->Settings.FtpPath, "/");
  EXPECT_EQ(quiz->Settings.OutputFolder, AppFolders().MyQuizzesFolder);
  EXPECT_EQ(quiz->NewQuestionType, 1);
  EXPECT_TRUE(quiz->Design.TocDisplay);
  EXPECT_TRUE(quiz->Design.SoundEffects);
  EXPECT_EQ(quiz->Grades.Folder, quiz->QuizFolder);
  // The expiry date depends on when the quiz is made, so the test checks only a lower bound on its
  // year.
  int y = 0, m = 0, d = 0;
  DecodeDate(quiz->Settings.ExpirationDate, y, m, d);
  EXPECT_GE(y, 2024);
  EXPECT_TRUE(std::filesystem::exists(quiz->QuizFolder / "certificate.jpg"));
  EXPECT_TRUE(std::filesystem::exists(quiz->QuizFolder / "certificate.xml"));
}

TEST(QuizDates, EncodeAndDecode) {
  // Day 0 is 1899-12-30, so 1900-01-01 is two days later and encodes as 2.0.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  int y = 0, m = 0, d = 0;
  // Adding 0.75 puts a time of day in the fraction; DecodeDate ignores it, and the leap day still
  // comes back as 2024-02-29.
  DecodeDate(EncodeDate(2024, 2, 29) + 0.75, y, m, d);
  EXPECT_EQ(y, 2024);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(d, 29);
}

// The open quiz's folder, where the sound windows keep their work files, follows the quiz's life.
TEST(QuizLifecycle, WorkingFolderIsRemovedAndReused) {
  DocumentSandbox sandbox;
  std::filesystem::path first;
  {
    // This quiz lives only until the closing brace, so the checks after the block see what its
    // destruction left behind.
    TQuiz quiz;
    first = quiz.QuizFolder;
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_EQ(AppFolders().OpenQuizFolder, first.string());
    // A file inside the folder shows that the folder is removed along with its contents, not only
    // when it is empty.
    std::ofstream(quiz.QuizFolder / "1.jpg") << "x";
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(AppFolders().OpenQuizFolder, "");
  // A quiz made later takes the same folder path and registers it again as the open quiz's folder.
  TQuiz again;
  EXPECT_EQ(again.QuizFolder, first);
  EXPECT_EQ(AppFolders().OpenQuizFolder, first.string());
}

TEST(QuizLifecycle, DefaultPresetIsApplied) {
  DocumentSandbox sandbox;
  // The preset nests a second design element, with a version, inside the outer one, and sets only
  // the font and the save button.
  sandbox.WriteDepotFile("Design/default.zvdesign",
                         "<design><design version='2000'><defaultfont name='Verdana' embed='0'/>"
                         "<finishdisplay savebtn='1'/></design></design>");
  TQuiz quiz;
  EXPECT_EQ(quiz.Design.FontName, "Verdana");
  EXPECT_TRUE(quiz.Design.SaveButton);
  EXPECT_FALSE(quiz.Design.PrintButton);  // a whole group: what the preset leaves out is off
  // The title font is not in the preset, so it keeps the built-in size.
  EXPECT_EQ(quiz.Design.TitleFont.Size, 32);
}

TEST(QuizLifecycle, DamagedPresetKeepsDefaults) {
  DocumentSandbox sandbox;
  // The preset is cut off mid-element; the quiz is still built, and its design keeps the built-in
  // values.
  sandbox.WriteDepotFile("Design/default.zvdesign", "<design><design><player");
  TQuiz quiz;
  EXPECT_EQ(quiz.Design.Player.BorderWidth, 5);
}

TEST_F(QuizFixture, SetModifiedRunsTheCheckOnce) {
  // Clearing a flag that is already clear makes no host calls at all.
  quiz->SetModified(false);
  EXPECT_TRUE(host.calls.empty());
  quiz->SetModified(true);
  // Setting the flag a second time runs neither the syntax check nor the log clearing again; the
  // caption gains a trailing asterisk.
  quiz->SetModified(true);
  EXPECT_EQ(host.Count("CheckSyntax"), 1);
  EXPECT_EQ(host.Count("ClearSyntaxLog"), 1);
  EXPECT_EQ(host.caption, "Untitled*");
  // Clearing the flag removes the asterisk and does not run the check.
  quiz->SetModified(false);
  EXPECT_EQ(host.caption, "Untitled");
  EXPECT_EQ(host.Count("CheckSyntax"), 1);
}

TEST_F(QuizFixture, AddCategoryPlacesAndNames) {
  TCategory* a = quiz->AddCategory();
  TCategory* b = quiz->AddCategory();
  TCategory* c = quiz->AddCategory();
  EXPECT_EQ(a->GetName(), "Category 1");
  EXPECT_EQ(c->GetName(), "Category 3");
  EXPECT_EQ(c->Id, 3);
  EXPECT_TRUE(a->NameText.AllowFormatting == false);
  // With b's name text focused, the next category goes in right after b, at index 2, ahead of c;
  // its number still follows the largest one, 3.
  Outline(*quiz).CurrentEdit = &zv::EditorOf(b->NameText);
  TCategory* d = quiz->AddCategory();
  EXPECT_EQ(d->GetIndex(), 2);
  EXPECT_EQ(d->GetName(), "Category 4");
  EXPECT_FALSE(quiz->Modified);  // the edit command marks it, not the operation
}

// The next name is one more than the largest number among names of the form "Category N", matched
// in any letter case. Other names are skipped, and with no match the count starts at 1.
TEST_F(QuizFixture, NewCategoryNameFollowsTheLargestNumber) {
  const struct {
    std::vector<std::string> names;
    const char* next;
  } cases[] = {
      {{"Category 1", "Quiz", "Category 3"}, "Category 4"},
      {{"cATEGORY 7"}, "Category 8"},
      {{"History"}, "Category 1"},
  };
  for (const auto& c : cases) {
    quiz->Categories.clear();
    for (const auto& name : c.names) quiz->AddCategory()->SetName(name);
    EXPECT_EQ(quiz->GetNewCategoryName(), c.next);
  }
}

TEST_F(QuizFixture, ApplyCategorySettingsToAll) {
  // The current category asks for 5 questions out of its settings. Applying Include gives large 5,
  // but small ends up with 3. Each setting is copied only when it is applied, so Randomize stays
  // off until its own call.
  TCategory* small = AddCategoryWith(3, 1);
  TCategory* current = AddCategoryWith(1, 1);
  TCategory* large = AddCategoryWith(6, 1);
  current->IncludeAll = false;
  current->IncludeCount = 5;
  current->Randomize = true;
  current->CheckScore = true;
  current->PassingScore = 70;
  Outline(*quiz).CurrentEdit = &zv::EditorOf(current->NameText);
  quiz->ApplyCategorySettingToAll(zv::TCategorySetting::Include);
  EXPECT_FALSE(small->IncludeAll);
  EXPECT_EQ(small->IncludeCount, 3);
  EXPECT_EQ(large->IncludeCount, 5);
  EXPECT_FALSE(large->Randomize);
  quiz->ApplyCategorySettingToAll(zv::TCategorySetting::Randomize);
  // Applying PassingScore copies CheckScore along with the score of 70.
  quiz->ApplyCategorySettingToAll(zv::TCategorySetting::PassingScore);
  EXPECT_TRUE(small->Randomize);
  EXPECT_TRUE(large->CheckScore);
  EXPECT_EQ(large->PassingScore, 70);
}

TEST_F(QuizFixture, CountsAndLookups) {
  TCategory* c = AddCategoryWith(2, 1);
  AddCategoryWith(1, 2);
  c->Questions[1]->Points = 7;
  EXPECT_EQ(quiz->GetQuestionCount(), 3);
  // The changed question has 7 points, so the other two questions add 20 between them to reach 27.
  EXPECT_EQ(quiz->GetTotalPoints(), 27);
  EXPECT_EQ(quiz->FindQuestionById(c->Questions[1]->Id), c->Questions[1].get());
  // An id that no question has gives a null pointer.
  EXPECT_EQ(quiz->FindQuestionById(999), nullptr);
}

TEST_F(QuizFixture, DeleteCategoryKeepsASnapshot) {
  AddCategoryWith(1, 1, {"a"});
  TCategory* second = AddCategoryWith(2, 2, {"x", "y"});
  second->SetName("Second");
  // The focused text is an answer inside the category about to be deleted.
  Outline(*quiz).CurrentEdit = &zv::EditorOf(*second->Questions[0]->Answers[1]->Texts()[0]);
  quiz->DeleteCategory(1);
  EXPECT_EQ(quiz->Categories.size(), 1u);
  EXPECT_EQ(Outline(*quiz).CurrentEdit, nullptr);  // the focused text went with it
  ASSERT_EQ(quiz->UndoList.Entries.size(), 1u);
  EXPECT_EQ(UndoKindOf(quiz->UndoList.Entries[0]), kUndoDelete);
  EXPECT_EQ(quiz->UndoList.Entries[0], TUndoRecord(TUndoDeleteRecord{1, -1, -1, 0}));
  // The undo record keeps the deleted category as XML, with its name and one item per question.
  pugi::xml_node snapshot = quiz->UndoList.Snapshot(0);
  EXPECT_STREQ(snapshot.attribute("name").value(), "Second");
  EXPECT_EQ(std::distance(snapshot.children("item").begin(), snapshot.children("item").end()), 2);
  EXPECT_TRUE(quiz->Modified);
  // An index past the end deletes nothing.
  quiz->DeleteCategory(5);
  EXPECT_EQ(quiz->Categories.size(), 1u);
}

TEST_F(QuizFixture, MediaNames) {
  quiz->Design.Player.PatternFile = "custom";
  // The pattern's file name is always pattern.jpg in the quiz folder, whatever PatternFile holds.
  // Whether a pattern exists depends only on that file being there.
  EXPECT_EQ(quiz->GetBackgroundPatternFileName(), quiz->QuizFolder / "pattern.jpg");
  EXPECT_FALSE(quiz->HasBackgroundPattern());
  std::ofstream(quiz->QuizFolder / "pattern.jpg") << "x";
  EXPECT_TRUE(quiz->HasBackgroundPattern());
  quiz->DeleteBackgroundPattern();
  EXPECT_FALSE(quiz->HasBackgroundPattern());

  sandbox.WriteDepotFile("Textures/Grass.jpg", "x");
  quiz->Design.Slide.TextureFile = "grass";  // listings give lower-case names
  EXPECT_TRUE(quiz->HasPanelTexture());
  quiz->DeletePanelTexture();  // an installed picture is never deleted
  EXPECT_TRUE(std::filesystem::exists(sandbox.Depot() / "Textures/Grass.jpg"));
  // The audio files have fixed names in the quiz folder.
  EXPECT_EQ(quiz->GetIntroAudioFileName(), quiz->QuizFolder / "quiz.mp3");
  EXPECT_EQ(quiz->GetPassAudioFileName(), quiz->QuizFolder / "results_pass.mp3");
}

TEST_F(QuizFixture, DesignElementsOfTheQuiz) {
  quiz->Design.Player.PatternFile = "Custom";
  std::ofstream(quiz->QuizFolder / "pattern.jpg") << "x";
  pugi::xml_document doc;
  quiz->WriteDesignXml(doc.append_child("general"));
  // With a custom pattern file present, the design refers to it as player_pattern. Both the node
  // writer and the string form include this.
  EXPECT_STREQ(doc.child("general").child("design").child("player").attribute("pattern").value(), "player_pattern");
  EXPECT_NE(quiz->GetDesignXml().find("pattern=\"player_pattern\""), std::string::npos);

  pugi::xml_document older;
  ASSERT_TRUE(
      older.load_string("<design><tfont size='9'/><finishdisplay passmessage='Old pass' "
                        "failmessage='Old fail' emailaddress='t@example.org'/></design>"));
  // In an older design document, the finish messages and address live in finishdisplay; reading
  // moves them into Settings. InfoMessage is absent there, so it keeps its default.
  quiz->ReadDesignXml(older.document_element());
  EXPECT_EQ(quiz->Settings.PassMessage, "Old pass");
  EXPECT_EQ(quiz->Settings.FailMessage, "Old fail");
  EXPECT_EQ(quiz->Settings.Emails, "t@example.org");
  EXPECT_EQ(quiz->Settings.InfoMessage, "Thank you for taking the quiz.");
  EXPECT_EQ(quiz->Design.TitleFont.Size, 9);
}

class Captions : public QuizFixture {
 protected:
  void SetUp() override {
    // The file has both a "Buttons" and a "buttons" group, and a UTF-8 é in the wait message.
    sandbox.WriteDepotFile("Captions/default.xml",
                           "<?xml version='1.0' encoding='UTF-8'?><language><Buttons><item id='Next'>Next</item>"
                           "<item id='back'>Back</item></Buttons><buttons><item id='next'>lower</item></buttons>"
                           "<Messages><item id='wait'>Caf\xC3\xA9</item></Messages></language>");
    QuizFixture::SetUp();
  }
};

TEST_F(Captions, LookupAndChange) {
  // Item ids match in any letter case.
  EXPECT_EQ(quiz->GetCaption("Buttons", "NEXT"), "Next");
  EXPECT_EQ(quiz->GetCaption("buttons", "next"), "lower");  // the exact group first
  // Group names also match in any letter case. The UTF-8 text comes back as the single byte \xE9.
  EXPECT_EQ(quiz->GetCaption("MESSAGES", "wait"), "Caf\xE9");
  // An unknown id or an unknown group gives an empty string.
  EXPECT_EQ(quiz->GetCaption("Buttons", "none"), "");
  EXPECT_EQ(quiz->GetCaption("Nothing", "next"), "");
  // The literal is split so that the hex escape \xFC does not swallow the letter c as another hex
  // digit.
  quiz->SetCaption("Buttons", "back",
                   "Zur\xFC"
                   "ck");
  EXPECT_EQ(quiz->GetCaption("Buttons", "back"),
            "Zur\xFC"
            "ck");
  quiz->SetCaption("Nothing", "back", "x");
  pugi::xml_document doc;
  quiz->WriteCaptionsXml(doc.append_child("general"));
  // Written out again, the changed caption is still the last item of Buttons, and its single byte
  // \xFC is stored as UTF-8.
  EXPECT_STREQ(doc.child("general").child("language").child("Buttons").last_child().child_value(),
               "Zur\xC3\xBC"
               "ck");
}

TEST_F(Captions, UnreadableFileKeepsTheCaptions) {
  // The default captions file is broken only after the quiz loaded a good one in SetUp; reloading
  // fails and keeps the captions already held.
  sandbox.WriteDepotFile("Captions/default.xml", "<language><broken");
  quiz->LoadDefaultCaptions();
  EXPECT_EQ(quiz->GetCaption("Buttons", "Next"), "Next");
}

}  // namespace
}  // namespace zv
