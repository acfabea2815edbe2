// The project file: which files are archived, save and reopen, saves that fail half-way, and
// archives that are damaged or try to write outside the working folder.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "fake_database_link.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "recording_host.h"
#include "sample_quiz.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  std::string content;
  bool link = false;
  bool stored = false;
};

void MakeZip(const fs::path& path, const std::vector<Entry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_TRUE(zip);
  for (const Entry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << e.name;
    if (e.link) {
      zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    if (e.stored) zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

std::vector<std::string> ZipNames(const fs::path& path) {
  std::vector<std::string> names;
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.push_back(zip_get_name(zip, i, 0));
  zip_discard(zip);
  return names;
}

std::vector<std::string> Names(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const fs::path& p : paths) names.push_back(p.filename().string());
  return names;
}

class ProjectFile : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    quiz->Database = &database;
    projects = sandbox.Depot().parent_path() / "projects";
    fs::create_directories(projects);
  }

  void Name(TQuiz& q, const std::string& title) {
    q.Folder = projects.string() + "/";
    q.FileTitle = title;
  }

  // A new quiz opened from the project of that title.
  std::unique_ptr<TQuiz> Open(const std::string& title) {
    auto q = std::make_unique<TQuiz>(&host);
    Name(*q, title);
    q->OpenProject();
    return q;
  }

  zv_test::FakeDatabaseLink database;
  fs::path projects;
};

TEST_F(ProjectFile, ListsTheProjectFilesInArchiveOrder) {
  zv_test::BuildSampleQuiz(*quiz);
  quiz->Design.Slide.TextureFile = "CUSTOM";  // listed although the picture was never supplied
  zv_test::WriteFile(quiz->QuizFolder / "certificate.xml", "<certificate/>");
  zv_test::WriteFile(quiz->QuizFolder / "a.PHP", "<?php");
  zv_test::WriteFile(quiz->QuizFolder / "notes.txt", "not part of the project");
  const TQuestion& single = *quiz->Categories[0]->Questions[1];
  const TQuestion& multiple = *quiz->Categories[0]->Questions[2];
  const TQuestion& click = *quiz->Categories[1]->Questions.back();
  const std::string s = std::to_string(single.Id), m = std::to_string(multiple.Id), c = std::to_string(click.Id);
  EXPECT_EQ(Names(quiz->GetProjectFileList()),
            (std::vector<std::string>{"quiz.xml",
                                      "storage.abs",
                                      "pattern.jpg",
                                      "panel_texture.jpg",
                                      "quiz.mp3",
                                      "quiz.jpg",
                                      s + ".mp3",
                                      s + "c.mp3",
                                      s + "i.mp3",
                                      s + "r.mp3",
                                      s + "_" + std::to_string(single.Answers[0]->Id) + ".mp3",
                                      s + ".jpg",
                                      m + ".flv",
                                      m + "_thumb.jpg",
                                      c + ".jpg",
                                      "results_pass.mp3",
                                      "grade1.mp3",
                                      "certificate.xml",
                                      "a.PHP",
                                      "Pipe.php"}));
}

TEST_F(ProjectFile, SavedProjectOpensUnchanged) {
  zv_test::BuildSampleQuiz(*quiz);
  zv_test::WriteFile(quiz->QuizFolder / "storage.abs", "results");
  Name(*quiz, "My quiz");

  quiz->SaveProject();  // not modified: nothing happens
  EXPECT_FALSE(fs::exists(projects / "My quiz.pzv"));

  quiz->SetModified(true);
  quiz->SaveProject();
  EXPECT_FALSE(quiz->Modified);
  // The FTP password stays out of the project: the save keeps it in this user's credential store.
  EXPECT_EQ(Registry().ReadValue("\\Software\\Zentrova\\Credentials\\FTP", quiz->Settings.QuizId + "|ftp.example.org"),
            std::optional<std::string>("p&ss\"word"));
  EXPECT_EQ(database.calls, (std::vector<std::string>{"Suspend", "Resume"}));
  EXPECT_EQ(host.Count("ShowSavingLabel"), 1);
  EXPECT_EQ(host.Count("HideSavingLabel"), 1);
  const std::vector<std::string> archived = ZipNames(projects / "My quiz.pzv");
  EXPECT_EQ(archived, Names(quiz->GetProjectFileList()));
  EXPECT_EQ(std::count(archived.begin(), archived.end(), "ua.txt"), 0);
  EXPECT_EQ(std::count(archived.begin(), archived.end(), "panel_texture.jpg"), 0);

  quiz->SetModified(true);
  quiz->SaveProject();
  EXPECT_FALSE(fs::exists(projects / "My quiz.~pzv"));
  EXPECT_EQ(fs::directory_iterator(projects)->path().filename(), "My quiz.pzv");  // nothing left beside it

  auto back = Open("My quiz");
  zv_test::ExpectSameQuiz(*quiz, *back);
  EXPECT_FALSE(back->Modified);
  EXPECT_FALSE(fs::exists(back->QuizFolder / "quiz.xml"));
  EXPECT_EQ(ReadFileBytes(back->QuizFolder / "ua.txt"), "alice,secret1\nbob,p\xE9ss\n");
  // The results database stays packed until it is asked for.
  EXPECT_FALSE(fs::exists(back->QuizFolder / "storage.abs"));
  EXPECT_EQ(back->UnpackDatabase(), DatabaseOrigin::Other);
  for (const std::string name : {"storage.abs", "grade1.mp3", "pattern.jpg", "Pipe.php"}) {
    EXPECT_EQ(ReadFileBytes(back->QuizFolder / name), ReadFileBytes(quiz->QuizFolder / name)) << name;
  }
  const TQuestion& video = *back->Categories[0]->Questions[2];
  EXPECT_EQ(video.MediaType, zv::TMediaType::Video);
  EXPECT_EQ(ReadFileBytes(video.GetMediaFileName()), "video");
}

// How the project file holds "storage.abs": its compression method, bytes and comment.
struct ArchivedDatabase {
  zip_uint16_t method = 0xFFFF;
  std::string bytes, comment;
};

ArchivedDatabase DatabaseEntry(const fs::path& project) {
  ArchivedDatabase entry;
  int code = 0;
  zip_t* zip = zip_open(project.c_str(), ZIP_RDONLY, &code);
  if (!zip) return entry;
  const zip_int64_t index = zip_name_locate(zip, "storage.abs", 0);
  zip_stat_t st;
  if (index >= 0 && zip_stat_index(zip, index, 0, &st) == 0) {
    entry.method = st.comp_method;
    entry.bytes.resize(st.size);
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (file && zip_fread(file, entry.bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) entry.bytes = "?";
    if (file) zip_fclose(file);
    zip_uint32_t length = 0;
    if (const char* comment = zip_file_get_comment(zip, index, &length, 0)) entry.comment.assign(comment, length);
  }
  zip_discard(zip);
  return entry;
}

// Stores the project's database entry without compression, as another program may have written it:
// a save that packs the database again deflates it, one that copies the entry keeps it stored.
void StoreDatabaseUncompressed(const fs::path& project) {
  int code = 0;
  zip_t* zip = zip_open(project.c_str(), 0, &code);
  ASSERT_TRUE(zip);
  const zip_int64_t index = zip_name_locate(zip, "storage.abs", 0);
  ASSERT_GE(index, 0);
  ASSERT_EQ(zip_set_file_compression(zip, index, ZIP_CM_STORE, 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

// The sample quiz saved as `title` with `results` as its database, stored without compression.
fs::path SaveWithDatabase(TQuiz& quiz, const fs::path& projects, const std::string& title, const std::string& results) {
  zv_test::BuildSampleQuiz(quiz, {.media_files = false});
  zv_test::WriteFile(quiz.QuizFolder / "storage.abs", results);
  quiz.Folder = projects.string() + "/";
  quiz.FileTitle = title;
  quiz.SetModified(true);
  quiz.SaveProject();
  const fs::path project = projects / (title + ".pzv");
  StoreDatabaseUncompressed(project);
  return project;
}

// A save whose results did not change copies the database entry as the project file holds it, whether
// the database was unpacked meanwhile or not; the first write to the file makes the next save pack it
// again. The entry's mark names the revision of a database the program had open.
TEST_F(ProjectFile, UnchangedDatabaseEntryIsCopiedAsItIs) {
  const fs::path project = SaveWithDatabase(*quiz, projects, "Results", "results as first saved");
  ASSERT_EQ(DatabaseEntry(project).method, ZIP_CM_STORE);

  auto back = Open("Results");
  back->Database = &database;
  EXPECT_FALSE(fs::exists(back->QuizFolder / "storage.abs")) << "opening leaves the database packed";
  back->Settings.Title = "Edited once";
  back->SetModified(true);
  back->SaveProject();
  ArchivedDatabase entry = DatabaseEntry(project);
  EXPECT_EQ(entry.method, ZIP_CM_STORE) << "the entry was packed again";
  EXPECT_EQ(entry.bytes, "results as first saved");
  EXPECT_EQ(entry.comment, "");
  EXPECT_FALSE(fs::exists(back->QuizFolder / "storage.abs"));

  // Unpacked and opened but not written: still copied, now with the open database's mark.
  EXPECT_EQ(back->UnpackDatabase(), DatabaseOrigin::Other);
  EXPECT_EQ(ReadFileBytes(back->QuizFolder / "storage.abs"), "results as first saved");
  database.checked_revision = 3;
  back->Settings.Title = "Edited twice";
  back->SetModified(true);
  back->SaveProject();
  entry = DatabaseEntry(project);
  EXPECT_EQ(entry.method, ZIP_CM_STORE);
  EXPECT_EQ(entry.bytes, "results as first saved");
  EXPECT_EQ(entry.comment, "zentrova-results revision=3");

  // A write of the same size within the same clock tick still shows: the file's stamp covers its
  // first bytes, where the database engine counts its changes.
  WriteFileAtomic(back->QuizFolder / "storage.abs", "RESULTS as first saved");
  database.checked_revision = 4;
  back->SetModified(true);
  back->SaveProject();
  entry = DatabaseEntry(project);
  EXPECT_EQ(entry.method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entry.bytes, "RESULTS as first saved");
  EXPECT_EQ(entry.comment, "zentrova-results revision=4");

  // The mark answers the revision while the database stays packed, and tells its origin once unpacked.
  auto again = Open("Results");
  EXPECT_EQ(again->GetQuizRevision(), 4);
  EXPECT_FALSE(fs::exists(again->QuizFolder / "storage.abs"));
  EXPECT_EQ(again->UnpackDatabase(), DatabaseOrigin::OwnSave);
  WriteFileAtomic(again->QuizFolder / "storage.abs", "written since");
  EXPECT_EQ(again->UnpackDatabase(), DatabaseOrigin::Loose);
}

// An entry whose bytes fail the archive's checksum is reported when it is unpacked, and the project
// still saves, with what could be unpacked.
TEST_F(ProjectFile, DamagedDatabaseEntryIsKeptAsItIs) {
  const fs::path project = SaveWithDatabase(*quiz, projects, "Damaged", "results-results-results");
  std::string bytes = ReadFileBytes(project);
  const std::size_t at = bytes.find("results-results-results");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'R';
  WriteFileAtomic(project, bytes);

  auto back = Open("Damaged");
  host.calls.clear();
  EXPECT_EQ(back->UnpackDatabase(), DatabaseOrigin::Damaged);
  EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                          [](const std::string& call) { return call.find("storage.abs") != std::string::npos; }),
            1);
  back->SetModified(true);
  back->SaveProject();
  EXPECT_EQ(DatabaseEntry(project).bytes, "Results-results-results");
}

TEST_F(ProjectFile, FailedSaveKeepsTheOldProject) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  Name(*quiz, "Kept");
  quiz->SetModified(true);
  quiz->SaveProject();
  const std::string good = ReadFileBytes(projects / "Kept.pzv");

  struct Case {
    const char* what;
    fs::path blocker;  // a non-empty folder where a file must go
  };
  const std::vector<Case> cases = {
      {"quiz.xml cannot be written", quiz->QuizFolder / "quiz.xml"},
      {"archive cannot be built", projects / (".Kept.pzv." + std::to_string(::getpid()) + ".part")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    database.calls.clear();
    quiz->Settings.Title = std::string("Changed ") + c.what;
    quiz->SetModified(true);
    fs::remove(c.blocker);
    fs::create_directories(c.blocker / "inside");
    host.calls.clear();
    EXPECT_THROW(quiz->SaveProject(), Error);
    fs::remove_all(c.blocker);
    EXPECT_EQ(host.Count("ShowSavingLabel"), 1);
    EXPECT_EQ(host.Count("HideSavingLabel"), 1);  // the label goes away on failure too
    EXPECT_TRUE(quiz->Modified);
    EXPECT_FALSE(database.suspended);
    EXPECT_EQ(ReadFileBytes(projects / "Kept.pzv"), good);
    EXPECT_FALSE(fs::exists(projects / "Kept.~pzv"));
  }
  EXPECT_NE(Open("Kept")->Settings.Title, quiz->Settings.Title);
}

// The project file exists under its name at every moment of a save (a kill at any point leaves a
// project to open), its permissions stay, and hidden parts of an interrupted save are cleared.
TEST_F(ProjectFile, SaveReplacesTheFileInOneStepAndKeepsItsMode) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  Name(*quiz, "Private");
  quiz->SetModified(true);
  quiz->SaveProject();
  const fs::path target = projects / "Private.pzv";
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const fs::path leftover = projects / ".Private.pzv.999999.part";
  zv_test::WriteFile(leftover, "half an archive");

  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, projects.c_str(), IN_MOVED_FROM | IN_DELETE), 0);
  quiz->Settings.Title = "Second";
  quiz->SetModified(true);
  quiz->SaveProject();
  std::vector<std::string> gone;
  alignas(inotify_event) char events[8192];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (char* p = events; p < events + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len > 0) gone.push_back(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(std::count(gone.begin(), gone.end(), "Private.pzv"), 0) << ::testing::PrintToString(gone);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(projects / "Private.~pzv"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Open("Private")->Settings.Title, "Second");

  // A new project file gets the user's default permissions.
  const mode_t old_mask = ::umask(027);
  Name(*quiz, "Fresh");
  quiz->SetModified(true);
  quiz->SaveProject();
  ::umask(old_mask);
  EXPECT_EQ(fs::status(projects / "Fresh.pzv").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link the project was opened through is saved through to the file it leads to; a link under a
// name the quiz was never opened from (a Save As onto it) is replaced, and what it led to stays.
TEST_F(ProjectFile, OnlyTheLinkTheProjectWasOpenedThroughIsSavedThrough) {
  const fs::path real_folder = projects / "real";
  fs::create_directories(real_folder);
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  quiz->Folder = real_folder.string() + "/";
  quiz->FileTitle = "Real";
  quiz->SetModified(true);
  quiz->SaveProject();
  fs::create_symlink(real_folder / "Real.pzv", projects / "Linked.pzv");
  const std::unique_ptr<TQuiz> linked = Open("Linked");
  linked->Settings.Title = "Through the link";
  linked->SetModified(true);
  linked->SaveProject();
  EXPECT_TRUE(fs::is_symlink(projects / "Linked.pzv"));
  EXPECT_EQ(Open("Linked")->Settings.Title, "Through the link");
  EXPECT_EQ(std::distance(fs::directory_iterator(real_folder), fs::directory_iterator()), 1);

  const std::string real = ReadFileBytes(real_folder / "Real.pzv");
  fs::create_symlink(real_folder / "Real.pzv", projects / "Chosen.pzv");
  quiz->Settings.Title = "Chosen";
  Name(*quiz, "Chosen");
  quiz->SetModified(true);
  quiz->SaveProject();
  EXPECT_FALSE(fs::is_symlink(projects / "Chosen.pzv"));
  EXPECT_EQ(Open("Chosen")->Settings.Title, "Chosen");
  EXPECT_EQ(ReadFileBytes(real_folder / "Real.pzv"), real);
}

TEST_F(ProjectFile, MissingMediaIsSavedOnlyWhenTheAuthorAgrees) {
  zv_test::BuildSampleQuiz(*quiz, {.media_files = false});
  quiz->Design.Player.PatternFile = "Custom";
  fs::remove(quiz->QuizFolder / "pattern.jpg");
  Name(*quiz, "Gaps");
  quiz->SetModified(true);
  host.answer_yes = false;
  host.calls.clear();
  EXPECT_THROW(quiz->SaveProject(), Error);
  EXPECT_FALSE(fs::exists(projects / "Gaps.pzv"));
  EXPECT_TRUE(quiz->Modified);
  ASSERT_EQ(host.calls.size(), 3u);  // label shown, the question, label hidden
  EXPECT_NE(host.calls[1].find("pattern.jpg"), std::string::npos) << host.calls[1];

  host.answer_yes = true;
  quiz->SaveProject();
  EXPECT_TRUE(fs::exists(projects / "Gaps.pzv"));
  EXPECT_FALSE(quiz->Modified);
}

TEST_F(ProjectFile, ArchiveEntriesOutsideTheWorkingFolderAreRefused) {
  const std::string xml =
      "<quiz><general version=\"2000\"><quizrevision>0</quizrevision></general>"
      "<categories></categories></quiz>";
  const std::vector<std::pair<const char*, Entry>> cases = {
      {"parent folder", {"../escaped.txt", "x"}},
      {"deeper parent", {"sub/../../escaped.txt", "x"}},
      {"absolute path", {"/tmp/escaped.txt", "x"}},
      {"link", {"escaped.txt", "/etc/passwd", true}},
  };
  for (const auto& [what, bad] : cases) {
    SCOPED_TRACE(what);
    MakeZip(projects / "Evil.pzv", {{"quiz.xml", xml}, bad});
    auto q = std::make_unique<TQuiz>(&host);
    Name(*q, "Evil");
    try {
      q->OpenProject();
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), Msg::QuizFileDamaged);
    }
    EXPECT_FALSE(fs::exists(q->QuizFolder.parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::is_symlink(q->QuizFolder / "escaped.txt"));
    EXPECT_FALSE(fs::exists(q->QuizFolder / "quiz.xml"));  // refused before anything is unpacked
  }
}

TEST_F(ProjectFile, DamagedArchivesAreRefused) {
  zv_test::WriteFile(projects / "Garbage.pzv", "PK\x03\x04 this is not a zip archive");
  EXPECT_THROW(Open("Garbage"), Error);
  EXPECT_THROW(Open("Missing"), Error);

  MakeZip(projects / "NoXml.pzv", {{"quiz.mp3", "sound"}});
  auto q = std::make_unique<TQuiz>(&host);
  Name(*q, "NoXml");
  EXPECT_THROW(q->OpenProject(), Error);
  EXPECT_TRUE(fs::exists(q->QuizFolder / "quiz.mp3"));
}

// Archives that would inflate past the open limits, declared in their headers or only found while
// unpacking: refused as damaged, with nothing of them left in the working folder.
TEST_F(ProjectFile, OversizedArchivesAreRefusedAndLeaveNothing) {
  const TQuiz::ArchiveLimits saved = TQuiz::OpenLimits;
  TQuiz::OpenLimits = {.EntryBytes = 4000, .TotalBytes = 10000, .QuizXmlBytes = 2000};
  const std::string xml =
      "<quiz><general version=\"2000\"><quizrevision>0</quizrevision></general><categories></categories></quiz>";
  const std::string bulk(3000, 'z');
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::size_t lie_at = std::string::npos;  // declared size patched down to 10 for the entry with this content
  };
  std::vector<Case> cases;
  cases.push_back({"one entry too large", {{"quiz.xml", xml}, {"1.mp3", std::string(5000, 'a')}}});
  cases.push_back({"all entries together too large",
                   {{"quiz.xml", xml}, {"sub/1.mp3", bulk}, {"2.mp3", bulk}, {"3.mp3", bulk}, {"4.mp3", bulk}}});
  cases.push_back({"quiz.xml too large", {{"quiz.xml", xml + std::string(2500, ' ')}}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeZip(projects / "Big.pzv", c.entries);
    auto q = std::make_unique<TQuiz>(&host);
    Name(*q, "Big");
    try {
      q->OpenProject();
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), Msg::QuizFileDamaged);
    }
    EXPECT_TRUE(fs::is_empty(q->QuizFolder));
  }

  // Declared small, inflating large: only counting while unpacking can catch it.
  MakeZip(projects / "Liar.pzv",
          {{"quiz.xml", xml}, {"sub/1.mp3", std::string(3500, 'b')}, {"2.mp3", std::string(9000, 'c')}});
  std::string bytes = ReadFileBytes(projects / "Liar.pzv");
  // Every header of "2.mp3" (local and central) declares 9000 bytes (0x2328): declare 100 instead.
  const std::string declared("\x28\x23\x00\x00", 4), small("\x64\x00\x00\x00", 4);
  int patched = 0;
  for (std::size_t at = bytes.find("2.mp3"); at != std::string::npos; at = bytes.find("2.mp3", at + 1)) {
    const std::size_t header = bytes.rfind("PK", at);
    const std::size_t size_at = bytes.find(declared, header);
    if (size_at != std::string::npos && size_at < at) {
      bytes.replace(size_at, 4, small);
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2);
  WriteFileAtomic(projects / "Liar.pzv", bytes);
  auto q = std::make_unique<TQuiz>(&host);
  Name(*q, "Liar");
  EXPECT_THROW(q->OpenProject(), Error);
  EXPECT_TRUE(fs::is_empty(q->QuizFolder));
  TQuiz::OpenLimits = saved;
}

// A link planted in the working folder, where the archive has a folder of that name, is never
// written through: not while unpacking, nor while clearing up after an archive found too large.
TEST_F(ProjectFile, LinksPlantedInTheWorkingFolderAreNeverFollowed) {
  const TQuiz::ArchiveLimits saved = TQuiz::OpenLimits;
  const std::string xml =
      "<quiz><general version=\"2000\"><quizrevision>0</quizrevision><title>T</title></general>"
      "<categories></categories></quiz>";
  const fs::path outside = projects.parent_path() / "outside";
  for (const bool too_large : {false, true}) {
    SCOPED_TRACE(too_large ? "too large" : "fits");
    TQuiz::OpenLimits = saved;
    if (too_large) TQuiz::OpenLimits = {.EntryBytes = 4000, .TotalBytes = 10000, .QuizXmlBytes = 2000};
    fs::create_directories(outside);
    WriteFileAtomic(outside / "clip.mp3", "the author's own");
    MakeZip(projects / "Linked.pzv", {{"media/clip.mp3", "from the archive"},
                                      {"quiz.xml", xml},
                                      {"big.mp3", std::string(too_large ? 5000 : 10, 'a')}});
    auto q = std::make_unique<TQuiz>(&host);
    Name(*q, "Linked");
    fs::create_directory_symlink(outside, q->QuizFolder / "media");
    host.calls.clear();
    if (too_large) {
      EXPECT_THROW(q->OpenProject(), Error);
    } else {
      q->OpenProject();
      EXPECT_EQ(q->Settings.Title, "T");
      // The entry that could not go in is reported, with the system's reason after its name.
      ASSERT_EQ(host.calls.size(), 1u);
      EXPECT_EQ(host.calls[0].rfind("ShowMessage Zip error raised, with message : media/clip.mp3: ", 0), 0u)
          << host.calls[0];
    }
    EXPECT_EQ(ReadFileBytes(outside / "clip.mp3"), "the author's own");
  }
  TQuiz::OpenLimits = saved;
}

// An honest archive that does not fit on the disk is refused before anything is unpacked, saying why.
TEST_F(ProjectFile, ArchiveLargerThanTheFreeSpaceIsRefusedUpFront) {
  MakeZip(projects / "Roomy.pzv",
          {{"quiz.xml",
            "<quiz><general version=\"2000\"><quizrevision>0</quizrevision></general><categories></categories></quiz>"},
           {"1.mp3", std::string(3000, 'a')}});
  auto q = std::make_unique<TQuiz>(&host);
  Name(*q, "Roomy");
  const TQuiz::ArchiveLimits saved = TQuiz::OpenLimits;
  // The disk as good as full: less free space than must stay free.
  TQuiz::OpenLimits.ReserveBytes = fs::space(q->QuizFolder).available + (std::uint64_t{1} << 30);
  try {
    q->OpenProject();
    ADD_FAILURE() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), Msg::ProjectNoSpace);
    EXPECT_EQ(std::string(e.what()).rfind(
                  "There is not enough free disk space to open this project: it unpacks to 1 MB in ", 0),
              0u)
        << e.what();
  }
  TQuiz::OpenLimits = saved;
  EXPECT_TRUE(fs::is_empty(q->QuizFolder));
}

TEST_F(ProjectFile, SubFoldersUnpackAndBrokenEntriesAreReported) {
  const std::string xml =
      "<quiz><general version=\"2000\"><quizrevision>0</quizrevision><title>T</title></general>"
      "<categories><category name=\"C\"></category></categories></quiz>";
  MakeZip(projects / "Parts.pzv",
          {{"quiz.xml", xml}, {"media/deep/clip.mp3", "clip"}, {"broken.bin", std::string(64, 'A'), false, true}});
  // Change a stored byte so that entry no longer matches its checksum.
  std::string bytes = ReadFileBytes(projects / "Parts.pzv");
  const std::size_t at = bytes.find(std::string(64, 'A'));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 10] = 'B';
  WriteFileAtomic(projects / "Parts.pzv", bytes);

  auto q = Open("Parts");
  EXPECT_EQ(q->Settings.Title, "T");
  EXPECT_EQ(ReadFileBytes(q->QuizFolder / "media/deep/clip.mp3"), "clip");
  ASSERT_EQ(host.Count("ShowMessage Zip error raised, with message : broken.bin: CRC error"), 1)
      << ::testing::PrintToString(host.calls);
}

// What libzip itself reads of an entry, in the 64 KB pieces unpacking uses: the bytes before its first
// error, and the error in its words (empty when there was none).
std::pair<std::string, std::string> LibzipReads(const fs::path& archive, const std::string& name) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!zip) return {"", "no archive"};
  std::pair<std::string, std::string> read;
  zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
  if (!file) {
    read.second = zip_strerror(zip);
  } else {
    std::vector<char> piece(1 << 16);
    for (zip_int64_t n; (n = zip_fread(file, piece.data(), piece.size())) != 0;) {
      if (n < 0) {
        read.second = zip_file_strerror(file);
        break;
      }
      read.first.append(piece.data(), static_cast<std::size_t>(n));
    }
    zip_fclose(file);
  }
  zip_discard(zip);
  return read;
}

// Entries are inflated and checked apart from libzip; a damaged one still unpacks to what libzip reads of
// it, with libzip's words for what is wrong: deflated data with a byte changed (it inflates, to other
// bytes) or a run of bytes overwritten (it stops inflating), early, midway and late, and stored data.
TEST_F(ProjectFile, DamagedEntriesUnpackAsLibzipReadsThem) {
  const std::string xml =
      "<quiz><general version=\"2000\"><quizrevision>0</quizrevision><title>T</title></general>"
      "<categories><category name=\"C\"></category></categories></quiz>";
  // Several 64 KB pieces that deflate well but not to nothing.
  std::string content;
  for (std::uint32_t i = 0, x = 1; content.size() < 400000; ++i) {
    x = x * 1103515245u + 12345u;
    content += "line " + std::to_string(i) + " " + std::to_string((x >> 16) % 1000) + "\n";
  }
  struct Case {
    bool stored;
    double where;        // of the entry's data; below 0, nothing is changed
    std::size_t length;  // bytes overwritten there
  };
  const Case cases[] = {{false, -1, 0},    {false, 0.05, 1}, {false, 0.5, 1}, {false, 0.97, 1},
                        {false, 0.05, 64}, {false, 0.5, 64}, {true, 0.5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.stored ? "stored, " : "deflated, ") << c.where << ", " << c.length);
    const fs::path archive = projects / "Damaged.pzv";
    MakeZip(archive, {{"quiz.xml", xml}, {"media/data.txt", content, false, c.stored}});
    if (c.where >= 0) {
      std::string bytes = ReadFileBytes(archive);
      // The entry's local header: its name, then its extra field, then its data.
      const std::size_t name_at = bytes.find("media/data.txt");
      ASSERT_NE(name_at, std::string::npos);
      const std::size_t extra = static_cast<unsigned char>(bytes[name_at - 2]) |
                                static_cast<std::size_t>(static_cast<unsigned char>(bytes[name_at - 1])) << 8;
      const std::size_t data_at = name_at + std::string("media/data.txt").size() + extra;
      const std::size_t data_end = bytes.find("PK\x01\x02", data_at);
      ASSERT_NE(data_end, std::string::npos);
      const auto at = data_at + static_cast<std::size_t>(c.where * static_cast<double>(data_end - data_at));
      for (std::size_t i = at; i < at + c.length; ++i)
        bytes[i] = static_cast<char>(c.length == 1 ? bytes[i] ^ 0x55 : 0xFF);
      WriteFileAtomic(archive, bytes);
    }
    const auto [expected, error] = LibzipReads(archive, "media/data.txt");
    if (c.where < 0) ASSERT_EQ(expected, content);
    host.calls.clear();
    auto q = Open("Damaged");
    EXPECT_EQ(ReadFileBytes(q->QuizFolder / "media/data.txt"), expected);
    const std::string said = "ShowMessage Zip error raised, with message : media/data.txt: " + error;
    EXPECT_EQ(host.Count(said), error.empty() ? 0 : 1) << said << "\n" << ::testing::PrintToString(host.calls);
  }
}

}  // namespace
}  // namespace zv
