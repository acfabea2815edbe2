/*
 * Builds the report viewer dialog: a strip of flat buttons above a QTextBrowser that loads the
 * rendered page file. Printing goes through a print preview, whose paint requests call Print on
 * the browser's document. Saving as HTML copies the page file into the chosen folder, then the
 * pictures from the template folder. Saving as MHT hands both paths to SaveWebArchive. Both save
 * paths report a failure through the host and return false.
 */
#include "reports/ui/report_view_form.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/beneath.h"
#include "platform/error.h"
#include "reports/mhtml_writer.h"
#include "reports/result_report.h"
#include "widgets/qt_text.h"

namespace zv {

namespace {

QString T(const char* text) { return QCoreApplication::translate("TReportViewForm", text); }

// The comparison ignores case, so "Report.HTML" keeps its name while "report" becomes
// "report.html".
QString WithExtension(QString file, const QString& extension) {
  if (!file.endsWith(extension, Qt::CaseInsensitive)) file += extension;
  return file;
}

// The hint doubles as the accessible name, so buttons whose text is short or empty still have a
// readable name.
QToolButton* FlatButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setText(text);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}

}  // namespace

TReportViewForm::TReportViewForm(const QString& file, const QString& template_folder, ReportsHost& host,
                                 QWidget* parent)
    : QDialog(parent), file_(file), template_folder_(template_folder), host_(host) {
  setWindowTitle(T("Report"));
  auto* top = new QWidget(this);
  top->setFixedHeight(30);
  auto* top_layout = new QHBoxLayout(top);
  top_layout->setContentsMargins(4, 2, 4, 2);
  top_layout->setSpacing(2);
  auto* bt_save_mht = FlatButton(top, T("mht"), T("Save - Web archive, single file(*.mht)"));
  auto* bt_save_html = FlatButton(top, T("html"), T("Save - Webpage(*.html)"));
  auto* separator = new QFrame(top);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* bt_print = FlatButton(top, QString(), T("Print"));
  bt_print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  bt_print->setText(T("Print"));
  bt_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QToolButton* b : {bt_save_mht, bt_save_html}) {
    b->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  top_layout->addWidget(bt_save_mht);
  top_layout->addWidget(bt_save_html);
  top_layout->addWidget(separator);
  top_layout->addWidget(bt_print);
  top_layout->addStretch(1);
  connect(bt_save_mht, &QToolButton::clicked, this, [this] { btSaveMhtClick(); });
  connect(bt_save_html, &QToolButton::clicked, this, [this] { btSaveHtmlClick(); });
  connect(bt_print, &QToolButton::clicked, this, [this] { btPrintClick(); });

  // A rich-text browser runs no scripts and follows no links by itself.
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->setFrameShape(QFrame::NoFrame);
  // The page is loaded from the file itself, so relative picture links resolve against the file's
  // folder.
  browser_->setSource(QUrl::fromLocalFile(file_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(browser_, 1);
  resize(831, 641);
}

void TReportViewForm::ShowReport(const QString& file, const QString& template_folder, ReportsHost& host,
                                 QWidget* parent) {
  // The dialog lives on the stack; exec() blocks until the author closes it.
  TReportViewForm form(file, template_folder, host, parent);
  form.exec();
}

void TReportViewForm::Print(QPrinter* printer) { browser_->document()->print(printer); }

void TReportViewForm::btPrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  // The preview can ask for a paint more than once, for example after a page setup change, and
  // each request renders the whole document again.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { Print(p); });
  preview.exec();
}

QString TReportViewForm::DefaultFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TReportViewForm::btSaveHtmlClick() {
  const QString file =
      QFileDialog::getSaveFileName(this, T("Save"), DefaultFolder() + "/report.html", T("Webpage(*.html)"));
  // An empty name means the dialog was cancelled.
  if (!file.isEmpty()) SaveHtml(file);
}

void TReportViewForm::btSaveMhtClick() {
  const QString file = QFileDialog::getSaveFileName(this, T("Save"), DefaultFolder() + "/report.mht",
                                                    T("Web archive, single file(*.mht)"));
  if (!file.isEmpty()) SaveMht(file);
}

bool TReportViewForm::SaveHtml(const QString& chosen) {
  namespace fs = std::filesystem;
  const fs::path target(Utf8FromQt(WithExtension(chosen, ".html")));
  const fs::path source(Utf8FromQt(file_));
  std::error_code ec;
  // When the target does not exist, equivalent() fails into ec and returns false, so the copy
  // runs; only saving over the page file itself skips it.
  if (!fs::equivalent(source, target, ec)) {
    // Written beside the chosen name and renamed over it, as every saved file: in a folder others
    // write, a link planted under that name is replaced, never written through.
    const UniqueFd dir = OpenBaseFolder(target.parent_path());
    if (!dir || !CopyFileBeneath(source, dir.get(), target.filename())) {
      // errno is taken at once, before building the message can change it.
      const int error = errno;
      host_.ShowMessage(MessageKind::Error, Utf8FromQt(T("The page could not be saved.")),
                        target.string() + ": " + std::strerror(error));
      return false;
    }
  }
  // The pictures the page shows go beside it; one that cannot be copied is left out.
  CopyReportPictures(fs::path(Utf8FromQt(template_folder_)), target.parent_path(), true);
  return true;
}

bool TReportViewForm::SaveMht(const QString& chosen) {
  try {
    // SaveWebArchive reports every failure as a thrown zv::Error, which becomes the message's
    // detail.
    SaveWebArchive(std::filesystem::path(Utf8FromQt(file_)),
                   std::filesystem::path(Utf8FromQt(WithExtension(chosen, ".mht"))));
  } catch (const Error& e) {
    host_.ShowMessage(MessageKind::Error, Utf8FromQt(T("The web archive could not be saved.")), e.what());
    return false;
  }
  return true;
}

}  // namespace zv
