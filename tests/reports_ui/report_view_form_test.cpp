// The report viewer over a page rendered from the shipped templates: what it shows, printing to a
// PDF file, and saving as a web page and as a web archive.
#include "reports/ui/report_view_form.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "reports/reports_fakes.h"
#include "reports/result_report.h"
#include "reports_ui_fakes.h"
#include "workspace/qt_test_app.h"

namespace zv {
namespace {

[[maybe_unused]] ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);

namespace fs = std::filesystem;

const char* const kRevision =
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
    result = Replaced(result, "<user>O'Brien</user>", "<user>&lt;b&gt;O'Brien&lt;/b&gt;</user>");
    RenderResultReport(kRevision, result, {false, "Class"}, templates, work.path() / "report.html");
  }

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
  EXPECT_FALSE(text.contains("<?=$"));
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
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
  EXPECT_NE(bytes.rfind("%%EOF"), std::string::npos);
}

TEST_F(ReportViewFormTest, SavesWebPageTwiceAndWebArchive) {
  TReportViewForm form(QString::fromStdString((work.path() / "report.html").string()),
                       QString::fromStdString(templates.string()), host);
  fs::create_directories(out.path() / "img");
  WriteFileAtomic(out.path() / "img" / "radio_on.gif", "old");
  WriteFileAtomic(out.path() / "saved.html", "old");
  ASSERT_TRUE(form.SaveHtml(QString::fromStdString((out.path() / "saved").string())));
  ASSERT_TRUE(form.SaveHtml(QString::fromStdString((out.path() / "saved.html").string())));
  EXPECT_EQ(ReadFileBytes(out.path() / "saved.html"), ReadFileBytes(work.path() / "report.html"));
  EXPECT_EQ(ReadFileBytes(out.path() / "img" / "radio_on.gif"), ReadFileBytes(templates / "img" / "radio_on.gif"));
  EXPECT_TRUE(fs::exists(out.path() / "img" / "user_answ.gif"));

  ASSERT_TRUE(form.SaveMht(QString::fromStdString((out.path() / "saved").string())));
  const std::string archive = ReadFileBytes(out.path() / "saved.mht");
  // Every picture the page shows is one part of the archive, its bytes those of the file.
  const std::string page = ReadFileBytes(work.path() / "report.html");
  for (const char* picture : {"radio_on.gif", "radio_off.gif", "check_on.gif", "check_off.gif", "user_answ.gif"}) {
    const std::string location = "Content-Location: file://" + (work.path() / "img" / picture).string() + "\r\n\r\n";
    const std::size_t at = archive.find(location);
    ASSERT_NE(at, std::string::npos) << picture;
    const std::size_t body = at + location.size();
    std::string encoded;
    for (std::size_t p = body; p < archive.size() && archive[p] != '-'; ++p) {
      if (archive[p] != '\r' && archive[p] != '\n') encoded += archive[p];
    }
    EXPECT_EQ(DecodeBase64String(encoded), ReadFileBytes(templates / "img" / picture)) << picture;
  }

  EXPECT_FALSE(form.SaveHtml(QString::fromStdString((out.path() / "missing" / "x.html").string())));
  EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
}  // namespace zv
