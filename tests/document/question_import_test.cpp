// Importing questions from another project file: the tree and its check states, the copies with
// fresh ids, their files and branches, older projects, and archives that try to reach outside the
// working folder.
#include "document/files/question_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <map>
#include <sstream>

#include "document/model/answers.h"
#include "document/model/item_ids.h"
#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "recording_host.h"
#include "sample_quiz.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct ImportZipEntry {
  std::string name;
  std::string content;
  bool link = false;     // a symbolic link whose target is the content
  bool deflate = false;  // compressed, as a project file holds large media
};

void MakeImportZip(const fs::path& path, const std::vector<ImportZipEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(zip, nullptr);
  for (const ImportZipEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0) << e.name;
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    if (e.link) {
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// A value of the process's own status, in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

std::uintmax_t BytesIn(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) total += e.file_size();
  }
  return total;
}

class QuestionImport : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    source = std::make_unique<TQuiz>(nullptr);
    dir = sandbox.Depot().parent_path() / "projects";
    base = quiz->QuizFolder.lexically_normal();
    if (base.filename().empty()) base = base.parent_path();
    base = base.parent_path();
    fs::create_directories(dir);
  }
  void TearDown() override {
    source.reset();
    QuizFixture::TearDown();
  }
  // The source quiz's XML as its project file holds it.
  std::string SourceXml() {
    source->WriteQuizXml({.For = QuizXmlFor::ProjectSave});
    return ReadFileBytes(source->QuizFolder / "quiz.xml");
  }
  TQuestion* SourceQuestion(TCategory* c, const std::string& text) {
    TQuestion* q = c->AddQuestion();
    q->SetQuestionText(text);
    return q;
  }
  // Every file of the working folder's parent (the temporary base) and the project folder, by name.
  std::vector<std::string> FilesOutside() const {
    std::vector<std::string> names;
    for (const fs::path& folder : {base, base.parent_path(), dir, dir.parent_path()}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_directory()) names.push_back(e.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TQuiz> source;
  fs::path dir;
  fs::path base;  // the temporary base folder holding the working folders
};

TEST_F(QuestionImport, CheckStatesFollowClicks) {
  TCategory* c = source->AddCategory();
  c->SetName("Alpha");
  for (const char* t : {"One", "Two", "Three"}) SourceQuestion(c, t);
  MakeImportZip(dir / "a.pzv", {{"quiz.xml", SourceXml()}});

  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "a.pzv"));
  ASSERT_EQ(import.Categories.size(), 1u);
  EXPECT_EQ(import.Categories[0].Caption, "Alpha");
  ASSERT_EQ(import.Categories[0].Questions.size(), 3u);
  EXPECT_EQ(import.Categories[0].Questions[1].Caption, "2. Two");
  EXPECT_FALSE(import.CanImport());

  import.ClickQuestion(0, 1);
  EXPECT_EQ(import.Categories[0].State, kImportPartly);
  EXPECT_TRUE(import.CanImport());
  import.ClickCategory(0);
  for (const auto& q : import.Categories[0].Questions) EXPECT_EQ(q.State, kImportChecked);
  EXPECT_EQ(import.Categories[0].State, kImportChecked);
  import.ClickCategory(0);
  for (const auto& q : import.Categories[0].Questions) EXPECT_EQ(q.State, kImportNone);
  EXPECT_FALSE(import.CanImport());
}

TEST_F(QuestionImport, CopiesGetFreshIdsTheirFilesAndBranchesAmongThemselves) {
  // The target already has questions 1 and 2, so the copies become 3 and 4.
  AddCategoryWith(2, kSingleAnswer, {"x"});
  TCategory* c = source->AddCategory();
  c->SetName("Alpha");
  TQuestion* q1 = SourceQuestion(c, "Branching");
  TQuestion* q2 = SourceQuestion(c, "Left behind");
  TQuestion* q3 = SourceQuestion(c, "Video");
  auto* to_q3 = q1->AddAnswer();
  auto* to_q2 = q1->AddAnswer();
  auto* finish = q1->AddAnswer();
  to_q3->Action = q3->Id;
  to_q2->Action = q2->Id;
  finish->Action = -1;
  q1->CorrectAction = q3->Id;
  q1->WrongAction = q2->Id;
  q3->MediaType = zv::TMediaType::Video;
  q3->WrongAction = -1;
  const std::string s1 = std::to_string(q1->Id), s2 = std::to_string(q2->Id), s3 = std::to_string(q3->Id);
  const std::string answer_sound = s1 + "_" + std::to_string(to_q3->Id) + ".mp3";
  MakeImportZip(dir / "b.pzv", {{"quiz.xml", SourceXml()},
                                {s1 + ".jpg", "picture"},
                                {s1 + ".mp3", "sound"},
                                {s1 + "c.mp3", "correct"},
                                {s1 + "r.mp3", "review"},
                                {answer_sound, "answer"},
                                {s2 + ".jpg", "not imported"},
                                {s3 + ".flv", "video"},
                                {s3 + "_thumb.jpg", "thumb"},
                                {"notes.txt", "other"}});

  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "b.pzv"));
  import.ClickQuestion(0, 0);
  import.ClickQuestion(0, 2);
  quiz->SetModified(false);
  EXPECT_EQ(import.ImportSelection(*quiz), 2);
  EXPECT_TRUE(quiz->Modified);

  ASSERT_EQ(quiz->Categories.size(), 2u);
  TCategory* added = quiz->Categories[1].get();
  EXPECT_EQ(added->GetName(), "Alpha");
  EXPECT_EQ(added->Id, 2);
  ASSERT_EQ(added->Questions.size(), 2u);
  TQuestion* n1 = added->Questions[0].get();
  TQuestion* n3 = added->Questions[1].get();
  EXPECT_EQ(n1->Id, 3);
  EXPECT_EQ(n3->Id, 4);
  EXPECT_EQ(n1->GetQuestionText(), "Branching");
  // Branches into the imported set follow it; the one to the question left behind would now name
  // the target's own question 2, so it becomes the default course.
  EXPECT_EQ(n1->Answers[0]->Action, 4);
  EXPECT_EQ(n1->Answers[1]->Action, 0);
  EXPECT_EQ(n1->Answers[2]->Action, -1);
  EXPECT_EQ(n1->CorrectAction, 4);
  EXPECT_EQ(n1->WrongAction, 0);
  EXPECT_EQ(n3->WrongAction, -1);

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(quiz->QuizFolder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  const std::string new_answer_sound = "3_" + std::to_string(n1->Answers[0]->Id) + ".mp3";
  std::vector<std::string> expected = {"3.jpg", "3.mp3", "3c.mp3", "3r.mp3", new_answer_sound, "4.flv", "4_thumb.jpg"};
  for (const char* quiz_file : {"certificate.jpg", "certificate.xml"}) {
    if (fs::exists(quiz->QuizFolder / quiz_file)) expected.push_back(quiz_file);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / "4_thumb.jpg"), "thumb");
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / new_answer_sound), "answer");
}

TEST_F(QuestionImport, OlderProjectAndSameNamedCategories) {
  // An older project: one flat list of items.
  pugi::xml_document old;
  pugi::xml_node root = old.append_child("quiz");
  root.append_child("general").append_attribute("version") = "1500";
  pugi::xml_node items = root.append_child("items");
  TCategory* c = source->AddCategory();
  SourceQuestion(c, "Old one")->WriteXml(items.append_child("item"), false);
  std::ostringstream xml;
  old.save(xml, "", pugi::format_raw);
  MakeImportZip(dir / "old.pzv", {{"quiz.xml", xml.str()}});

  AddCategoryWith(1, kSingleAnswer);
  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "old.pzv"));
  EXPECT_EQ(import.Version, 1500);
  ASSERT_EQ(import.Categories.size(), 1u);
  EXPECT_EQ(import.Categories[0].Caption, "Category 1");
  const std::string expected_name = quiz->GetNewCategoryName();
  import.ClickCategory(0);
  EXPECT_EQ(import.ImportSelection(*quiz), 1);
  EXPECT_EQ(quiz->Categories.back()->GetName(), expected_name);
  EXPECT_EQ(quiz->Categories.back()->Questions[0]->GetQuestionText(), "Old one");

  // Two categories of one name stay two.
  source = std::make_unique<TQuiz>(nullptr);
  for (int i = 0; i < 2; ++i) {
    TCategory* twin = source->AddCategory();
    twin->SetName("Twin");
    SourceQuestion(twin, "Q");
  }
  MakeImportZip(dir / "twins.pzv", {{"quiz.xml", SourceXml()}});
  ASSERT_TRUE(import.LoadArchive(dir / "twins.pzv"));
  import.ClickCategory(0);
  import.ClickCategory(1);
  const std::size_t before = quiz->Categories.size();
  EXPECT_EQ(import.ImportSelection(*quiz), 2);
  ASSERT_EQ(quiz->Categories.size(), before + 2);
  EXPECT_EQ(quiz->Categories[before]->GetName(), "Twin");
  EXPECT_EQ(quiz->Categories[before + 1]->GetName(), "Twin");
}

TEST_F(QuestionImport, HostileArchivesLeaveNothingOutsideTheWorkingFolder) {
  TCategory* c = source->AddCategory();
  const std::string id = std::to_string(SourceQuestion(c, "Q")->Id);
  const std::vector<std::string> outside_before = FilesOutside();
  MakeImportZip(dir / "evil.pzv", {{"quiz.xml", SourceXml()},
                                   {"../" + id + ".jpg", "up"},
                                   {"../../evil.txt", "up"},
                                   {"/tmp/" + id + "c.mp3", "absolute"},
                                   {"sub/" + id + "i.mp3", "nested"},
                                   {id + ".mp3", "/etc/passwd", true},
                                   {id + "r.mp3", "real"}});
  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "evil.pzv"));
  import.ClickCategory(0);
  EXPECT_EQ(import.ImportSelection(*quiz), 1);
  const std::string n = std::to_string(quiz->Categories.back()->Questions[0]->Id);
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (n + ".jpg")));
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (n + "c.mp3")));
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (n + "i.mp3")));
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (n + ".mp3")));  // the link is not taken
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / (n + "r.mp3")), "real");
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / "sub"));
  std::vector<std::string> outside = outside_before;
  outside.push_back("evil.pzv");
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(FilesOutside(), outside);

  // A "quiz.xml" that is a link, a damaged file and a missing one give an empty tree.
  MakeImportZip(dir / "link.pzv", {{"quiz.xml", "/etc/passwd", true}});
  EXPECT_FALSE(import.LoadArchive(dir / "link.pzv"));
  EXPECT_TRUE(import.Categories.empty());
  WriteFileAtomic(dir / "damaged.pzv", "PK\x03\x04 not a zip");
  EXPECT_FALSE(import.LoadArchive(dir / "damaged.pzv"));
  EXPECT_FALSE(import.LoadArchive(dir / "missing.pzv"));
  EXPECT_TRUE(import.Categories.empty());
  EXPECT_FALSE(import.CanImport());
  EXPECT_EQ(import.ImportSelection(*quiz), 0);
}

TEST_F(QuestionImport, FilesThatCannotBeReadAreReportedAndTheRestCome) {
  TCategory* c = source->AddCategory();
  const std::string id = std::to_string(SourceQuestion(c, "Q")->Id);
  const fs::path file = dir / "crc.pzv";
  MakeImportZip(file, {{"quiz.xml", SourceXml()}, {id + ".jpg", "PICTUREBYTES"}, {id + ".mp3", "sound"}});
  // Damage the stored picture: its check sum no longer matches.
  std::string bytes = ReadFileBytes(file);
  const std::size_t at = bytes.find("PICTUREBYTES");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  WriteFileAtomic(file, bytes);

  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(file));
  import.ClickCategory(0);
  EXPECT_EQ(import.ImportSelection(*quiz), 1);
  EXPECT_EQ(import.FailedFiles, (std::vector<std::string>{id + ".jpg"}));
  const std::string n = std::to_string(quiz->Categories.back()->Questions[0]->Id);
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (n + ".jpg")));
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / (n + ".mp3")), "sound");
}

// Answers whose ids a quiz cannot hold are numbered afresh on import; each answer's sound follows it to its new
// id, none lands under another answer's id, and none stays under an old one.
TEST_F(QuestionImport, RenumberedAnswersKeepTheirOwnSounds) {
  TCategory* c = source->AddCategory();
  TQuestion* q = SourceQuestion(c, "Sounds");
  q->AddAnswer();
  q->AddAnswer();
  pugi::xml_document doc;
  const std::string xml = SourceXml();
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_eol));
  pugi::xml_node item = doc.document_element().child("categories").first_child().first_child();
  item.child("question").attribute("id").set_value(7);
  item.child("answer").attribute("id").set_value(2147483647);  // beyond what a quiz holds
  item.child("answer").next_sibling("answer").attribute("id").set_value(9);
  std::ostringstream out;
  doc.save(out, "\t");
  MakeImportZip(dir / "sounds.pzv",
                {{"quiz.xml", out.str()}, {"7_2147483647.mp3", "first answer"}, {"7_9.mp3", "second answer"}});

  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "sounds.pzv"));
  import.ClickCategory(0);
  ASSERT_EQ(import.ImportSelection(*quiz), 1);
  const TQuestion& added = *quiz->Categories.back()->Questions[0];
  ASSERT_EQ(added.Answers.size(), 2u);
  const std::string id = std::to_string(added.Id);
  std::map<std::string, std::string> expected;
  expected[id + "_" + std::to_string(added.Answers[0]->Id) + ".mp3"] = "first answer";
  expected[id + "_" + std::to_string(added.Answers[1]->Id) + ".mp3"] = "second answer";
  std::map<std::string, std::string> sounds;
  for (const auto& e : fs::directory_iterator(quiz->QuizFolder)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".mp3")) sounds[name] = ReadFileBytes(e.path());
  }
  EXPECT_EQ(sounds, expected);
}

// A crafted project file of a few kilobytes: eight items sharing the id 7, an answer id beyond what
// a quiz may hold (beside another answer without an id, once), and one 24 MB picture of id 7
// packed small. The picture is streamed to the disk
// once, the copies take ids this quiz can count on from, and the limits an opened project keeps to
// hold for the import too.
TEST_F(QuestionImport, CraftedIdsAndALargeFileStayWithinWhatOpenAllows) {
  TCategory* c = source->AddCategory();
  TQuestion* q = SourceQuestion(c, "Shared");
  q->AddAnswer();
  q->AddAnswer();
  pugi::xml_document doc;
  const std::string xml = SourceXml();
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_eol));
  pugi::xml_node category = doc.document_element().child("categories").first_child();
  pugi::xml_node item = category.first_child();
  item.child("question").attribute("id").set_value(7);
  item.child("answer").attribute("id").set_value(2147483647);
  for (int i = 0; i < 7; ++i) category.append_copy(item);
  // Another item whose second answer was stored without an id: its fresh id cannot count on from
  // the first one's.
  pugi::xml_node mixed = category.append_copy(item);
  mixed.child("question").attribute("id").set_value(8);
  mixed.child("answer").next_sibling("answer").remove_attribute("id");
  std::ostringstream out;
  doc.save(out, "\t");
  constexpr std::size_t kPicture = std::size_t{24} << 20;
  MakeImportZip(dir / "crafted.pzv", {{"quiz.xml", out.str()},
                                      {"7.jpg", std::string(kPicture, 'P'), false, true},
                                      {"7_2147483647.mp3", "answer sound"}});
  ASSERT_LT(fs::file_size(dir / "crafted.pzv"), std::uintmax_t{200} << 10);

  // The import runs in a process of its own, so its memory peak is its own.
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak at the present size
    const long before = StatusKiB("VmRSS");
    TQuestionImport import;
    if (!import.LoadArchive(dir / "crafted.pzv")) ::_exit(2);
    import.ClickCategory(0);
    if (import.ImportSelection(*quiz) != 9) ::_exit(3);
    const long grown = StatusKiB("VmHWM") - before;
    ::_exit(grown < 8 * 1024 ? 0 : 4);  // far below the picture's size
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no tree, 3: not all imported, 4: the picture went through memory";
  // The copies the child wrote are in the working folder: the picture once, not once per item.
  EXPECT_LT(BytesIn(quiz->QuizFolder), kPicture + (std::uintmax_t{1} << 20));
  for (const auto& e : fs::directory_iterator(quiz->QuizFolder)) fs::remove_all(e.path());

  TQuestionImport import;
  ASSERT_TRUE(import.LoadArchive(dir / "crafted.pzv"));
  import.ClickCategory(0);
  ASSERT_EQ(import.ImportSelection(*quiz), 9);
  const TCategory& added = *quiz->Categories.back();
  ASSERT_EQ(added.Questions.size(), 9u);
  TQuestion& first = *added.Questions[0];
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / (std::to_string(first.Id) + ".jpg")).size(), kPicture);
  // The answers were renumbered as a new question's are; the sound followed its answer.
  ASSERT_EQ(first.Answers.size(), 2u);
  EXPECT_EQ(first.Answers[0]->Id, 1);
  EXPECT_EQ(first.Answers[1]->Id, 2);
  EXPECT_EQ(ReadFileBytes(quiz->QuizFolder / (std::to_string(first.Id) + "_1.mp3")), "answer sound");
  for (const auto& question : added.Questions) {
    EXPECT_LE(question->LastAnswerId, kMaxItemId);
    EXPECT_FALSE(fs::exists(quiz->QuizFolder / (std::to_string(question->Id) + ".jpg")) && question.get() != &first);
  }
  EXPECT_NO_THROW(first.AddAnswer());
  EXPECT_EQ(first.Answers.back()->Id, 3);
  const TQuestion& last = *added.Questions.back();
  ASSERT_EQ(last.Answers.size(), 2u);
  EXPECT_EQ(last.Answers[0]->Id, 1);
  EXPECT_EQ(last.Answers[1]->Id, 2);

  // Held to the limits of Open: a file beyond the per-file limit is left out and named.
  const TQuiz::ArchiveLimits saved = TQuiz::OpenLimits;
  TQuiz::OpenLimits.EntryBytes = std::uint64_t{1} << 20;
  import.Categories[0].State = kImportNone;
  import.ClickCategory(0);
  EXPECT_EQ(import.ImportSelection(*quiz), 9);
  TQuiz::OpenLimits = saved;
  EXPECT_EQ(import.FailedFiles, (std::vector<std::string>{"7.jpg"}));
  EXPECT_FALSE(fs::exists(quiz->QuizFolder / (std::to_string(quiz->Categories.back()->Questions[0]->Id) + ".jpg")));
}

}  // namespace
}  // namespace zv
