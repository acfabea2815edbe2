// The export driver: file sets per format, delivery into a folder or a zip, re-export into a folder
// that also holds the author's own files, and the failures that stop an export with a message.

#include "publish/export_quiz.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "depot/php_server.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/error.h"
#include "platform/text_codec.h"
#include "publish/ftp_upload.h"
#include "publish_fixture.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "swf_listing.h"
#include "tests/build_paths.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

// Records every call in order and answers from its fields.
class ScriptedHost : public ExportHost {
 public:
  bool syntax_ok = true;
  // The answer to the results server question; empty: the author cancels.
  std::string server_answer;
  bool upload_ok = true;
  bool word_ok = true;
  bool confirm = true;  // the answer to a question
  std::vector<std::string> log;
  std::vector<std::string> uploaded;

  bool CheckSyntax() override {
    log.push_back("syntax");
    return syntax_ok;
  }
  void ShowError(const std::string& text, const std::string& detail) override {
    log.push_back("error:" + text + "|" + detail);
  }
  bool Confirm(const std::string& text) override {
    log.push_back("confirm:" + text);
    return confirm;
  }
  void ShowNotice(const std::string& text) override { log.push_back("notice:" + text); }
  void BeginWait(const std::string& text) override { log.push_back("wait:" + text); }
  void EndWait() override { log.push_back("endwait"); }
  void OpenExportOptions() override { log.push_back("options"); }
  bool AskResultsServer(std::string& url) override {
    log.push_back("ask:" + url);
    if (server_answer.empty()) return false;
    url = server_answer;
    return true;
  }
  bool Upload(TQuiz&, const TExportData& files) override {
    log.push_back("upload");
    for (const auto& f : files.Root) uploaded.push_back(DeliveredName(f));
    for (const auto& f : files.Content) uploaded.push_back("content/" + DeliveredName(f));
    return upload_ok;
  }
  void ExportToWord(TQuiz&, const fs::path& file) override {
    log.push_back("word");
    if (!word_ok) throw Error(Msg::DocumentNotWritten);
    PublishTest::Write(file, "{\\rtf1 }");
  }
  void OpenOutput(const std::string& path) override { log.push_back("open:" + path); }
  void RevealOutput(const std::string& path) override { log.push_back("reveal:" + path); }
  void ExportFinished(const Written& w) override { finished.push_back(w); }
  std::vector<Written> finished;
  void StoreQuizRevision() override { log.push_back("store"); }
  void SaveRevisionFiles(const fs::path& folder) override {
    log.push_back("revisions");
    PublishTest::Write(folder / "revision1.xml", "<quiz/>");
    PublishTest::Write(folder / "revision2.xml", "<quiz/>");
  }
  bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).generic_string());
  }
  return names;
}

std::set<std::string> ZipEntries(const fs::path& file) {
  std::set<std::string> names;
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(z, nullptr);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.insert(zip_get_name(z, i, 0));
  zip_close(z);
  return names;
}

std::string ZipEntry(const fs::path& file, const std::string& name) {
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &error);
  std::string out;
  if (zip_file_t* f = zip_fopen(z, name.c_str(), 0)) {
    char buffer[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

class ExportQuizTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    SetSwfMessageSink([](const std::string&, const std::string&) {});
    UseMinimalPlayer();
    quiz_->Settings.ReportingEnabled = false;
    quiz_->Settings.ViewOutput = false;
    quiz_->Settings.OpenFolder = false;
    out_ = scratch_ / "out";
    fs::create_directories(out_);
    quiz_->Settings.OutputFolder = out_.string() + "/";
  }
  void TearDown() override {
    SetSwfMessageSink(nullptr);
    PublishTest::TearDown();
  }
  TQuestion* AddQuestionWithPicture() {
    TCategory* c = quiz_->Categories.empty() ? quiz_->AddCategory() : quiz_->Categories.front().get();
    TQuestion* q = c->AddQuestion();
    Write(q->GetMediaFileName(), "jpeg bytes");
    return q;
  }
  fs::path out_;
  ScriptedHost host_;
};

TEST_F(ExportQuizTest, FlashExportDeliversPageAndContentFolder) {
  TQuestion* q = AddQuestionWithPicture();
  quiz_->Settings.ViewOutput = true;
  quiz_->Settings.OpenFolder = true;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const std::string media = q->GetMediaFileName().filename().string();
  EXPECT_EQ(FilesBelow(out_), (std::set<std::string>{"Quiz.html", "Quiz/Quiz.swf", "Quiz/data.swf", "Quiz/ieupdate.js",
                                                     "Quiz/" + media, std::string("Quiz/") + kExportListFile}));
  EXPECT_EQ(host_.log, (std::vector<std::string>{"syntax", "store", "wait:Exporting...", "endwait",
                                                 "open:" + (out_ / "Quiz.html").string(),
                                                 "reveal:" + (out_ / "Quiz.html").string()}));
  // The author is told what was written where: the page and its content folder.
  ASSERT_EQ(host_.finished.size(), 1u);
  EXPECT_EQ(host_.finished[0].folder, (out_ / "").string());
  EXPECT_EQ(host_.finished[0].names, (std::vector<std::string>{"Quiz.html", "Quiz/"}));
  EXPECT_EQ(host_.finished[0].select, (out_ / "Quiz.html").string());
  EXPECT_TRUE(ExportData().Root.empty() && ExportData().Content.empty());
  // Nothing of the build lands beside the author's media in the working folder.
  EXPECT_FALSE(fs::exists(quiz_->QuizFolder / "Quiz.swf"));
}

TEST_F(ExportQuizTest, ReExportRemovesOnlyWhatTheLastExportDelivered) {
  TQuestion* q = AddQuestionWithPicture();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const std::string media = q->GetMediaFileName().filename().string();
  Write(out_ / "Quiz" / "mine.jpg", "the author's");
  Write(out_ / "Quiz" / "notes.xml", "the author's");
  Write(out_ / "Quiz" / "deep" / "song.mp3", "the author's");
  q->DeleteMedia();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const auto files = FilesBelow(out_ / "Quiz");
  EXPECT_EQ(files.count(media), 0u) << "media removed from the quiz stays in the output";
  for (const char* kept : {"mine.jpg", "notes.xml", "deep/song.mp3", "Quiz.swf", "data.swf"}) {
    EXPECT_EQ(files.count(kept), 1u) << kept;
  }
}

TEST_F(ExportQuizTest, ZippedScormPackageHoldsEveryFileItsManifestNames) {
  AddQuestionWithPicture();
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorm;
  quiz_->Settings.ScoVersion = zv::TScoVersion::Scorm12;
  quiz_->Settings.ZipFlash = true;
  quiz_->Settings.OpenFolder = true;
  quiz_->Settings.ViewOutput = true;
  Write(Build() / "zip" / "stale.txt", "left by a failed run");
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  EXPECT_EQ(FilesBelow(out_), (std::set<std::string>{"Quiz_scorm12.zip"}));
  EXPECT_FALSE(fs::exists(Build() / "zip"));
  EXPECT_TRUE(host_.Logged("reveal:" + (out_ / "Quiz_scorm12.zip").string()));
  ASSERT_EQ(host_.finished.size(), 1u);
  EXPECT_EQ(host_.finished[0].names, (std::vector<std::string>{"Quiz_scorm12.zip"}));
  EXPECT_EQ(std::count_if(host_.log.begin(), host_.log.end(), [](auto& s) { return s.rfind("open:", 0) == 0; }), 0);
  const auto zip = out_ / "Quiz_scorm12.zip";
  const auto entries = ZipEntries(zip);
  for (const char* e :
       {"Quiz.html", "imsmanifest.xml", "APIWrapper.js", "Quiz/Quiz.swf", "Quiz/data.swf", "Quiz/ieupdate.js"}) {
    EXPECT_EQ(entries.count(e), 1u) << e;
  }
  EXPECT_EQ(entries.count(std::string("Quiz/") + kExportListFile), 0u);
  pugi::xml_document manifest;
  const std::string text = ZipEntry(zip, "imsmanifest.xml");
  ASSERT_TRUE(manifest.load_string(text.c_str()));
  int files = 0;
  for (pugi::xml_node f : manifest.document_element().child("resources").child("resource").children("file")) {
    EXPECT_EQ(entries.count(f.attribute("href").value()), 1u) << f.attribute("href").value();
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(entries.size()) - 1);  // all but the manifest itself
}

TEST_F(ExportQuizTest, ZipSuffixFollowsTheReporting) {
  struct Case {
    bool enabled;
    int method, sco;
    const char* suffix;
  };
  for (const Case& c : {Case{false, 1, 0, ".zip"}, Case{true, 0, 0, "_aicc.zip"}, Case{true, 1, 0, "_scorm12.zip"},
                        Case{true, 1, 1, "_scorm2004.zip"}, Case{true, 2, 0, ".zip"}, Case{true, 3, 1, ".zip"},
                        Case{true, 4, 0, ".zip"}}) {
    quiz_->Settings.ReportingEnabled = c.enabled;
    quiz_->Settings.ReportingMethod = static_cast<TReportingMethod>(c.method);
    quiz_->Settings.ScoVersion = static_cast<zv::TScoVersion>(c.sco);
    EXPECT_EQ(ZipSuffix(*quiz_), c.suffix) << c.enabled << c.method << c.sco;
  }
}

// The author learns at export that the system must share the course's origin or allow its requests; a
// SCORM export has no such need and says nothing.
TEST_F(ExportQuizTest, AiccExportDeliversTheCourseFilesAtTheTopOfItsPackageFolder) {
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::Aicc;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const auto files = FilesBelow(out_ / "Quiz_aicc");
  for (const char* f : {"Quiz.des", "Quiz.cst", "Quiz.crs", "Quiz.au", "Quiz_comm.html", "Quiz_main.html",
                        "Quiz_results.html", "Quiz.html", "Quiz/Quiz.swf"}) {
    EXPECT_EQ(files.count(f), 1u) << f;
  }
  EXPECT_EQ(std::count_if(host_.log.begin(), host_.log.end(),
                          [](const std::string& e) {
                            return e.starts_with("notice:") && e.find("cross-origin") != std::string::npos;
                          }),
            1);

  host_ = ScriptedHost();
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorm;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  for (const std::string& e : host_.log) EXPECT_FALSE(e.starts_with("notice:")) << e;
}

// Without zip, each quiz's course package goes into a folder of its own; a package of another quiz
// is never replaced, and replacing the quiz's own package is asked first.
TEST_F(ExportQuizTest, CoursePackagesWithoutZipNeverOverwriteEachOther) {
  struct Kind {
    TReportingMethod method;
    zv::TScoVersion sco;
    const char* folder;  // for the quiz "Quiz"
    const char* course_file;
  };
  for (const Kind& kind :
       {Kind{TReportingMethod::Scorm, zv::TScoVersion::Scorm2004, "Quiz_scorm2004", "imsmanifest.xml"},
        Kind{TReportingMethod::Scorm, zv::TScoVersion::Scorm12, "Quiz_scorm12", "imsmanifest.xml"},
        Kind{TReportingMethod::Aicc, zv::TScoVersion::Scorm12, "Quiz_aicc", "Quiz.crs"}}) {
    SCOPED_TRACE(kind.folder);
    fs::remove_all(out_);
    fs::create_directories(out_);
    quiz_->FileTitle = "Quiz";
    quiz_->Settings.QuizId = "quiz-one";
    quiz_->Settings.ReportingEnabled = true;
    quiz_->Settings.ReportingMethod = kind.method;
    quiz_->Settings.ScoVersion = kind.sco;
    quiz_->Settings.ViewOutput = true;
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
    const fs::path package = out_ / kind.folder;
    for (const auto& f : FilesBelow(out_)) EXPECT_EQ(f.rfind(std::string(kind.folder) + "/", 0), 0u) << f;
    EXPECT_TRUE(fs::exists(package / kind.course_file));
    EXPECT_TRUE(fs::exists(package / "Quiz" / "Quiz.swf"));
    EXPECT_TRUE(host_.Logged("open:" + (package / "Quiz.html").string()));
    const std::string first = Read(package / kind.course_file);

    // Another quiz of the same name: refused before anything is built, and nothing replaced.
    quiz_->Settings.QuizId = "quiz-two";
    host_ = ScriptedHost();
    EXPECT_FALSE(ExportQuiz(*quiz_, host_));
    EXPECT_EQ(host_.log, (std::vector<std::string>{
                             "syntax", "error:Cannot export quiz|The folder \"" + package.string() +
                                           "\" holds the course package of another quiz. Nothing was replaced: export "
                                           "this quiz to another location, or rename it."}));
    EXPECT_EQ(Read(package / kind.course_file), first);

    // Another quiz of another name lands beside it.
    quiz_->FileTitle = "Other";
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
    EXPECT_EQ(Read(package / kind.course_file), first);
    EXPECT_EQ(FilesBelow(out_).count(std::string(kind.folder).replace(0, 4, "Other") + "/Other.html"), 1u);

    // The quiz's own package: asked first; No keeps it and says nothing more.
    quiz_->FileTitle = "Quiz";
    quiz_->Settings.QuizId = "quiz-one";
    Write(package / "Quiz" / "ieupdate.js", "as the earlier export left it");
    host_ = ScriptedHost();
    host_.confirm = false;
    EXPECT_FALSE(ExportQuiz(*quiz_, host_));
    const std::string question = "confirm:The folder \"" + package.string() +
                                 "\" holds this quiz's course package from an earlier export. Replace it?";
    EXPECT_EQ(host_.log, (std::vector<std::string>{"syntax", question}));
    EXPECT_EQ(Read(package / "Quiz" / "ieupdate.js"), "as the earlier export left it");
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
    EXPECT_TRUE(host_.Logged(question));
    EXPECT_NE(Read(package / "Quiz" / "ieupdate.js"), "as the earlier export left it");
  }

  // A folder of that name holding files of unknown origin is not taken over either.
  fs::remove_all(out_);
  Write(out_ / "Quiz_aicc" / "notes.txt", "the author's");
  host_ = ScriptedHost();
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log.back(), "error:Cannot export quiz|The folder \"" + (out_ / "Quiz_aicc").string() +
                                  "\" holds files that are not this quiz's course package. Nothing was replaced: "
                                  "export to another location, or empty that folder.");
  EXPECT_EQ(FilesBelow(out_), (std::set<std::string>{"Quiz_aicc/notes.txt"}));
}

TEST_F(ExportQuizTest, FailuresStopTheExportWithAMessage) {
  host_.syntax_ok = false;
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log,
            (std::vector<std::string>{"syntax",
                                      "error:Cannot export quiz|There are syntax errors, please see 'Syntax Check' "
                                      "window for errors."}));
  EXPECT_FALSE(fs::exists(MainMovieFile(*quiz_)));

  // A missing output folder is found before anything is built.
  host_ = ScriptedHost();
  quiz_->Settings.OutputFolder = (scratch_ / "nowhere").string();
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log,
            (std::vector<std::string>{
                "syntax", "error:Cannot export quiz|Location does not exist : \r" + (scratch_ / "nowhere").string(),
                "options"}));
  EXPECT_FALSE(fs::exists(MainMovieFile(*quiz_)));

  host_ = ScriptedHost();
  quiz_->Settings.OutputFolder = out_.string();
  fs::remove(depot_ / "Html" / "ieupdate.js");
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  // The page script missing from the data tree: the message names it and the system's reason.
  const std::string& error = host_.log.back();
  EXPECT_EQ(error.rfind("error:Cannot export quiz|Files cannot be copied. ", 0), 0u) << error;
  EXPECT_NE(error.find("ieupdate.js"), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
  EXPECT_TRUE(ExportData().Root.empty() && ExportData().Content.empty());
}

// A delivery that fails after the build is shown once, as the one message that ends the export: the author is
// told neither that it finished nor anything twice, and a zip's staging folder goes with it.
TEST_F(ExportQuizTest, FailedDeliveryIsReportedOnce) {
  struct Case {
    const char* what;
    bool zip;
    std::string reason;
  };
  for (const Case& c : {Case{"content folder blocked by a file", false, "Cannot create quiz content folder"},
                        Case{"a course file missing from the data tree, zipped", true, "Files cannot be copied."}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    host_ = ScriptedHost();
    quiz_->Settings.ZipFlash = c.zip;
    if (c.zip) {
      quiz_->Settings.ReportingEnabled = true;
      quiz_->Settings.ReportingMethod = TReportingMethod::Scorm;
      quiz_->Settings.ScoVersion = zv::TScoVersion::Scorm12;
      fs::remove(depot_ / "Html" / "APIWrapper.js");
    } else {
      Write(out_ / "Quiz", "the author's");
    }
    EXPECT_FALSE(ExportQuiz(*quiz_, host_));
    EXPECT_EQ(host_.log, (std::vector<std::string>{"syntax", "store", "wait:Exporting...", "endwait",
                                                   "error:Cannot export quiz|" + c.reason}));
    EXPECT_TRUE(host_.finished.empty());
    EXPECT_TRUE(ExportData().Root.empty() && ExportData().Content.empty());
    if (c.zip) {
      EXPECT_FALSE(fs::exists(Build() / "zip"));
      EXPECT_TRUE(FilesBelow(out_).empty());
    }
  }
}

TEST_F(ExportQuizTest, QuizNamedLikeItsDataMovieIsBuiltButNotDeliveredBroken) {
  quiz_->FileTitle = "data";
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log.back(),
            "error:Cannot export quiz|Two files of the export would be delivered under the same name \"data.swf\". "
            "Rename the quiz or change the script address.");
  // Both movies were built, neither replaced the other.
  EXPECT_EQ(ParseSwf(Read(DataMovieFile(*quiz_))).version, 6);
  EXPECT_EQ(ParseSwf(Read(MainMovieFile(*quiz_))).version, 8);
  EXPECT_TRUE(FilesBelow(out_).empty());
}

// The emulator draws each style of device text from one face, so the letters the DejaVu faces beside it lack
// would stay blank. A quiz whose texts use such letters gets a font movie in their place: DejaVu Sans in the
// four styles, each with codes 32 to 255 and the quiz's letters beyond them. A quiz whose letters the faces have
// keeps them; a quiz without device text gets no fonts.
TEST_F(ExportQuizTest, DeviceFontsCoverTheLettersOfTheQuizsTexts) {
  const char* const faces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                               "DejaVuSans-BoldOblique.ttf"};
  for (const char* face : faces) {
    const fs::path system = fs::path("/usr/share/fonts/truetype/dejavu") / face;
    ASSERT_TRUE(fs::exists(system)) << "Install Debian's fonts-dejavu-core (scripts/install-deps.sh).";
    Write(depot_ / "Flash" / "ruffle" / face, Read(system));
  }
  Write(depot_ / "Flash" / "ruffle" / "LICENSE_DEJAVU", "licence");
  // The program's own page script, with its list of the faces.
  Write(depot_ / "Html" / "ieupdate.js", Read(std::string(ZV_FIXTURES) + "../../depot/Html/ieupdate.js"));
  const std::string the_faces =
      "\"DejaVuSans.ttf\", \"DejaVuSans-Bold.ttf\", \"DejaVuSans-Oblique.ttf\", \"DejaVuSans-BoldOblique.ttf\"";
  struct Case {
    const char* what;
    std::string title;
    bool embed;
    std::set<std::string> fonts;  // the font files and licences delivered
    std::string listed;           // the page script's list
  };
  const Case cases[] = {
      // U+0141 U+00F3 U+0064 U+017A, U+03A9 U+0436
      {"Polish, Greek, Cyrillic",
       "\xC5\x81\xC3\xB3\x64\xC5\xBA \xCE\xA9\xD0\xB6",
       false,
       {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf",
        "LICENSE_DEJAVU"},
       the_faces},
      // ... and U+65E5 U+672C
      {"Polish and Japanese",
       "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x97\xA5\xE6\x9C\xAC",
       false,
       {"devicefonts.swf", "LICENSE_DEJAVU"},
       "\"devicefonts.swf\""},
      {"Japanese, embedded font", "\xE6\x97\xA5\xE6\x9C\xAC", true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    quiz_->Settings.Title = c.title;
    quiz_->Design.EmbedFont = c.embed;
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
    std::set<std::string> fonts;
    for (const std::string& f : FilesBelow(out_ / "Quiz")) {
      if (f.ends_with(".ttf") || f.starts_with("LICENSE") || f == "devicefonts.swf") fonts.insert(f);
    }
    EXPECT_EQ(fonts, c.fonts);
    const std::string script = Read(out_ / "Quiz" / "ieupdate.js");
    EXPECT_NE(script.find("var zvDeviceFonts = [" + c.listed + "];"), std::string::npos) << script;
  }

  // The last movie: each style once, named as the page's default font.
  fs::remove_all(out_);
  fs::create_directories(out_);
  quiz_->Settings.Title = cases[1].title;
  quiz_->Design.EmbedFont = false;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const SwfFile movie = ParseSwf(Read(out_ / "Quiz" / "devicefonts.swf"));
  std::vector<int> styles;
  std::vector<std::uint16_t> expected;
  for (int c = 32; c <= 255; ++c) expected.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
  for (std::uint16_t c : {0x141, 0x17A, 0x65E5, 0x672C}) expected.push_back(c);
  std::sort(expected.begin(), expected.end());
  for (const SwfTag& t : movie.tags) {
    if (t.code != 75) continue;  // DefineFont3
    const int flags = static_cast<unsigned char>(t.body[2]);
    styles.push_back(flags & 3);  // italic 2, bold 1
    EXPECT_EQ(t.body.substr(5, static_cast<unsigned char>(t.body[4])), "DejaVu Sans");
    EXPECT_EQ(FontCodes(t.body), expected);
  }
  std::sort(styles.begin(), styles.end());
  EXPECT_EQ(styles, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ExportQuizTest, DocumentExportReportsAFailedDocument) {
  quiz_->Settings.ExportFormat = zv::TExportFormat::Document;
  quiz_->Settings.ViewOutput = true;
  host_.word_ok = false;
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log.back(), "error:Cannot export quiz|The document cannot be written.");
  EXPECT_TRUE(FilesBelow(out_).empty());

  host_ = ScriptedHost();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(FilesBelow(out_), (std::set<std::string>{"Quiz.doc"}));
  EXPECT_FALSE(host_.Logged("store"));  // no movie, no revision
  EXPECT_TRUE(host_.Logged("open:" + (out_ / "Quiz.doc").string()));
}

TEST_F(ExportQuizTest, StandaloneSetWithoutThePlayerProgram) {
  quiz_->Settings.ExportFormat = zv::TExportFormat::Standalone;
  quiz_->Settings.StandalonePlatform = zv::TStandalonePlatform::Windows;
  quiz_->Settings.AutorunCd = true;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(FilesBelow(out_), (std::set<std::string>{"autorun.inf", "Quiz/Quiz.swf", "Quiz/data.swf",
                                                     "Quiz/standalone.xml", std::string("Quiz/") + kExportListFile}));
  EXPECT_EQ(Read(out_ / "autorun.inf"), "[autorun]\r\nopen=Quiz.exe\r\n");
  EXPECT_EQ(host_.log.back().rfind("notice:", 0), 0u);

  host_ = ScriptedHost();
  quiz_->Settings.StandalonePlatform = zv::TStandalonePlatform::Linux;
  fs::remove(out_ / "autorun.inf");
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_FALSE(fs::exists(out_ / "autorun.inf"));
}

TEST_F(ExportQuizTest, UploadReceivesTheFileSet) {
  quiz_->Settings.ExportOutput = zv::TExportOutput::Ftp;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.uploaded,
            (std::vector<std::string>{"Quiz.html", "content/Quiz.swf", "content/data.swf", "content/ieupdate.js"}));
  EXPECT_TRUE(FilesBelow(out_).empty());
  host_ = ScriptedHost();
  host_.upload_ok = false;
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
}

TEST_F(ExportQuizTest, ServerScriptsAndResultsStoreFollowTheReporting) {
  quiz_->Settings.AskPassword = true;
  quiz_->Settings.PasswordMethod = zv::TPasswordMethod::OnlineCheck;
  quiz_->Settings.PasswordUrl = "http://example.org/check/other.php";
  Write(quiz_->QuizFolder / "login.php", "<?php // edited");
  quiz_->Design.SaveButton = true;
  quiz_->Design.SavePreset = false;
  quiz_->Design.SaveUrl = "";
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::ServerScript;
  quiz_->Settings.ScriptScoreUrl = "http://example.org/score.php";
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  const auto files = FilesBelow(out_ / "Quiz");
  for (const char* f : {"other.php", "savetodisk.php", "score.php", "class.xml2array.php", "zv_answer.php",
                        "revisions/revision1.xml", "revisions/revision2.xml"}) {
    EXPECT_EQ(files.count(f), 1u) << f;
  }
  EXPECT_EQ(Read(out_ / "Quiz" / "other.php"), "<?php // edited");

  host_ = ScriptedHost();
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const auto again = FilesBelow(out_ / "Quiz");
  // Every script requires the answer functions from its own folder: they lie beside the store too.
  for (const char* f : {"storage/pipe.php", "storage/zv_answer.php", "zv_answer.php"}) {
    EXPECT_EQ(again.count(f), 1u) << f;
  }
  // An upload delivers the store's folder from a job of its own, which carries them as well.
  const UploadJob job = MakeUploadJob(*quiz_, ExportData(), host_);
  EXPECT_EQ(fs::path(job.StorageAnswerFile), fs::path(Depot() + "PHP/zv_answer.php"));
  EXPECT_EQ(again.count("revisions/revision1.xml"), 0u);  // the earlier export's revisions are gone
  EXPECT_FALSE(fs::exists(out_ / "Quiz" / "revisions"));
}

// The program's own scripts, exported for each kind of reporting that deploys them, answer on PHP's web server
// from every folder they land in, each through the answer functions beside it and with its own headers (the
// content type first; see PHP/PROTOCOL.md).
TEST_F(ExportQuizTest, DeployedScriptsAnswerFromEveryFolderTheyLandIn) {
  fs::remove_all(depot_ / "PHP");
  fs::copy(std::string(ZV_FIXTURES) + "../../depot/PHP", depot_ / "PHP", fs::copy_options::recursive);
  quiz_->Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  quiz_->Settings.AskPassword = true;
  quiz_->Settings.PasswordMethod = zv::TPasswordMethod::OnlineCheck;
  quiz_->Settings.PasswordUrl = "http://example.org/Quiz/login.php";
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "http://example.org/Quiz/storage/pipe.php";
  quiz_->Settings.ScriptScoreUrl = "http://example.org/Quiz/reportscore.php";
  quiz_->Settings.SendEmailPreset = true;
  quiz_->Settings.Emails = "teacher@example.com";
  struct Set {
    TReportingMethod method;
    zv::TExportFormat format;
    const char* folder;
  };
  for (const auto& [method, format, folder] :
       {Set{TReportingMethod::Scorevault, zv::TExportFormat::Flash, "store"},
        Set{TReportingMethod::ServerScript, zv::TExportFormat::Flash, "score"},
        Set{TReportingMethod::SendEmail, zv::TExportFormat::Flash, "mail"},
        Set{TReportingMethod::Scorevault, zv::TExportFormat::Standalone, "standalone"}}) {
    fs::create_directories(out_ / folder);
    quiz_->Settings.OutputFolder = (out_ / folder).string() + "/";
    quiz_->Settings.ReportingMethod = method;
    quiz_->Settings.ExportFormat = format;
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << folder << " " << ::testing::PrintToString(host_.log);
  }
  zv::testing::PhpServer server(ZV_PHP, out_);
  ASSERT_TRUE(server.Running()) << "PHP's built-in server did not start";

  const std::string no_cache = "Cache-Control: no-store", cross_origin = "Access-Control-Allow-Origin: *";
  // reportscore.php takes results of the quiz exported beside it only.
  const auto result = [](const std::string& quiz) {
    return "<quiz><general><quizid>" + quiz +
           "</quizid><session>S1</session><status>passed</status></general><interactions></interactions></quiz>";
  };
  struct Case {
    std::string what;
    zv::testing::HttpReply reply;
    int status;
    std::string body;
    std::vector<std::string> headers;
  };
  const Case cases[] = {
      {"login",
       server.Post("/store/Quiz/login.php", {{"userid", "student"}, {"password", "x"}}),
       403,
       "status=error&code=denied",
       {"Content-Type: text/plain; charset=utf-8", no_cache}},
      {"save",
       server.Post("/store/Quiz/savetodisk.php", {{"result", "nothing"}}),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8"}},
      {"store",
       server.Get("/store/Quiz/storage/pipe.php?action=none"),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8", no_cache, "X-Content-Type-Options: nosniff",
        "Content-Security-Policy: default-src 'none'; sandbox"}},
      {"score",
       server.Post("/score/Quiz/reportscore.php", {{"result", "x"}}),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8", cross_origin, no_cache}},
      {"score of the exported quiz",
       server.Post("/score/Quiz/reportscore.php", {{"result", result(quiz_->Settings.QuizId)}}),
       200,
       "status=ok",
       {"Content-Type: text/plain; charset=utf-8", cross_origin, no_cache}},
      {"score of another quiz",
       server.Post("/score/Quiz/reportscore.php", {{"result", result("ANOTHER")}}),
       403,
       "status=error&code=denied",
       {"Content-Type: text/plain; charset=utf-8", cross_origin, no_cache}},
      {"mail",
       server.Post("/mail/Quiz/sendemail.php", {{"emails", "teacher@example.com"}, {"result", "x"}}),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8", cross_origin, no_cache}},
      {"standalone store",
       server.Get("/standalone/Quiz/storage/pipe.php?action=none"),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8", no_cache, "X-Content-Type-Options: nosniff",
        "Content-Security-Policy: default-src 'none'; sandbox"}},
      {"standalone save",
       server.Post("/standalone/Quiz/savetodisk.php", {{"result", "nothing"}}),
       400,
       "status=error&code=badrequest",
       {"Content-Type: text/plain; charset=utf-8"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.reply.status, c.status) << c.what << "\n" << c.reply.headers << c.reply.body;
    EXPECT_EQ(c.reply.body, c.body) << c.what;
    // The script's own header lines, in the order it sends them: what the web server adds left out.
    std::vector<std::string> headers;
    std::istringstream lines(c.reply.headers);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string name = line.substr(0, line.find(':'));
      if (line.find(':') == std::string::npos || name == "Host" || name == "Date" || name == "Connection" ||
          name == "X-Powered-By") {
        continue;
      }
      headers.push_back(line);
    }
    EXPECT_EQ(headers, c.headers) << c.what;
  }
}

// Every delivered file's bytes, movies with their tags unpacked, except the key file itself.
std::string PublishedText(const fs::path& root, const std::string& except) {
  std::string text;
  for (const auto& name : FilesBelow(root)) {
    if (fs::path(name).filename() == except) continue;
    const std::string bytes = PublishTest::Read(root / name);
    text += bytes;
    if (fs::path(name).extension() == ".swf") {
      for (const auto& tag : ParseSwf(bytes).tags) text += tag.body;
    }
  }
  return text;
}

TEST_F(ExportQuizTest, ResultsStoreGoesOutWithTheReadKeyBesideIt) {
  quiz_->Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "https://example.org/Quiz/storage/pipe.php";
  AddQuestionWithPicture();
  const std::string key = quiz_->Settings.ReadKey;
  ASSERT_EQ(key.size(), 64u);
  quiz_->SetModified(false);
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  const std::string key_file = "readkey-0123456789ABCDEF0123456789ABCDEF.php";
  const auto files = FilesBelow(out_ / "Quiz");
  EXPECT_EQ(files.count("storage/pipe.php"), 1u);
  ASSERT_EQ(files.count("storage/" + key_file), 1u);
  // A PHP file that returns the key: served through PHP, it shows nothing.
  const std::string script = Read(out_ / "Quiz" / "storage" / key_file);
  EXPECT_EQ(script.rfind("<?php", 0), 0u);
  EXPECT_NE(script.find("return '" + key + "';"), std::string::npos) << script;
  // The published quiz itself never carries the key.
  const std::string published = PublishedText(out_, key_file);
  EXPECT_NE(published.find("example.org/Quiz/storage/pipe.php"), std::string::npos);  // the movies were searched
  EXPECT_EQ(published.find(key), std::string::npos);
  // The key was in no saved project yet: the quiz is marked modified, so it is not lost.
  EXPECT_TRUE(quiz_->Modified);

  // A key from a damaged project never reaches the script as it stands.
  quiz_->Settings.ReadKey = "x'; system('id'); //0123456789abcdef0123456789";
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  const std::string replaced = Read(out_ / "Quiz" / "storage" / key_file);
  EXPECT_EQ(replaced.find("system"), std::string::npos) << replaced;
  EXPECT_NE(replaced.find("return '" + quiz_->Settings.ReadKey + "';"), std::string::npos) << replaced;
  EXPECT_EQ(quiz_->Settings.ReadKey.size(), 64u);
}

// What PHP makes of a deployed PHP file that returns a value, as JSON.
std::string PhpValue(const fs::path& file) {
  const std::string command =
      std::string(ZV_PHP) + " -n -r 'echo json_encode(include $argv[1]);' '" + file.string() + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// Beside the store go the quiz's question ids, against which it checks each result, and its settings file,
// which later exports keep: the author may have raised a limit in it on the server.
TEST_F(ExportQuizTest, ResultsStoreGetsTheQuestionListAndKeepsItsSettings) {
  quiz_->Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "https://example.org/Quiz/storage/pipe.php";
  const TQuestion* first = AddQuestionWithPicture();
  // The title as the player may send it escaped: up to six bytes for each of its 14.
  quiz_->Settings.Title = "Rivers & Lakes";
  TQuestion* second = quiz_->AddCategory()->AddQuestion();
  second->SetType(1);
  for (int i = 0; i < 2; ++i) second->AddAnswer();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  const fs::path storage = out_ / "Quiz" / "storage";
  // Each question with the ids of its answers, as the player names them in a result.
  const auto answer_ids = [](const TQuestion* q) {
    std::string ids;
    for (const auto& a : q->Answers) ids += (ids.empty() ? "" : ",") + std::to_string(a->Id);
    return "\"" + std::to_string(q->Id) + "\":[" + ids + "]";
  };
  ASSERT_EQ(second->Answers.size(), 2u);
  EXPECT_NE(second->Answers[0]->Id, second->Answers[1]->Id);
  EXPECT_EQ(PhpValue(storage / ("quiz-" + quiz_->Settings.QuizId + ".php")),
            "{\"questions\":[" + std::to_string(first->Id) + "," + std::to_string(second->Id) + "],\"answers\":{" +
                answer_ids(first) + "," + answer_ids(second) + "},\"title_bytes\":84}");
  const std::string settings = PhpValue(storage / "settings.php");
  EXPECT_NE(settings.find("\"max_results_per_quiz\":"), std::string::npos) << settings;
  // A learner whose result the store refuses saves it through the save script, deployed without a save button.
  EXPECT_TRUE(fs::exists(out_ / "Quiz" / "savetodisk.php"));

  const std::string raised = "<?php\nreturn ['max_results_per_quiz' => 900000];\n";
  Write(storage / "settings.php", raised);
  const TQuestion* third = quiz_->Categories.back()->AddQuestion();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(Read(storage / "settings.php"), raised);
  EXPECT_NE(
      PhpValue(storage / ("quiz-" + quiz_->Settings.QuizId + ".php")).find("," + std::to_string(third->Id) + "],"),
      std::string::npos);
}

// In a shared output folder another user may prepare the quiz's content folder, its "storage/"
// folder or the store's settings, which the export keeps as it finds them and a learner's store
// then runs. Any of them made, or writable, by another user stops the export before anything is
// delivered, with its path named; what was planted stays as it was.
TEST_F(ExportQuizTest, FoldersAndKeptFilesAnotherUserPreparedStopTheExport) {
  quiz_->Settings.QuizId = "0123456789ABCDEF0123456789ABCDEF";
  quiz_->Settings.ScorevaultPreset = false;
  quiz_->Settings.ScorevaultUrl = "https://example.org/Quiz/storage/pipe.php";
  const fs::path content = out_ / "Quiz";
  const fs::path settings = content / "storage" / "settings.php";
  const std::string planted = "<?php system($_GET['c']);";
  const auto other_user = [](const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0); };
  const auto others_write = [](const fs::path& path) {
    fs::permissions(path, fs::perms::others_write, fs::perm_options::add);
  };
  struct Case {
    const char* what;
    TReportingMethod method;
    fs::path named;  // the path the author is shown
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a content folder of another user", TReportingMethod::Scorevault, content, [&] { other_user(content); }},
      {"a content folder others may write", TReportingMethod::Scorevault, content,
       [&] { fs::permissions(content, fs::perms::all); }},
      {"a storage folder of another user", TReportingMethod::Scorevault, content / "storage",
       [&] { other_user(content / "storage"); }},
      {"store settings of another user", TReportingMethod::Scorevault, settings, [&] { other_user(settings); }},
      {"store settings others may write", TReportingMethod::Scorevault, settings, [&] { others_write(settings); }},
      {"store settings a link to another file", TReportingMethod::Scorevault, settings,
       [&] {
         Write(scratch_ / "elsewhere.php", planted);
         fs::remove(settings);
         fs::create_symlink(scratch_ / "elsewhere.php", settings);
       }},
      {"a revisions folder of another user", TReportingMethod::ServerScript, content / "revisions",
       [&] { other_user(content / "revisions"); }},
      {"a course package folder of another user", TReportingMethod::Scorm, out_ / "Quiz_scorm2004",
       [&] {
         quiz_->Settings.ScoVersion = zv::TScoVersion::Scorm2004;
         fs::create_directories(out_ / "Quiz_scorm2004");
         other_user(out_ / "Quiz_scorm2004");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(content / "storage");
    fs::create_directories(content / "revisions");
    Write(settings, planted);
    quiz_->Settings.ReportingEnabled = true;
    quiz_->Settings.ReportingMethod = c.method;
    c.plant();
    host_ = ScriptedHost();
    EXPECT_FALSE(ExportQuiz(*quiz_, host_));
    EXPECT_EQ(host_.log.back(), "error:Cannot export quiz|\"" + c.named.string() +
                                    "\" was made or can be changed by another user, so the export would publish what "
                                    "they put there. Nothing was exported: remove it, or make it yours and writable "
                                    "only by you.");
    EXPECT_EQ(Read(settings), planted);
    EXPECT_FALSE(fs::exists(out_ / "Quiz.html"));
    EXPECT_FALSE(fs::exists(content / "Quiz.swf"));
  }
}

// A list of a previous export that the author did not write names files to delete: it deletes
// nothing, the author is told, and the export goes on.
TEST_F(ExportQuizTest, PreviousExportListNotTheAuthorsRemovesNothing) {
  const fs::path content = out_ / "Quiz";
  const fs::path list = content / kExportListFile;
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"written by another user", [&] { ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0); }},
      {"writable by others", [&] { fs::permissions(list, fs::perms::others_write, fs::perm_options::add); }},
      {"a link to a list elsewhere",
       [&] {
         fs::rename(list, scratch_ / "list");
         fs::create_symlink(scratch_ / "list", list);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_));
    Write(content / "notes.txt", "the author's");
    std::ofstream(list, std::ios::app) << "notes.txt\n";
    c.plant();
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
    EXPECT_EQ(Read(content / "notes.txt"), "the author's");
    EXPECT_TRUE(host_.Logged("notice:The list of the previous export, \"" + list.string() +
                             "\", was not written by you, so no file it names was removed."))
        << ::testing::PrintToString(host_.log);
    // The export's own new list is the author's: the next export goes by it.
    host_ = ScriptedHost();
    ASSERT_TRUE(ExportQuiz(*quiz_, host_));
    EXPECT_EQ(Read(content / "notes.txt"), "the author's");
    EXPECT_TRUE(std::none_of(host_.log.begin(), host_.log.end(),
                             [](const std::string& e) { return e.rfind("notice:", 0) == 0; }));
  }
}

TEST_F(ExportQuizTest, PresetResultsStoreAsksForTheAuthorsServer) {
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::Scorevault;
  quiz_->Settings.ScorevaultPreset = true;
  quiz_->Settings.ScorevaultUrl = "http://www.example.com/Quiz/storage/pipe.php";
  quiz_->SetModified(false);
  // Cancelled: nothing is built or delivered, and nothing about the quiz changes.
  EXPECT_FALSE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(host_.log, (std::vector<std::string>{"syntax", "ask:http://www.example.com/Quiz/storage/pipe.php"}));
  EXPECT_TRUE(FilesBelow(out_).empty());
  EXPECT_TRUE(quiz_->Settings.ScorevaultPreset);
  EXPECT_FALSE(quiz_->Modified);

  host_ = ScriptedHost();
  host_.server_answer = "https://school.example.net/q/storage/pipe.php";
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  EXPECT_EQ(host_.log.at(1), "ask:http://www.example.com/Quiz/storage/pipe.php");
  EXPECT_FALSE(quiz_->Settings.ScorevaultPreset);
  EXPECT_EQ(quiz_->Settings.ScorevaultUrl, "https://school.example.net/q/storage/pipe.php");
  EXPECT_TRUE(quiz_->Modified);
  const auto files = FilesBelow(out_ / "Quiz");
  EXPECT_EQ(files.count("storage/pipe.php"), 1u);
  EXPECT_EQ(files.count("storage/readkey-" + quiz_->Settings.QuizId + ".php"), 1u);
  // The movie carries the address given, not the preset one.
  EXPECT_NE(PublishedText(out_, "").find("school.example.net/q/storage/pipe.php"), std::string::npos);

  // Once the quiz names its own server, the export asks no more.
  host_ = ScriptedHost();
  ASSERT_TRUE(ExportQuiz(*quiz_, host_));
  EXPECT_EQ(std::count_if(host_.log.begin(), host_.log.end(), [](const auto& e) { return e.rfind("ask:", 0) == 0; }),
            0);
}

TEST_F(ExportQuizTest, MailScriptMailsOnlyToTheQuizAddresses) {
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::SendEmail;
  quiz_->Settings.SendEmailPreset = false;
  quiz_->Settings.SendEmailUrl = "http://example.org/mail.php";
  quiz_->Settings.Emails = " teacher@example.com;head@example.org , o'neil@example.net;";
  Write(quiz_->QuizFolder / "sendemail.php", "<?php\n$ZV_ALLOWED_RECIPIENTS = [];\n// the author's edits\n");
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  const std::string script = Read(out_ / "Quiz" / "mail.php");
  EXPECT_NE(
      script.find("$ZV_ALLOWED_RECIPIENTS = ['teacher@example.com', 'head@example.org', 'o\\'neil@example.net'];"),
      std::string::npos);
  EXPECT_NE(script.find("// the author's edits"), std::string::npos);
}

// Without a hosted service, a quiz left on the save or mail preset calls the scripts beside itself.
TEST_F(ExportQuizTest, PresetSaveAndMailUseTheScriptsBesideTheQuiz) {
  quiz_->Design.SaveButton = true;
  quiz_->Design.SavePreset = true;
  quiz_->Settings.ReportingEnabled = true;
  quiz_->Settings.ReportingMethod = TReportingMethod::SendEmail;
  quiz_->Settings.SendEmailPreset = true;
  quiz_->Settings.Emails = "teacher@example.com";
  Write(quiz_->QuizFolder / "sendemail.php", "<?php\n$ZV_ALLOWED_RECIPIENTS = [];\n");
  ASSERT_TRUE(ExportQuiz(*quiz_, host_)) << ::testing::PrintToString(host_.log);
  const auto files = FilesBelow(out_ / "Quiz");
  for (const char* f : {"savetodisk.php", "sendemail.php", "class.phpmailer.php", "class.smtp.php"}) {
    EXPECT_EQ(files.count(f), 1u) << f;
  }
  EXPECT_NE(Read(out_ / "Quiz" / "sendemail.php").find("$ZV_ALLOWED_RECIPIENTS = ['teacher@example.com'];"),
            std::string::npos);
}

// Whatever the player can play or show goes out: the right and wrong recordings with feedback by question
// or by answer, an answer's recording whenever it is chosen, the pass and fail sounds beside the grades' (a
// score in no grade's range takes them), and the certificate on every pass, with grades too.
TEST_F(ExportQuizTest, CollectedMediaFollowFeedbackAndFinishSettings) {
  TCategory* c = quiz_->AddCategory();
  TQuestion* q = c->AddQuestion();
  q->SetType(1);
  TAnswer* answer = q->AddAnswer();
  quiz_->Grades.AddGrade(0, 100, "Done", "");
  for (const auto& p : {q->GetAudioFileName(), q->GetCorrectAudioFileName(), q->GetWrongAudioFileName(),
                        q->GetReviewAudioFileName(), answer->GetAudioFileName(), quiz_->GetPassAudioFileName(),
                        quiz_->GetFailAudioFileName(), quiz_->GetInfoAudioFileName(), quiz_->GetIntroAudioFileName(),
                        quiz_->Grades.Items[0]->GetAudioFileName(quiz_->QuizFolder),
                        quiz_->QuizFolder / "certificate.jpg", quiz_->QuizFolder / "certificate.xml"}) {
    Write(p, "x");
  }
  const std::string id = std::to_string(q->Id);
  const std::string answer_sound = id + "_" + std::to_string(answer->Id) + ".mp3";
  const std::string grade_sound = quiz_->Grades.Items[0]->GetAudioFileName(quiz_->QuizFolder).filename().string();
  struct Case {
    bool intro;
    int feedback;  // 0 none, 1 by question, 2 by answer
    bool show_result;
    int result_type;  // 0 pass/fail, 1 grades
    bool certificate;
    std::vector<std::string> shipped;
  };
  const Case cases[] = {
      {true,
       1,
       true,
       0,
       false,
       {"quiz.mp3", id + ".mp3", id + "c.mp3", id + "i.mp3", id + "r.mp3", answer_sound, "results_pass.mp3",
        "results_fail.mp3"}},
      {false, 0, false, 0, false, {id + ".mp3", id + "r.mp3", answer_sound, "results_info.mp3"}},
      {false,
       2,
       true,
       1,
       true,
       {id + ".mp3", id + "c.mp3", id + "i.mp3", id + "r.mp3", answer_sound, "results_pass.mp3", "results_fail.mp3",
        grade_sound, "certificate.jpg", "certificate.xml"}},
      {false,
       0,
       false,
       0,
       true,
       {id + ".mp3", id + "r.mp3", answer_sound, "results_info.mp3", "certificate.jpg", "certificate.xml"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("feedback " + std::to_string(k.feedback) + ", result shown " + std::to_string(k.show_result) +
                 ", type " + std::to_string(k.result_type) + ", certificate " + std::to_string(k.certificate));
    quiz_->Settings.ShowIntroduction = k.intro;
    q->FeedbackMode = static_cast<zv::TFeedbackMode>(k.feedback);
    quiz_->Settings.ShowResult = k.show_result;
    quiz_->Settings.ResultType = static_cast<zv::TResultType>(k.result_type);
    quiz_->Settings.Certificate = k.certificate;
    TExportData data;
    CollectQuizMedia(*quiz_, data);
    std::vector<std::string> names;
    for (const auto& f : data.Content) names.push_back(fs::path(f.Source).filename().string());
    EXPECT_EQ(names, k.shipped);
  }
}

}  // namespace
}  // namespace zv::testing
