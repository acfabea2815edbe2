#pragma once
// Uploading an export's file set to the quiz's FTP server: the root files into the configured
// path, the content files into a folder named after the quiz, the results-store script or the
// revisions where the reporting method needs them, every step reported to a log and an error list.
// Runs on any thread: it touches neither the quiz nor the results database, only the job.

#include <atomic>
#include <string>
#include <vector>

#include "publish/export_data.h"
#include "publish/ftp_client.h"
#include "publish/ftp_profile.h"

namespace zv {

class TQuiz;
class ExportHost;

struct UploadJob {
  FtpRecord Record;
  std::string Title;  // the quiz's file title: the content folder's name
  TExportData Files;
  // The results-store script to deliver into "storage/" (empty: none), and the answer functions it requires,
  // delivered beside it as kScriptAnswerFile.
  std::string StorageScript;
  std::string StorageAnswerFile;
  // The quiz's read key file and its question list, delivered beside the script under their own
  // names (empty: none).
  std::string ReadKeyFile;
  std::string DeployedQuizFile;
  // The store's limits, delivered beside the script only when the server has none there yet, so
  // that limits the author raised on the server stay (empty: none).
  std::string StoreSettings;
  // Revision files to deliver into "revisions/" in this order as "revision1.xml" ...
  bool UploadRevisions = false;
  std::vector<std::string> RevisionFiles;
};

// Where the upload reports: list 0 the errors, 1 the log; mode 0 appends, 1 replaces the last line.
class UploadSink {
 public:
  virtual ~UploadSink() = default;
  virtual void AddLogLine(const std::string& text, int list, int mode) = 0;
};

// Mode given to uploaded server scripts: readable by the web server, writable only by the owner.
inline constexpr const char* kScriptMode = "644";

// The validation texts of a record, in order; empty when it can be used.
std::vector<std::string> ValidateFtpRecord(const FtpRecord& record);
// The host name to connect to: a leading "ftp://", a "user@" part and a trailing path are taken
// off; the name itself is never changed.
std::string FtpHostName(const std::string& server);

// Prepares the job of the export now in `files`: revision files are written through the host into
// a folder of the build (the caller removes it with RemoveUploadScratch). Throws zv::Error.
UploadJob MakeUploadJob(TQuiz& quiz, const TExportData& files, ExportHost& host);
void RemoveUploadScratch(const TQuiz& quiz);

// The whole transfer; true when every file arrived with its size. `cancel` is read at every
// progress step and between transfers.
bool UploadFiles(const UploadJob& job, FtpClient& client, UploadSink& sink, const std::atomic<bool>& cancel);

}  // namespace zv
