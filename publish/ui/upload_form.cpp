/*
 * Runs an upload job on a worker thread while a tool window shows log and error lines. Execute
 * builds the job, shows the window modally, then removes the scratch files, and returns true only
 * when the upload succeeded. The first show schedules Start 100 ms later. The worker creates a
 * client from the factory and runs UploadFiles with the shared cancel flag. A PostingSink queues
 * each line to the window's thread, and a final queued call to Finished records the result.
 */
#include "publish/ui/upload_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/error.h"
#include "publish/export_host.h"

namespace zv {

namespace {

// Hands every line over to the window's thread; lines posted after the window went are dropped.
class PostingSink : public UploadSink {
 public:
  using Post = std::function<void(QString, int, int)>;
  explicit PostingSink(QPointer<QObject> target, Post post) : target_(std::move(target)), post_(std::move(post)) {}
  void AddLogLine(const std::string& text, int list, int mode) override {
    const QString line = QString::fromStdString(text);
    QMetaObject::invokeMethod(
        target_, [post = post_, line, list, mode] { post(line, list, mode); }, Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> target_;
  Post post_;
};

}  // namespace

TUploadForm::TUploadForm(UploadJob job, ClientFactory factory, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      job_(std::move(job)),
      factory_(std::move(factory)) {
  setWindowTitle(tr("  Uploading ..."));
  auto* root = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  lbLog = new QListWidget(pages);
  lbErrors = new QListWidget(pages);
  pages->addTab(lbLog, tr("Log"));
  pages->addTab(lbErrors, tr("Errors"));
  root->addWidget(pages, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btCancel = new QPushButton(tr("Cancel"), this);
  buttons->addWidget(btCancel);
  root->addLayout(buttons);
  connect(btCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
  resize(420, 320);
}

TUploadForm::~TUploadForm() {
  cancel_ = true;
  // Setting the flag and joining keeps the worker from outliving the job, factory and flag it
  // uses.
  if (worker_.joinable()) worker_.join();
}

bool TUploadForm::Execute(TQuiz& quiz, const TExportData& files, ExportHost& host, QWidget* parent,
                          ClientFactory factory) {
  UploadJob job;
  try {
    job = MakeUploadJob(quiz, files, host);
  } catch (const Error& e) {
    host.ShowError(Text(Msg::CannotExportQuiz), e.what());
    // The scratch is removed on this failure path as well as after the window closes.
    RemoveUploadScratch(quiz);
    return false;
  }
  TUploadForm form(std::move(job), std::move(factory), parent);
  form.exec();
  RemoveUploadScratch(quiz);
  return form.tag() == 1;
}

void TUploadForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!started_) QTimer::singleShot(100, this, [this] { Start(); });
}

void TUploadForm::Start() {
  if (started_) return;
  started_ = true;
  QPointer<QObject> self(this);
  worker_ = std::thread([this, self] {
    // Lines go through the QPointer, so they reach AddLogLine only while the window exists.
    PostingSink sink(self, [this](QString line, int list, int mode) { AddLogLine(line, list, mode); });
    bool ok = false;
    {
      auto client = factory_();
      // The client is destroyed inside this scope, before Finished is posted.
      ok = UploadFiles(job_, *client, sink, cancel_);
    }
    QMetaObject::invokeMethod(
        self, [this, ok] { Finished(ok); }, Qt::QueuedConnection);
  });
}

void TUploadForm::AddLogLine(const QString& text, int list, int mode) {
  // List 0 is the errors list and any other value is the log. Mode 1 overwrites the last line
  // instead of adding one. An error also brings its tab to the front.
  QListWidget* box = list == 0 ? lbErrors : lbLog;
  if (mode == 1 && box->count() > 0) {
    box->item(box->count() - 1)->setText(text);
  } else {
    box->addItem(text);
  }
  box->setCurrentRow(box->count() - 1);
  if (list == 0) pages->setCurrentWidget(lbErrors);
}

void TUploadForm::Finished(bool ok) {
  if (worker_.joinable()) worker_.join();
  tag_ = ok ? 1 : 2;
  // A disabled button means Cancel was pressed. The window then closes itself once the worker
  // stops; otherwise it stays open until the author presses OK.
  const bool cancelled = !btCancel->isEnabled();
  btCancel->setText(tr("OK"));
  btCancel->setEnabled(true);
  btCancel->setFocus();
  if (cancelled) close();
}

void TUploadForm::CancelClicked() {
  // Once the upload has finished, the button reads OK and simply closes.
  if (tag_ > 0) {
    close();
    return;
  }
  btCancel->setEnabled(false);
  cancel_ = true;
}

void TUploadForm::closeEvent(QCloseEvent* event) {
  // While the upload runs, tag is 0 and closing is refused. reject applies the same rule to
  // Escape.
  if (tag_ == 0) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TUploadForm::reject() {
  if (tag_ > 0) QDialog::reject();
}

}  // namespace zv
