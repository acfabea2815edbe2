// The Preview command's gate and failure path, the preview folder and browser page it lays out,
// and the result files it saves.

#include "publish/ui/preview_command.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "platform/user_folders.h"
#include "publish/build_context.h"
#include "publish_ui/preview_fakes.h"
#include "reports/result_xml.h"
#include "tests/build_paths.h"
#include "widgets/flash/flash_runtime.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using zv_test::FakeFactory;
using zv_test::RecordingPreviewHost;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

class PreviewCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonFolders();
    // The build's data tree, where the emulator was copied when it is installed.
    SetDataTreeRoots(ZV_APP_DEPOT, quiz_dir_.path().toStdString() + "/overlay/");
    quiz_ = std::make_unique<TQuiz>();
    quiz_->FileTitle = "My Quiz";
    quiz_->Settings.Title = "My Quiz";
  }
  void TearDown() override {
    quiz_.reset();
    FinalizeCommonFolders();
  }

  QTemporaryDir quiz_dir_;
  std::unique_ptr<TQuiz> quiz_;
  RecordingPreviewHost host_;
  FakeFactory factory_;
};

TEST_F(PreviewCommandTest, SyntaxErrorsStopThePreviewBeforeTheBuild) {
  host_.syntax_ok = false;
  ShowQuizPreview(nullptr, *quiz_, host_, factory_.Make());
  ASSERT_EQ(host_.errors.size(), 1);
  EXPECT_EQ(host_.errors[0], QStringLiteral("Cannot preview quiz.|There are syntax errors, please see 'Syntax Check' "
                                            "window for errors."));
  EXPECT_TRUE(host_.waits.isEmpty());
  EXPECT_EQ(factory_.last, nullptr);
}

TEST_F(PreviewCommandTest, AFailedBuildIsReportedAndEndsTheWait) {
  // A working folder that is a file: the build folder cannot be made.
  const fs::path blocked = quiz_->QuizFolder / "blocked";
  Write(blocked, "x");
  quiz_->QuizFolder = blocked;
  ShowQuizPreview(nullptr, *quiz_, host_, factory_.Make());
  ASSERT_EQ(host_.errors.size(), 1);
  EXPECT_TRUE(host_.errors[0].startsWith(QStringLiteral("Cannot preview quiz.|")));
  EXPECT_EQ(host_.waits, QStringList({"Building...", "end"}));
  EXPECT_EQ(factory_.last, nullptr);  // no preview window
}

TEST_F(PreviewCommandTest, PreviewFolderHoldsWhatTheMovieLoadsAndTheBrowserPage) {
  auto category = std::make_unique<TCategory>(quiz_.get());
  auto question = std::make_unique<TQuestion>(category.get());
  question->Id = 7;
  question->MediaType = zv::TMediaType::Picture;
  const fs::path picture = question->GetMediaFileName();
  category->Questions.push_back(std::move(question));
  quiz_->Categories.push_back(std::move(category));
  Write(picture, "\xFF\xD8\xFF\xD9");
  // Movies as a build leaves them; the main movie has a folder of its own.
  EnsureBuildFolder(*quiz_);
  Write(MainMovieFile(*quiz_), "FWS\x08main");
  Write(DataMovieFile(*quiz_),
        "CWS\x06"
        "data");

  const fs::path movie = PreparePreviewFolder(*quiz_);
  const fs::path folder = movie.parent_path();
  EXPECT_EQ(movie.filename(), "My Quiz.swf");
  EXPECT_EQ(Read(movie), Read(MainMovieFile(*quiz_)));
  EXPECT_EQ(Read(folder / "data.swf"), Read(DataMovieFile(*quiz_)));
  EXPECT_EQ(Read(folder / picture.filename()), Read(picture));

  std::string opened;
  ASSERT_TRUE(WriteBrowserPreview(*quiz_, [&](const std::string& page) {
    opened = page;
    return true;
  }));
  // The page goes to the browser over HTTP from 127.0.0.1, under a path token of its own.
  const QUrl address(QString::fromStdString(opened));
  EXPECT_EQ(address.scheme(), QStringLiteral("http"));
  EXPECT_EQ(address.host(), QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(address.path().endsWith(QStringLiteral("/My%20Quiz.html")) ||
              address.path(QUrl::FullyDecoded).endsWith(QStringLiteral("/My Quiz.html")))
      << opened;
  const std::string html = Read(folder / "My Quiz.html");
  // The page names the movie beside it and loads its scripts from beside it.
  EXPECT_NE(html.find("\"My%20Quiz.swf\""), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"ieupdate.js\""), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "ieupdate.js"));
  if (!FlashRuntimeFolder().empty()) {
    EXPECT_NE(html.find("src=\"ruffle.js\""), std::string::npos);
    EXPECT_LT(html.find("ruffle.js"), html.find("</head>"));
    EXPECT_TRUE(fs::exists(folder / "ruffle.js"));
  }
  // A later preview starts from an empty folder.
  Write(folder / "stale.swf", "x");
  PreparePreviewFolder(*quiz_);
  EXPECT_FALSE(fs::exists(folder / "stale.swf"));
}

TEST_F(PreviewCommandTest, ResultFilesAreBase64OfTheUtf8Text) {
  QTemporaryDir dir;
  const std::string xml = "<quiz><general><user>J\xC3\xB6rg \xE6\x9D\x8E</user></general></quiz>";
  QString suggested;
  const QString chosen = dir.filePath(QStringLiteral("results.txt"));
  ASSERT_TRUE(SaveResultFile(nullptr, quiz_.get(), xml, host_, [&](const QString& s) {
    suggested = s;
    return chosen;
  }));
  EXPECT_EQ(suggested,
            QString::fromStdString(GetSpecialFolder(ShellFolder::kDesktop)) + QStringLiteral("My Quiz_report.qresult"));
  const std::string written = Read((chosen + QStringLiteral(".qresult")).toStdString());
  EXPECT_EQ(written.find('<'), std::string::npos);  // Base64, not the XML
  EXPECT_EQ(ResultFileText(written), xml);

  // Cancelled: nothing written, nothing reported. No quiz: no dialog at all.
  EXPECT_TRUE(SaveResultFile(nullptr, quiz_.get(), xml, host_, [](const QString&) { return QString(); }));
  bool asked = false;
  EXPECT_TRUE(SaveResultFile(nullptr, nullptr, xml, host_, [&](const QString&) {
    asked = true;
    return QString();
  }));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(host_.errors.isEmpty());

  EXPECT_FALSE(SaveResultFile(nullptr, quiz_.get(), xml, host_,
                              [&](const QString&) { return dir.filePath(QStringLiteral("missing/r.qresult")); }));
  EXPECT_EQ(host_.errors, QStringList({"Cannot save quiz result file.|"}));
}

}  // namespace
}  // namespace zv
