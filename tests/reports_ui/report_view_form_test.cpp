// The report viewer over a page rendered from the shipped templates: what it shows, printing to a
// PDF file, and saving as a web page and as a web archive.
#include "reports/ui/report_view_form.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <map>
#include <regex>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "reports/reports_fakes.h"
#include "reports/result_report.h"
#include "reports_ui_fakes.h"
#include "tests/build_paths.h"
#include "tests/publish/publish_fixture.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A revision with one true/false and one multiple-response item, which the fixture's result
// answers. The saved-archive test counts its pictures from these two item types.
const char* const kReportedRevision =
    "<quiz><general><title>Geography</title></general><categories><category name=\"Europe\" id=\"1\">"
    "<item><type>tf</type><question id=\"1\">Paris is the capital of France.</question><scenario scinclude=\"0\"/>"
    "<answer correct=\"y\" id=\"1\">True</answer><answer id=\"2\">False</answer></item>"
    "<item><type>mr</type><question id=\"3\">Rivers in Germany?</question><scenario scinclude=\"0\"/>"
    "<answer correct=\"y\" id=\"1\">Danube</answer><answer correct=\"y\" id=\"2\">Rhine</answer>"
    "<answer id=\"3\">Thames</answer></item></category></categories></quiz>";

class ReportViewFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string result = FixtureText("result.xml");
    // The user name is stored escaped, so the rendered page must show the literal "<b>O'Brien</b>"
    // as text, not as bold markup.
    result = Replaced(result, "<user>O'Brien</user>", "<user>&lt;b&gt;O'Brien&lt;/b&gt;</user>");
    RenderResultReport(kReportedRevision, result, {false, "Class"}, templates, work.path() / "report.html");
  }

  // The templates lie three folders above the fixtures folder, under depot/Report. The rendered
  // page refers to their img pictures.
  const fs::path templates = fs::path(ZV_FIXTURES).parent_path().parent_path().parent_path() / "depot" / "Report";
  TempFolder work, out;
  FakeFrameHost host;
};

TEST_F(ReportViewFormTest, ShowsThePageAsText) {
  TReportViewForm form(QString::fromStdString((work.path() / "report.html").string()),
                       QString::fromStdString(templates.string()), host);
  EXPECT_EQ(form.windowTitle(), "Report");
  const QString text = form.Browser()->toPlainText();
  EXPECT_TRUE(text.contains("Geography"));
  EXPECT_TRUE(text.contains("<b>O'Brien</b>")) << text.toStdString();  // markup in a name stays text
  EXPECT_TRUE(text.contains("Paris is the capital of France."));
  EXPECT_TRUE(text.contains("Danube"));
  EXPECT_TRUE(text.contains("PASSING SCORE"));
  // No placeholder opening may be left unreplaced anywhere in the shown text.
  EXPECT_FALSE(text.contains("<?=$"));
  // A screenshot is taken only when the environment names a folder, so ordinary runs write nothing
  // outside the temp folders.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) {
    form.show();
    form.grab().save(QString::fromUtf8(dir) + "/report_viewer.png");
  }
}

TEST_F(ReportViewFormTest, PrintsToPdf) {
  TReportViewForm form(QString::fromStdString((work.path() / "report.html").string()),
                       QString::fromStdString(templates.string()), host);
  const fs::path pdf = out.path() / "report.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  form.Print(&printer);
  const std::string bytes = ReadFileBytes(pdf);
  // Checks the PDF header, at least one page object and the end marker, without parsing the file.
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
  EXPECT_NE(bytes.rfind("%%EOF"), std::string::npos);
}

TEST_F(ReportViewFormTest, SavesWebPageTwiceAndWebArchive) {
  TReportViewForm form(QString::fromStdString((work.path() / "report.html").string()),
                       QString::fromStdString(templates.string()), host);
  fs::create_directories(out.path() / "img");
  // A stale picture and page are written first, so the checks below show that saving replaces
  // existing files.
  WriteFileAtomic(out.path() / "img" / "radio_on.gif", "old");
  WriteFileAtomic(out.path() / "saved.html", "old");
  // The first save names no extension. The second names saved.html, whose bytes must then equal
  // the rendered page.
  ASSERT_TRUE(form.SaveHtml(QString::fromStdString((out.path() / "saved").string())));
  ASSERT_TRUE(form.SaveHtml(QString::fromStdString((out.path() / "saved.html").string())));
  EXPECT_EQ(ReadFileBytes(out.path() / "saved.html"), ReadFileBytes(work.path() / "report.html"));
  EXPECT_EQ(ReadFileBytes(out.path() / "img" / "radio_on.gif"), ReadFileBytes(templates / "img" / "radio_on.gif"));
  EXPECT_TRUE(fs::exists(out.path() / "img" / "user_answ.gif"));

  // SaveMht is given the name without an extension, and the archive is read back from saved.mht.
  ASSERT_TRUE(form.SaveMht(QString::fromStdString((out.path() / "saved").string())));
  const std::string archive = ReadFileBytes(out.path() / "saved.mht");
  // Opened in a browser, the archive shows every picture of the page.
  ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "Install Debian's chromium (scripts/install-deps.sh).";
  // The archive check runs a Node script that drives chromium with playwright-core. Both must be
  // installed, or the test fails with the install hint.
  ASSERT_TRUE(fs::exists(zv::testing::TestToolsDir() + "/node_modules/playwright-core/package.json"))
      << "Install playwright-core into " << zv::testing::TestToolsDir() << " (scripts/install-deps.sh).";
  std::string output;
  EXPECT_EQ(
      zv::testing::RunProgram({"node", std::string(ZV_FIXTURES) + "../reports_ui/archive_pictures_driver.js",
                               zv::testing::TestToolsDir(), "/usr/bin/chromium", (out.path() / "saved.mht").string()},
                              output),
      0)
      << output;
  // The driver prints one JSON object per picture. Each must have finished loading with a nonzero
  // width and height, so an unresolved reference shows as complete false or a zero size.
  const std::regex picture_re(R"re(\{"src":"([^"]*)","complete":(true|false),"width":(\d+),"height":(\d+)\})re");
  int shown = 0;
  for (auto m = std::sregex_iterator(output.begin(), output.end(), picture_re); m != std::sregex_iterator(); ++m) {
    ++shown;
    EXPECT_EQ((*m)[2], "true") << (*m)[1];
    EXPECT_GT(std::stoi((*m)[3]), 0) << (*m)[1];
    EXPECT_GT(std::stoi((*m)[4]), 0) << (*m)[1];
  }
  // The fixture's result answers a true/false and a multiple-response question: a mark per answer.
  EXPECT_GE(shown, 5) << output;

  // The parts after the page: each picture once, its bytes those of the file, and the archived page
  // refers to it by the "cid:" address of its Content-ID.
  std::map<std::string, std::string> part_of_cid;  // "cid:..." -> decoded body
  const std::string id_header = "Content-ID: <";
  // Each Content-ID header starts a part. Its body begins after the next blank line and runs to
  // the first '-', which base64 text never contains, so the loop stops at the boundary line.
  for (std::size_t at = archive.find(id_header); at != std::string::npos; at = archive.find(id_header, at + 1)) {
    const std::size_t id_end = archive.find(">\r\n", at);
    const std::size_t body = archive.find("\r\n\r\n", at) + 4;
    std::string encoded;
    for (std::size_t p = body; p < archive.size() && archive[p] != '-'; ++p) {
      if (archive[p] != '\r' && archive[p] != '\n') encoded += archive[p];
    }
    part_of_cid["cid:" + archive.substr(at + id_header.size(), id_end - at - id_header.size())] =
        DecodeBase64String(encoded);
  }
  // The page part is found by its text/html Content-Type, and its body is read as base64 up to the
  // boundary in the same way.
  const std::size_t page_body = archive.find("\r\n\r\n", archive.find("Content-Type: text/html")) + 4;
  std::string page_encoded;
  for (std::size_t p = page_body; p < archive.size() && archive[p] != '-'; ++p) {
    if (archive[p] != '\r' && archive[p] != '\n') page_encoded += archive[p];
  }
  const std::string archived_page = DecodeBase64String(page_encoded);
  for (const char* picture : {"radio_on.gif", "radio_off.gif", "check_on.gif", "check_off.gif", "user_answ.gif"}) {
    const std::string bytes = ReadFileBytes(templates / "img" / picture);
    std::string cid;
    // A picture is matched to its part by bytes, not by name, so the check does not depend on how
    // the Content-IDs are spelled.
    for (const auto& [address, body] : part_of_cid) {
      if (body == bytes) cid = address;
    }
    ASSERT_FALSE(cid.empty()) << picture;
    EXPECT_NE(archived_page.find("src=\"" + cid + "\""), std::string::npos) << picture;
    // The archived page must hold only the cid: address for the picture, with no relative img/
    // reference left.
    EXPECT_EQ(archived_page.find(std::string("img/") + picture), std::string::npos) << picture;
  }

  // Saving into a folder that does not exist returns false. The host must have received exactly
  // one message over the whole test.
  EXPECT_FALSE(form.SaveHtml(QString::fromStdString((out.path() / "missing" / "x.html").string())));
  EXPECT_EQ(host.messages.size(), 1u);
}

// Saved into a folder another user may write, under a name where a link was planted: the page takes
// the link's place, and the file the link named stays as it was.
TEST_F(ReportViewFormTest, SavingOverAPlantedLinkReplacesTheLink) {
  TReportViewForm form(QString::fromStdString((work.path() / "report.html").string()),
                       QString::fromStdString(templates.string()), host);
  TempFolder elsewhere;
  WriteFileAtomic(elsewhere.path() / "victim.html", "theirs");
  // The link stands where the page will be saved. The checks below require the save to replace the
  // link itself and leave the target's "theirs" content untouched.
  fs::create_symlink(elsewhere.path() / "victim.html", out.path() / "saved.html");
  ASSERT_TRUE(form.SaveHtml(QString::fromStdString((out.path() / "saved.html").string())));
  EXPECT_EQ(ReadFileBytes(elsewhere.path() / "victim.html"), "theirs");
  EXPECT_FALSE(fs::is_symlink(out.path() / "saved.html"));
  EXPECT_EQ(ReadFileBytes(out.path() / "saved.html"), ReadFileBytes(work.path() / "report.html"));
}

}  // namespace
}  // namespace zv
