#pragma once
// The report viewer: one result's page in a browser without scripts, with print preview (and
// from there printing or a PDF file) and saving as a web page or a single-file web archive.

#include <QDialog>
#include <QTextBrowser>
#include <QToolButton>

#include "reports/reports_host.h"

class QPrinter;

namespace zv {

class TReportViewForm : public QDialog {
 public:
  // `template_folder` is the data tree's "Report" folder, whose pictures go beside a saved page.
  TReportViewForm(const QString& file, const QString& template_folder, ReportsHost& host, QWidget* parent = nullptr);

  // Shows the page modally.
  static void ShowReport(const QString& file, const QString& template_folder, ReportsHost& host, QWidget* parent);

  void btPrintClick();
  void btSaveHtmlClick();
  void btSaveMhtClick();
  // Save as web page / web archive into the given file (the extension is added when missing);
  // false after a reported failure.
  bool SaveHtml(const QString& file);
  bool SaveMht(const QString& file);
  // Paints the page onto the printer, as the print preview and a PDF file show it.
  void Print(QPrinter* printer);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QString DefaultFolder() const;

  QString file_;
  QString template_folder_;
  ReportsHost& host_;
  QTextBrowser* browser_ = nullptr;
};

}  // namespace zv
