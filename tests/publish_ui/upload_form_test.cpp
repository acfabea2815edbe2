// The upload window: the transfer runs off the window's thread with the log posted back, the
// window cannot be closed while it runs, and Cancel stops a transfer under way.

#include "publish/ui/upload_form.h"

#include <QListWidget>
#include <QPushButton>
#include <thread>

#include "platform/error.h"
#include "publish_ui_fixture.h"

namespace zv_test {
namespace {

using zv::FtpClient;
using zv::TUploadForm;

// A server that accepts everything; Put reports progress until it is told to stop, when `endless`.
struct FakeClient : FtpClient {
  bool endless = false;
  std::int64_t size = 0;
  std::thread::id* thread = nullptr;
  void Connect(const zv::FtpConnection&) override {
    if (thread) *thread = std::this_thread::get_id();
  }
  void Disconnect() override {}
  void ChangeDir(const std::string&) override {}
  void MakeDir(const std::string&) override {}
  void Delete(const std::string&) override {}
  void Put(const std::string&, const std::string&, bool, const Progress& progress) override {
    for (std::int64_t sent = 0; endless || sent <= size; sent += 1) {
      if (!progress(std::min(sent, size))) throw zv::Error(zv::Msg::FtpFailed, "aborted");
      // An endless upload paces itself like a slow line, so the window's log is not flooded; nothing waits on it.
      if (endless) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::int64_t Size(const std::string&) override { return size; }
  void SendCmd(const std::string&) override {}
};

class UploadFormTest : public PublishUiTest {
 protected:
  zv::UploadJob Job() {
    zv::UploadJob job;
    job.Record = {"host", 21, "/", true, "u", "p", "", 0};
    job.Title = "Quiz";
    Write(scratch_ / "a.html", "12345");
    job.Files.AddRootFile((scratch_ / "a.html").string());
    return job;
  }
  static QStringList Lines(QListWidget* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->item(i)->text();
    return l;
  }
};

TEST_F(UploadFormTest, LogArrivesFromTheWorkerAndOkCloses) {
  std::thread::id worker;
  TUploadForm form(Job(), [&] {
    auto c = std::make_unique<FakeClient>();
    c->size = 5;
    c->thread = &worker;
    return c;
  });
  form.show();
  ASSERT_TRUE(zv_test::PumpUntil([&] { return form.tag() != 0; }, 10000, "the upload to end"));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(form.tag(), 1);
  const QStringList log = Lines(form.lbLog);
  EXPECT_TRUE(log.contains("Authentication ... OK"));
  EXPECT_TRUE(log.contains("a.html ... 100%"));
  EXPECT_EQ(log.last(), "***All files have beed uploaded");
  EXPECT_EQ(form.btCancel->text(), "OK");
  form.btCancel->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(UploadFormTest, CancelStopsAndTheWindowClosesItself) {
  TUploadForm form(Job(), [] {
    auto c = std::make_unique<FakeClient>();
    c->size = 5;
    c->endless = true;
    return c;
  });
  form.show();
  ASSERT_TRUE(zv_test::PumpUntil([&] { return form.lbLog->count() >= 3; }, 10000, "three lines of the upload's log"));
  // Running: closing is refused.
  form.close();
  EXPECT_TRUE(form.isVisible());
  form.btCancel->click();
  EXPECT_FALSE(form.btCancel->isEnabled());
  ASSERT_TRUE(zv_test::PumpUntil([&] { return form.tag() != 0; }, 10000, "the cancelled upload to end"));
  EXPECT_EQ(form.tag(), 2);
  EXPECT_EQ(Lines(form.lbErrors), QStringList{"Upload canceled at user's request"});
  EXPECT_EQ(Lines(form.lbLog).last(), "***Cannot upload files");
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace zv_test
