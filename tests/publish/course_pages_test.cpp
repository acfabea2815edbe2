// Published course sets as a learning management system and a browser meet them: the SCORM packages
// carry the schema files their manifests name and every file those list, and the pages, exported with the
// program's own templates and emulator, run in headless Chromium against a real SCORM run-time and an AICC
// HACP server of the test's own (see course_pages_driver.js).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "publish/course_files.h"
#include "publish/export_host.h"
#include "publish/export_quiz.h"
#include "publish_fixture.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "tests/build_paths.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

// "%41" -> "A": the file a relative URL of the package names.
std::string UrlDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The program's own page templates, emulator and schema files as the build lays them out.
class CoursePagesTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    if (!ZV_APP_HAS_EMULATOR)
      GTEST_SKIP() << "This build lays out no SWF emulator; the program build runs these tests.";
    SetSwfMessageSink([](const std::string&, const std::string&) {});
    const fs::path app = ZV_APP_DEPOT;
    for (const char* folder : {"Html", "Flash/ruffle"}) {
      ASSERT_TRUE(fs::is_directory(app / folder)) << app / folder << ": build the program first";
      fs::create_directories(depot_ / folder);
      fs::copy(app / folder, depot_ / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(fs::exists(depot_ / "Flash/ruffle/ruffle.js"))
        << "The SWF emulator is missing from the build: run scripts/install-deps.sh and build again.";
    // What the pages do is independent of the player's content.
    UseMinimalPlayer();
    quiz_->Settings.ViewOutput = false;
    quiz_->Settings.OpenFolder = false;
  }
  void TearDown() override {
    SetSwfMessageSink(nullptr);
    PublishTest::TearDown();
  }

  // Exports into scratch_/sets/<folder>/ and answers the folder that holds the page. method -1: no reporting.
  fs::path Export(const std::string& folder, const std::string& title, const std::string& file_title, int method,
                  int sco_version = 0) {
    const fs::path out = scratch_ / "sets" / folder;
    fs::create_directories(out);
    quiz_->Settings.Title = title;
    quiz_->FileTitle = file_title;
    quiz_->Settings.ReportingEnabled = method >= 0;
    quiz_->Settings.ReportingMethod = static_cast<TReportingMethod>(method < 0 ? 2 : method);
    quiz_->Settings.OutputFolder = out.string() + "/";
    SetManifestDefaults(*quiz_);
    quiz_->Settings.ScoVersion = static_cast<zv::TScoVersion>(sco_version);
    QuietExportHost host;
    EXPECT_TRUE(ExportQuiz(*quiz_, host)) << ::testing::PrintToString(host.errors);
    // A course package lies in a folder of its own there.
    const fs::path package = PackageFolder(*quiz_);
    return package.empty() ? out : package;
  }

  // Exports an AICC course with the program's real player and one true-or-false question, plays it in the
  // browser from the given session of the driver's system, and answers the driver's lines. `clicks` lists the
  // stage elements pressed in turn (a JSON array's inside); none ends the run on the first question.
  std::map<std::string, std::string> PlayRealCourse(const std::string& sid, const std::string& clicks);
};

std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).generic_string());
  }
  return names;
}

TEST_F(CoursePagesTest, ScormPackagesCarryTheirSchemasAndEveryFileTheyName) {
  for (int version : {0, 1}) {
    SCOPED_TRACE(version == 0 ? "SCORM 1.2" : "SCORM 2004");
    const fs::path set = Export(version == 0 ? "s12" : "s2004", "1st Quiz", "My Quiz #1", 1, version);
    const auto files = FilesBelow(set);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((set / "imsmanifest.xml").c_str()));
    pugi::xml_node root = doc.document_element();

    // Each schema the manifest names lies beside it, and validates it: a wrapper schema imports the
    // package's own files for every namespace the manifest locates.
    std::istringstream locations(root.attribute("xsi:schemaLocation").value());
    std::string ns, file, imports;
    int named = 0;
    while (locations >> ns >> file) {
      ++named;
      EXPECT_EQ(files.count(file), 1u) << file;
      // A file address: the package folder's name holds the quiz's "#" and spaces.
      std::string address;
      for (const char c : (set / file).string()) address += c == '#' ? "%23" : c == ' ' ? "%20" : std::string(1, c);
      imports += "<xs:import namespace=\"" + ns + "\" schemaLocation=\"file://" + address + "\"/>\n";
    }
    EXPECT_GE(named, version == 0 ? 3 : 5);
    Write(scratch_ / "wrapper.xsd",
          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n" + imports + "</xs:schema>\n");
    std::string output;
    EXPECT_EQ(RunProgram({"xmllint", "--noout", "--nonet", "--schema", (scratch_ / "wrapper.xsd").string(),
                          (set / "imsmanifest.xml").string()},
                         output),
              0)
        << output;

    // Every file the resource lists is in the package, the emulator among them with both its modules (a
    // browser takes the one it can run).
    pugi::xml_node resource = root.child("resources").child("resource");
    EXPECT_EQ(files.count(UrlDecode(resource.attribute("href").value())), 1u);
    std::set<std::string> listed;
    for (pugi::xml_node f : resource.children("file")) {
      const std::string name = UrlDecode(f.attribute("href").value());
      EXPECT_EQ(files.count(name), 1u) << name;
      listed.insert(name);
    }
    for (const char* f : {"My Quiz #1/ruffle.js", "My Quiz #1/LICENSE_MIT", "My Quiz #1/LICENSE_APACHE"}) {
      EXPECT_EQ(listed.count(f), 1u) << f;
    }
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& f) { return f.ends_with(".wasm"); }),
              2);
  }
}

// Both SCORM versions publish the one course page of the data tree, its lines ended with CR LF, each placeholder
// filled and the page starting the run-time of its own version.
TEST_F(CoursePagesTest, ScormPagesAreTheSharedTemplateFilledForTheirVersion) {
  std::string expected_lines;
  {
    const std::string bytes = Read(depot_ / "Html" / "Scorm" / "template.html");
    ASSERT_FALSE(bytes.empty());
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expected_lines += line + "\r\n";
    }
  }
  quiz_->Settings.Width = 640;
  quiz_->Settings.Height = 480;
  quiz_->Design.PageColor = 0xAB0CDE;  // red 0xAB, green 0x0C, blue 0xDE
  for (const auto& [sco, runtime] : {std::pair{0, "scorm12"}, std::pair{1, "scorm2004"}}) {
    SCOPED_TRACE(runtime);
    const fs::path set = Export(runtime, "Caf\xC3\xA9 <b>Quiz</b>", "My Quiz #1", 1, sco);
    std::string expected = expected_lines;
    const std::pair<std::string, std::string> values[] = {
        {"<%QUIZ SCORM VERSION%>", runtime},
        {"<%QUIZ NAME%>", "Caf&#233; Quiz"},
        {"<%QUIZ WIDTH%>", "640"},
        {"<%QUIZ HEIGHT%>", "480"},
        {"<%QUIZ BGCOLOR%>", "#ab0cde"},
        {"<%QUIZ SWF FILENAME%>", "My%20Quiz%20%231/My%20Quiz%20%231.swf"},
        {"<%QUIZ CONTENT%>", "My%20Quiz%20%231/"}};
    for (const auto& [placeholder, value] : values) {
      for (std::size_t at; (at = expected.find(placeholder)) != std::string::npos;) {
        expected.replace(at, placeholder.size(), value);
      }
    }
    EXPECT_NE(expected.find("\r\nvar zvScorm = zvScormRuntime(\"" + std::string(runtime) + "\");\r\n"),
              std::string::npos);
    // A text list's file: the last line's break and one more.
    EXPECT_EQ(Read(set / "My Quiz #1.html"), expected + "\r\n");
  }
}

TEST_F(CoursePagesTest, PublishedPagesPassAMarkupCheck) {
  ASSERT_EQ(std::system("command -v tidy > /dev/null"), 0) << "Install Debian's tidy (scripts/install-deps.sh).";
  struct Case {
    const char* folder;
    int method, sco;
  };
  for (const Case& c : {Case{"plain", -1, 0}, Case{"s12", 1, 0}, Case{"s2004", 1, 1}, Case{"aicc", 0, 0}}) {
    const fs::path set = Export(c.folder, "Quiz \"1\" & <b>more</b>", "Quiz #1", c.method, c.sco);
    int checked = 0;
    for (const auto& e : fs::directory_iterator(set)) {
      if (e.path().extension() != ".html") continue;
      ++checked;
      std::string output;
      EXPECT_EQ(RunProgram({"tidy", "-q", "-e", e.path().string()}, output), 0)
          << c.folder << "/" << e.path().filename().string() << "\n"
          << output;
    }
    EXPECT_GT(checked, 0) << c.folder << ": the export wrote no page";
  }
}

// Runs the driver once over every exported set and answers its "key=value" lines.
std::map<std::string, std::string> RunDriver(const fs::path& config) {
  std::string output;
  const int status =
      RunProgram({"node", std::string(ZV_FIXTURES) + "../publish/course_pages_driver.js", config.string()}, output);
  EXPECT_EQ(status, 0) << output;
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find('=');
    if (at != std::string::npos) values[line.substr(0, at)] = line.substr(at + 1);
  }
  EXPECT_EQ(values.count("failure"), 0u) << values["failure"];
  return values;
}

// A JSON string literal.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

TEST_F(CoursePagesTest, PublishedPagesTalkToTheirSystemsInABrowser) {
  ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "Install Debian's chromium (scripts/install-deps.sh).";
  ASSERT_TRUE(fs::exists(TestToolsDir() + "/node_modules/playwright-core/package.json") &&
              fs::exists(TestToolsDir() + "/node_modules/scorm-again/package.json"))
      << "Install playwright-core and scorm-again into " << TestToolsDir() << " (scripts/install-deps.sh).";

  // Titles and file titles with characters that end a URL path, an attribute or a script string, and titles
  // in other alphabets, served under the character set a web server may declare (none, UTF-8 as PHP's
  // server sends, Latin-1): the tab shows each title as written.
  struct PageCase {
    std::string title, file_title, shown, charset;
    bool font_movie = false;  // letters the shipped faces lack: the font movie goes in their place
  };
  const PageCase pages[] = {
      {"Quiz #1", "Quiz #1", "Quiz #1", ""},
      {"Say \"hi\" & <b>a < b</b>", "My \"Test\"", "Say \"hi\" & a < b", ""},
      {"Caf\xC3\xA9 50%", "Caf\xC3\xA9 50% 'x'", "Caf\xC3\xA9 50%", "UTF-8"},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xD0\x9C\xD0\xB8\xD1\x80 \xC5\x81\xC3\xB3"
       "d\xC5\xBA "
       "\xE6\x97\xA5\xE6\x9C\xAC \xE4\xB8\xAD\xE6\x96\x87",
       "Letters",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xD0\x9C\xD0\xB8\xD1\x80 \xC5\x81\xC3\xB3"
       "d\xC5\xBA "
       "\xE6\x97\xA5\xE6\x9C\xAC \xE4\xB8\xAD\xE6\x96\x87",
       "ISO-8859-1", true},
  };
  std::string page_list;
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    const std::string folder = "page" + std::to_string(i);
    Export(folder, pages[i].title, pages[i].file_title, -1);
    page_list += std::string(i ? "," : "") + "{\"name\":\"" + folder + "\",\"charset\":" + Json(pages[i].charset) +
                 ",\"page\":" + Json(folder + "/" + pages[i].file_title + ".html") + "}";
  }
  // A quiz that embeds its font and has no certificate shows no device text: its set carries no device fonts
  // and its page fetches none.
  quiz_->Design.EmbedFont = true;
  Export("embedded", "Quiz", "Embedded", -1);
  quiz_->Design.EmbedFont = false;
  page_list += ",{\"name\":\"embedded\",\"page\":\"embedded/Embedded.html\"}";
  // The first page again, in a browser without the WebAssembly extensions.
  page_list +=
      ",{\"name\":\"noext\",\"noExtensions\":true,\"page\":" + Json("page0/" + pages[0].file_title + ".html") + "}";
  Export("s12", "Quiz", "Quiz #1", 1, 0);
  Export("s2004", "Quiz", "Caf\xC3\xA9 \"2004\"", 1, 1);
  Export("aicc", "Rivers & <b>Lakes</b> \xC3\xA9", "AICC #2", 0);
  const std::string config =
      "{\"tools\":" + Json(TestToolsDir()) +
      ",\"chromium\":\"/usr/bin/chromium\",\"root\":" + Json((scratch_ / "sets").string()) +
      ",\"scorm\":[{\"name\":\"s12\",\"version\":\"1.2\",\"page\":\"s12/Quiz #1_scorm12/Quiz #1.html\"},"
      "{\"name\":\"s2004\",\"version\":\"2004\",\"page\":" +
      Json("s2004/Caf\xC3\xA9 \"2004\"_scorm2004/Caf\xC3\xA9 \"2004\".html") +
      "}],\"aicc\":{\"page\":\"aicc/AICC #2_aicc/AICC #2_main.html\"},\"pages\":[" + page_list + "]}";
  Write(scratch_ / "config.json", config);
  auto v = RunDriver(scratch_ / "config.json");

  // Every page loads its scripts, the emulator, the fonts it draws device text with, and the movie: nothing
  // is missing, and the emulator takes the movie over. The title shows as written, without its format tags.
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    const std::string p = "page.page" + std::to_string(i);
    SCOPED_TRACE(p);
    EXPECT_EQ(v[p + ".failure"], "");
    EXPECT_EQ(v[p + ".title"], Json(pages[i].shown));
    EXPECT_EQ(v[p + ".failed"], "[]");
    EXPECT_EQ(v[p + ".player"], "1");
    EXPECT_EQ(v[p + ".playing"], "true");
    const std::string content = "/page" + std::to_string(i) + "/" + pages[i].file_title + "/";
    std::vector<std::string> wanted = {content + "ruffle.js", content + "ieupdate.js",
                                       content + pages[i].file_title + ".swf"};
    if (pages[i].font_movie)
      wanted.push_back(content + "devicefonts.swf");
    else
      wanted.insert(wanted.end(), {content + "DejaVuSans-Bold.ttf", content + "DejaVuSans-BoldOblique.ttf"});
    for (const std::string& f : wanted) {
      EXPECT_NE(v[p + ".loaded"].find(Json(f)), std::string::npos) << f << " in " << v[p + ".loaded"];
    }
    if (pages[i].font_movie) {
      EXPECT_EQ(v[p + ".loaded"].find(".ttf"), std::string::npos) << v[p + ".loaded"];
    }
    EXPECT_NE(v[p + ".loaded"].find(".wasm\""), std::string::npos) << v[p + ".loaded"];
  }

  EXPECT_EQ(v["page.embedded.failure"], "");
  EXPECT_EQ(v["page.embedded.failed"], "[]");
  EXPECT_EQ(v["page.embedded.playing"], "true");
  EXPECT_EQ(v["page.embedded.loaded"].find(".ttf"), std::string::npos) << v["page.embedded.loaded"];
  for (const auto& f : FilesBelow(scratch_ / "sets" / "embedded")) EXPECT_FALSE(f.ends_with(".ttf")) << f;
  EXPECT_NE(v["page.page0.loaded"].find(".ttf"), std::string::npos) << v["page.page0.loaded"];

  // Without the WebAssembly extensions the browser takes the emulator's other module, which the set carries too,
  // and plays the movie.
  const auto wasm_loaded = [&](const std::string& p) {
    std::set<std::string> names;
    std::istringstream loaded(v[p + ".loaded"]);
    std::string item;
    while (std::getline(loaded, item, ',')) {
      if (item.find(".wasm\"") != std::string::npos) names.insert(item.substr(item.rfind('/') + 1));
    }
    return names;
  };
  EXPECT_EQ(v["page.noext.failure"], "");
  EXPECT_EQ(v["page.noext.failed"], "[]");
  EXPECT_EQ(v["page.noext.playing"], "true");
  EXPECT_EQ(wasm_loaded("page.noext").size(), 1u) << v["page.noext.loaded"];
  EXPECT_EQ(wasm_loaded("page.page0").size(), 1u) << v["page.page0.loaded"];
  EXPECT_NE(wasm_loaded("page.noext"), wasm_loaded("page.page0"));

  // SCORM 1.2: the bridge reaches the run-time; score, status, time, suspend data and a level-1
  // interaction are accepted; a malformed score is refused with the run-time's error; commit before finish;
  // a second finish is refused.
  EXPECT_EQ(v["s12.failure"], "");
  const std::string s12 = v["s12.results"];
  EXPECT_TRUE(
      s12.starts_with("[\"scorm12\",\"true\",\"not attempted\",\"true\",\"true\",\"true\",\"true\","
                      "\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"false\",\"405"))
      << s12;  // 405: incorrect data type
  EXPECT_TRUE(s12.ends_with("\"true\",\"true\",\"false\"]")) << s12;
  const std::string c12 = v["s12.calls"];
  for (const char* call : {"\"LMSInitialize\"", "\"LMSSetValue cmi.core.score.raw=80\"",
                           "\"LMSSetValue cmi.core.lesson_status=passed\"", "\"LMSSetValue cmi.interactions.0.id=q1\"",
                           "\"LMSSetValue cmi.interactions.0.result=correct\"", "\"LMSCommit\"", "\"LMSFinish\""}) {
    EXPECT_NE(c12.find(call), std::string::npos) << call << " in " << c12;
  }
  EXPECT_LT(c12.find("\"LMSCommit\""), c12.find("\"LMSFinish\""));
  EXPECT_EQ(v["s12.stored"], "[\"80\",\"passed\",\"q1=a\",\"q1\",\"correct\"]");

  // SCORM 2004 likewise, with its own names.
  EXPECT_EQ(v["s2004.failure"], "");
  const std::string s04 = v["s2004.results"];
  EXPECT_TRUE(
      s04.starts_with("[\"scorm2004\",\"true\",\"unknown\",\"true\",\"true\",\"true\",\"true\",\"true\","
                      "\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"false\",\"407"))
      << s04;  // 407: value out of range
  EXPECT_TRUE(s04.ends_with("\"true\",\"true\",\"false\"]")) << s04;
  const std::string c04 = v["s2004.calls"];
  for (const char* call : {"\"Initialize\"", "\"SetValue cmi.score.scaled=0.8\"",
                           "\"SetValue cmi.success_status=passed\"", "\"SetValue cmi.completion_status=completed\"",
                           "\"SetValue cmi.interactions.0.result=correct\"", "\"Commit\"", "\"Terminate\""}) {
    EXPECT_NE(c04.find(call), std::string::npos) << call << " in " << c04;
  }
  EXPECT_LT(c04.find("\"Commit\""), c04.find("\"Terminate\""));
  EXPECT_EQ(v["s2004.stored"], "[\"80\",\"0.8\",\"passed\",\"completed\",\"q1=a\",\"q1\",\"correct\"]");

  // AICC, the system on another origin. GetParam answers with the data on the lines after "aicc_data=" or
  // starting on its line are read alike; the values reach the quiz in SCORM 1.2 words, the lesson text
  // without the answer's closing line breaks. Each request waits for the previous answer: the final
  // PutParam is answered before ExitAU is sent. What the quiz did not change goes back as it came.
  struct AiccCase {
    std::string sid, gets, commit_lesson, kept;
  };
  const AiccCase aicc[] = {
      {"split", "\"S1\",\"Doe, Jane\",\"page3\",\"incomplete\",\"55\",\"credit\",\"normal\",\"q1=a;q2=b\"",
       "[Core_Lesson]\\r\\nq1=a;q2=b\"", "Lesson_Location=page3"},
      {"inline", "\"S2\",\"Roe, Rick\",\"page7\",\"passed\",\"70\",\"no-credit\",\"browse\",\"line one\\r\\nline two\"",
       "[Core_Lesson]\\r\\nline one\\r\\nline two\"", "Lesson_Location=page7"},
  };
  for (const AiccCase& c : aicc) {
    SCOPED_TRACE(c.sid);
    const std::string k = "aicc." + c.sid;
    EXPECT_EQ(v[k + ".failure"], "");
    // The launch page's tab shows the quiz's title like every other page.
    EXPECT_EQ(v[k + ".title"], Json("Rivers & Lakes \xC3\xA9"));
    EXPECT_EQ(v[k + ".results"],
              "[\"aicc\",\"true\"," + c.gets + ",\"true\",\"true\",\"true\",\"true\",\"true\",\"true\",\"false\"]");
    EXPECT_EQ(v[k + ".sequence"],
              "[\"getparam\",\"answered getparam\",\"putparam\",\"answered putparam\",\"putparam\","
              "\"answered putparam\",\"exitau\",\"answered exitau\"]");
    EXPECT_EQ(v[k + ".versions"], "[\"4.0\",\"4.0\",\"4.0\",\"4.0\"]");
    const std::string puts = v[k + ".puts"];
    const std::size_t last = puts.find("\",\"[Core]");
    ASSERT_NE(last, std::string::npos) << puts;
    const std::string commit = puts.substr(0, last + 1), final_put = puts.substr(last + 2);
    for (const std::string& field :
         {std::string("Lesson_Status=passed"), std::string("Score=90"), std::string("Time=00:02:00"), c.kept}) {
      EXPECT_NE(commit.find(field + "\\r\\n"), std::string::npos) << field << " in " << commit;
      EXPECT_NE(final_put.find(field + "\\r\\n"), std::string::npos) << field << " in " << final_put;
    }
    EXPECT_TRUE(commit.ends_with(c.commit_lesson)) << commit;
    EXPECT_TRUE(final_put.ends_with("[Core_Lesson]\\r\\nx=1\"]")) << final_put;
  }
  // A refused GetParam, or one whose answer the page may not read (a system on another origin that allows
  // no cross-origin requests): the start fails, GetParam went out once, and nothing is sent after it.
  const std::string refused = v["aicc.refused.results"];
  EXPECT_TRUE(refused.starts_with("[\"false\",\"error 3")) << refused;
  EXPECT_TRUE(refused.ends_with("\"false\",\"false\",\"false\"]")) << refused;
  const std::string unread = v["aicc.nocors.results"];
  EXPECT_TRUE(unread.starts_with("[\"false\",\"GetParam: ")) << unread;
  EXPECT_TRUE(unread.ends_with("\"false\",\"false\",\"false\"]")) << unread;
  for (const char* sid : {"refused", "nocors"}) {
    EXPECT_EQ(v["aicc." + std::string(sid) + ".sequence"], "[\"getparam\",\"answered getparam\"]") << sid;
  }
}

std::map<std::string, std::string> CoursePagesTest::PlayRealCourse(const std::string& sid, const std::string& clicks) {
  EXPECT_TRUE(fs::exists("/usr/bin/chromium")) << "Install Debian's chromium (scripts/install-deps.sh).";
  EXPECT_TRUE(fs::exists(TestToolsDir() + "/node_modules/playwright-core/package.json"))
      << "Install playwright-core into " << TestToolsDir() << " (scripts/install-deps.sh).";
  const fs::path app = ZV_APP_DEPOT;
  for (const char* name : {"preloader.swf", "classic.swf", "zvinfo.swf"}) {
    EXPECT_TRUE(fs::exists(app / "Templates" / name)) << "build the program first";
    Write(depot_ / "Templates" / name, Read(app / "Templates" / name));
  }
  for (const char* folder : {"Radio Buttons", "Check Boxes"}) {
    for (const char* face : {"classic_checked.png", "classic_unchecked.png"})
      Write(depot_ / "Objects" / folder / face, Read(app / "Objects" / folder / face));
  }
  TQuestion* q = quiz_->AddCategory()->AddQuestion();
  q->SetType(0);
  q->SetQuestionText("Water is wet.");
  for (const char* text : {"True", "False"}) dynamic_cast<TAnswerEx*>(q->AddAnswer())->AnswerText.SetText(text);
  dynamic_cast<TAnswerChoice*>(q->Answers[0].get())->SetCorrect(true);
  quiz_->Settings.ShowIntroduction = true;
  quiz_->Settings.PassingScore = 50;
  Export("aicc", "Quiz", "Real AICC", 0);
  // The first button of the navigation bar of a 640 x 480 stage.
  Write(scratch_ / "config.json",
        "{\"tools\":" + Json(TestToolsDir()) +
            ",\"chromium\":\"/usr/bin/chromium\",\"root\":" + Json((scratch_ / "sets").string()) +
            ",\"player\":{\"page\":\"aicc/Real AICC_aicc/Real AICC_main.html\",\"sid\":" + Json(sid) +
            ",\"start\":[55,448],\"clicks\":[" + clicks + "]}}");
  return RunDriver(scratch_ / "config.json");
}

// The real player in a published AICC course, the system on another origin: the test-taker answers, and the
// result's PutParam, with the score and the status, is answered before ExitAU goes out. The closing PutParam
// goes out once: finishing does not send the commit's data again.
TEST_F(CoursePagesTest, RealPlayerReportsItsResultToAnAiccSystem) {
  auto v = PlayRealCourse("split", "\"answer:1\",\"button:submit\"");
  EXPECT_EQ(v["player.failure"], "");
  EXPECT_NE(v["player.traces"].find("\"zvplayer:lms aicc\""), std::string::npos) << v["player.traces"];
  EXPECT_NE(v["player.traces"].find("\"zvplayer:result sent\""), std::string::npos) << v["player.traces"];
  EXPECT_EQ(v["player.notice"], "\"\"");
  const std::string sequence = v["player.sequence"];
  EXPECT_TRUE(sequence.starts_with("[\"getparam\",\"answered getparam\",\"putparam\"")) << sequence;
  EXPECT_TRUE(sequence.ends_with("\"putparam\",\"answered putparam\",\"exitau\",\"answered exitau\"]")) << sequence;
  const std::string puts = v["player.puts"];
  const std::size_t last = puts.rfind("\"[Core]");
  ASSERT_NE(last, std::string::npos) << puts;
  const std::string final_put = puts.substr(last);
  for (const char* field : {"Lesson_Status=passed", "Score=100"}) {
    EXPECT_NE(final_put.find(std::string(field) + "\\r\\n"), std::string::npos) << field << " in " << final_put;
  }
  // The PutParam before the last one carried other data.
  const std::size_t before = puts.rfind("\"[Core]", last - 1);
  ASSERT_NE(before, std::string::npos) << puts;
  EXPECT_NE(puts.substr(before, last - 1 - before), final_put.substr(0, final_put.size() - 1)) << puts;
}

// The system on another origin allows no cross-origin requests, so the page can read none of its answers:
// the learner is told so over the first question, before answering, and nothing goes out after GetParam.
TEST_F(CoursePagesTest, RealPlayerTellsTheLearnerAtTheStartThatTheSystemCannotBeReached) {
  auto v = PlayRealCourse("nocors", "");
  EXPECT_EQ(v["player.failure"], "");
  EXPECT_NE(v["player.traces"].find("\"zvplayer:lms start failed GetParam: "), std::string::npos) << v["player.traces"];
  EXPECT_NE(v["player.notice"].find("cannot report to your learning system"), std::string::npos) << v["player.notice"];
  EXPECT_NE(v["player.notice"].find("tell your teacher"), std::string::npos) << v["player.notice"];
  EXPECT_EQ(v["player.sequence"], "[\"getparam\",\"answered getparam\"]");
}

// The system cannot be reached from the start: at the finish the learner is told so and offered Finish and Save,
// never a "Try Again" that cannot succeed. The message stands whole inside the page's panel above the button row
// (its second line ran under the panel's frame and the buttons before), and the start's notice, never closed by this
// learner, no longer covers the page's top: the page says it itself now.
TEST_F(CoursePagesTest, RealPlayerOffersFinishAndSaveWhenTheSystemCannotBeReached) {
  auto v = PlayRealCourse("nocors", "\"answer:1\",\"button:submit\"");
  EXPECT_EQ(v["player.failure"], "");
  const std::string& traces = v["player.traces"];
  EXPECT_NE(traces.find("\"zvplayer:sendstate Your learning system cannot be reached"), std::string::npos) << traces;
  const std::string buttons = v["player.finish"];
  for (const char* offered : {"\"button:close\"", "\"button:save\""}) {
    EXPECT_NE(buttons.find(offered), std::string::npos) << offered << " in " << buttons;
  }
  EXPECT_EQ(buttons.find("button:retry"), std::string::npos) << buttons;
  // "zvplayer:box <name> <top> <bottom>", in stage pixels, of the finish page.
  const auto box = [&](const std::string& name) {
    const std::size_t at = traces.rfind("\"zvplayer:box " + name + " ");
    int top = -1, bottom = -1;
    if (at != std::string::npos) std::sscanf(traces.c_str() + at + 14 + name.size(), "%d %d", &top, &bottom);
    return std::make_pair(top, bottom);
  };
  const auto [text_top, text_bottom] = box("sendstate");
  const auto [panel_top, panel_bottom] = box("slide");
  EXPECT_GE(text_top, 0) << traces;
  EXPECT_GE(panel_top, 0) << traces;
  // Inside the page's panel, clear of its frame (a few pixels wide), and so above the button row under it.
  if (text_top >= 0 && panel_top >= 0) {
    EXPECT_GE(text_top, panel_top);
    EXPECT_LE(text_bottom + 4, panel_bottom) << "the message (" << text_top << ".." << text_bottom
                                             << ") runs out of its panel (" << panel_top << ".." << panel_bottom << ")";
  }
  EXPECT_EQ(v["player.finishnotice"], "\"\"") << "the start's notice still covers the page";
}

}  // namespace
}  // namespace zv::testing
