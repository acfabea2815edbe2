#pragma once
// "  Uploading ...": sends an export's file set to the quiz's FTP server on a worker thread and
// shows the log and the errors as they come. The window cannot be closed while the upload runs;
// Cancel stops the running transfer, and after the end the button reads "OK" and closes.

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "publish/ftp_upload.h"

class QListWidget;
class QPushButton;
class QTabWidget;

namespace zv {

class ExportHost;
class TQuiz;

class TUploadForm : public QDialog {
  Q_OBJECT

 public:
  using ClientFactory = std::function<std::unique_ptr<FtpClient>()>;

  TUploadForm(UploadJob job, ClientFactory factory, QWidget* parent = nullptr);
  ~TUploadForm() override;

  // The export host's upload: prepares the job (revision files through the host), shows the
  // window modally and returns true when every file arrived.
  static bool Execute(TQuiz& quiz, const TExportData& files, ExportHost& host, QWidget* parent = nullptr,
                      ClientFactory factory = MakeCurlFtpClient);

  // 0 running, 1 finished, 2 failed.
  int tag() const { return tag_; }
  // Starts the upload on its thread (the window does so 100 ms after it is shown).
  void Start();

  QTabWidget* pages = nullptr;
  QListWidget* lbErrors = nullptr;
  QListWidget* lbLog = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void AddLogLine(const QString& text, int list, int mode);
  void Finished(bool ok);
  void CancelClicked();

  UploadJob job_;
  ClientFactory factory_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  int tag_ = 0;
  bool started_ = false;
};

}  // namespace zv
