/*
 * Turns a quiz's export into an UploadJob and carries it out over an FtpClient, reporting each
 * step to an UploadSink. MakeUploadJob gathers the record, the files and, depending on the
 * reporting method, store scripts or freshly written revision files. UploadFiles runs one Upload,
 * which validates, connects, enters the configured path, sends the root files, then the content
 * files into the title folder with its storage subfolder, then the revisions. Each failure path
 * ends in Fail, which disconnects and logs the cannot-upload line.
 */
#include "publish/ftp_upload.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "publish/build_context.h"
#include "publish/export_host.h"
#include "publish/export_quiz.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr int kErrors = 0, kLog = 1;
constexpr int kAppend = 0, kReplace = 1;

// MakeUploadJob empties and refills this folder with revision files; RemoveUploadScratch deletes
// it.
fs::path ScratchFolder(const TQuiz& quiz) { return BuildFolder(quiz) / "upload-revisions"; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// One upload run: the sequence with its shared failure ending.
class Upload {
 public:
  Upload(const UploadJob& job, FtpClient& client, UploadSink& sink, const std::atomic<bool>& cancel)
      : job_(job), client_(client), sink_(sink), cancel_(cancel) {}

  bool Run() {
    const auto problems = ValidateFtpRecord(job_.Record);
    for (const auto& p : problems) sink_.AddLogLine(p, kErrors, kAppend);
    // Every validation text is logged before the run stops, not only the first.
    if (!problems.empty()) return Fail();

    const FtpRecord& r = job_.Record;
    FtpConnection c{FtpHostName(r.Server), r.Port, r.Passive, r.UserName, r.Password, {}, 0, r.Tls};
    // The proxy is used only with a nonzero port; validation has already required a proxy server
    // in that case.
    if (r.ProxyPort != 0) {
      c.ProxyHost = r.ProxyServer;
      c.ProxyPort = r.ProxyPort;
    }
    // Disconnects first so each run logs in afresh on this client.
    client_.Disconnect();
    // Each step appends a line, then replaces it with the same text plus the ok or failed suffix.
    sink_.AddLogLine(Text(Msg::FtpAuthentication), kLog, kAppend);
    try {
      client_.Connect(c);
    } catch (const Error& e) {
      sink_.AddLogLine(std::string(Text(Msg::FtpAuthentication)) + Text(Msg::FtpFailed), kLog, kReplace);
      sink_.AddLogLine(e.what(), kErrors, kAppend);
      return Fail();
    }
    sink_.AddLogLine(std::string(Text(Msg::FtpAuthentication)) + Text(Msg::FtpOk), kLog, kReplace);

    sink_.AddLogLine(Text(Msg::FtpChangingPath), kLog, kAppend);
    // An empty path means the server's root.
    if (!TryChangeDir(r.Path.empty() ? "/" : r.Path)) {
      ChangingPathFailed();
      sink_.AddLogLine(Text(Msg::FtpPathMissing), kErrors, kAppend);
      return Fail();
    }
    sink_.AddLogLine(std::string(Text(Msg::FtpChangingPath)) + Text(Msg::FtpOk), kLog, kReplace);

    for (const auto& f : job_.Files.Root) {
      if (!Transfer(f.Source, DeliveredName(f), false)) return false;
    }

    // With content files the run stays inside the title folder afterwards, as only the storage
    // step climbs back out with "..", so the revisions folder is made below it; without them it
    // goes below the configured path.
    if (!job_.Files.Content.empty()) {
      if (!EnterOrMake(job_.Title)) return FolderFailed(Msg::FtpNoContentDir);
      for (const auto& f : job_.Files.Content) {
        const std::string name = DeliveredName(f);
        if (!Transfer(f.Source, name, false)) return false;
        // Only lower-case ".php" names are server scripts to the web servers this targets.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0) TryCommand(ChmodScript(name));
      }
      if (!job_.StorageScript.empty()) {
        if (!TryChangeDir("storage")) {
          // MKD's failure is ignored; whether the folder exists is decided by the next change.
          TryCommand("MKD storage");
          // The results store writes its data below this folder as the web server's user.
          if (!TryCommand("SITE CHMOD 777 storage")) {
            sink_.AddLogLine(Text(Msg::FtpNoStorageChmod), kLog, kReplace);
          }
          if (!TryChangeDir("storage")) return FolderFailed(Msg::FtpNoStorageDir);
        }
        // The store script always arrives as pipe.php; the read key and deployed quiz files keep
        // their local file names.
        std::vector<std::pair<std::string, std::string>> scripts = {{job_.StorageScript, "pipe.php"}};
        if (!job_.StorageAnswerFile.empty()) scripts.emplace_back(job_.StorageAnswerFile, kScriptAnswerFile);
        for (const std::string& file : {job_.ReadKeyFile, job_.DeployedQuizFile}) {
          if (!file.empty()) scripts.emplace_back(file, fs::path(file).filename().string());
        }
        // Settings go up only when the server has no file of that name; any Size error counts as
        // missing.
        if (!job_.StoreSettings.empty() && !RemoteFileExists(kStoreSettingsFile)) {
          scripts.emplace_back(job_.StoreSettings, kStoreSettingsFile);
        }
        // These go as ASCII, and a refused chmod aborts the upload, unlike the content .php files,
        // whose chmod failures are ignored.
        for (const auto& [source, name] : scripts) {
          if (!Transfer(source, name, true)) return false;
          try {
            client_.SendCmd(ChmodScript(name));
          } catch (const Error& e) {
            return TransferFailed(e.what());
          }
        }
        TryChangeDir("..");
      }
    }

    if (job_.UploadRevisions) {
      if (!EnterOrMake("revisions")) return FolderFailed(Msg::FtpNoRevisionsDir);
      for (std::size_t i = 0; i < job_.RevisionFiles.size(); ++i) {
        if (!Transfer(job_.RevisionFiles[i], "revision" + std::to_string(i + 1) + ".xml", true)) return false;
      }
    }

    client_.Disconnect();
    sink_.AddLogLine(Text(Msg::FtpAllUploaded), kLog, kAppend);
    return true;
  }

 private:
  static std::string ChmodScript(const std::string& name) {
    return std::string("SITE CHMOD ") + kScriptMode + " " + name;
  }

  // The shared ending of every failure; it returns false so callers can write return Fail().
  bool Fail() {
    client_.Disconnect();
    sink_.AddLogLine(Text(Msg::FtpCannotUpload), kLog, kAppend);
    return false;
  }

  void ChangingPathFailed() {
    sink_.AddLogLine(std::string(Text(Msg::FtpChangingPath)) + Text(Msg::FtpFailed), kLog, kReplace);
  }

  bool FolderFailed(Msg reason) {
    ChangingPathFailed();
    sink_.AddLogLine(Text(reason), kErrors, kAppend);
    return Fail();
  }

  bool TransferFailed(const std::string& message) {
    // Once cancel is set, the canceled text replaces whatever error the client reported.
    sink_.AddLogLine(cancel_ ? std::string(Text(Msg::FtpCanceled)) : message, kErrors, kAppend);
    return Fail();
  }

  bool TryChangeDir(const std::string& path) {
    try {
      client_.ChangeDir(path);
      return true;
    } catch (const Error&) {
      return false;
    }
  }

  bool RemoteFileExists(const std::string& name) {
    try {
      return client_.Size(name) >= 0;
    } catch (const Error&) {
      return false;
    }
  }

  bool TryCommand(const std::string& command) {
    try {
      client_.SendCmd(command);
      return true;
    } catch (const Error&) {
      return false;
    }
  }

  // A MakeDir error is ignored; only the second ChangeDir decides success.
  bool EnterOrMake(const std::string& folder) {
    if (TryChangeDir(folder)) return true;
    try {
      client_.MakeDir(folder);
    } catch (const Error&) {
    }
    return TryChangeDir(folder);
  }

  bool Transfer(const std::string& source, const std::string& name, bool ascii) {
    if (cancel_) return TransferFailed(Text(Msg::FtpCanceled));
    std::error_code ec;
    // A size that cannot be read counts as 0, which turns off percentages and makes the final
    // check expect an empty remote file.
    const auto size = fs::file_size(source, ec);
    const std::int64_t local = ec ? 0 : static_cast<std::int64_t>(size);
    try {
      try {
        // The old remote file is deleted first; an error, as when none exists, is ignored.
        client_.Delete(name);
      } catch (const Error&) {
      }
      sink_.AddLogLine(TextF(Msg::FtpUploading, {name}), kLog, kAppend);
      int last = -1;
      client_.Put(source, name, ascii, [&](std::int64_t written) {
        if (cancel_) return false;
        if (local > 0) {
          // Percent of the local size, capped at 100: 1500 of 2000 bytes gives 75; a line replaces
          // the previous one only when the whole percent changes.
          const int percent = static_cast<int>(std::min<std::int64_t>(written * 100 / local, 100));
          if (percent != last) {
            last = percent;
            sink_.AddLogLine(name + " ... " + std::to_string(percent) + "%", kLog, kReplace);
          }
        }
        return true;
      });
      // Cancel is checked again after Put, so a set flag is reported as canceled instead of going
      // on to the size check.
      if (cancel_) return TransferFailed(Text(Msg::FtpCanceled));
      // The remote size must equal the local one exactly; a Size error goes to the catch below.
      if (client_.Size(name) != local) {
        sink_.AddLogLine(TextF(Msg::FtpNotUploaded, {name}), kErrors, kAppend);
        return Fail();
      }
    } catch (const Error& e) {
      return TransferFailed(e.what());
    }
    return true;
  }

  const UploadJob& job_;
  FtpClient& client_;
  UploadSink& sink_;
  const std::atomic<bool>& cancel_;
};

}  // namespace

std::vector<std::string> ValidateFtpRecord(const FtpRecord& r) {
  std::vector<std::string> out;
  if (TrimText(r.Server).empty() || FtpHostName(r.Server).empty()) out.push_back(Text(Msg::FtpServerEmpty));
  if (r.Port <= 0 || r.Port > 65535) out.push_back(Text(Msg::FtpPortEmpty));
  if (r.UserName.empty() && !r.Password.empty()) out.push_back(Text(Msg::FtpUserEmpty));
  // The two proxy checks together require both proxy fields or neither.
  if (r.ProxyServer.empty() && r.ProxyPort != 0) out.push_back(Text(Msg::FtpProxyServerEmpty));
  if (!r.ProxyServer.empty() && r.ProxyPort == 0) out.push_back(Text(Msg::FtpProxyPortEmpty));
  return out;
}

std::string FtpHostName(const std::string& server) {
  std::string host = TrimText(server);
  if (StartsWithIgnoreCase(host, "ftp://")) host.erase(0, 6);
  if (const auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  if (const auto slash = host.find('/'); slash != std::string::npos) host.erase(slash);
  return host;
}

UploadJob MakeUploadJob(TQuiz& quiz, const TExportData& files, ExportHost& host) {
  UploadJob job;
  job.Record = QuizFtpRecord(quiz);
  job.Title = quiz.FileTitle;
  job.Files = files;
  // Store scripts are added only with reporting on, that reporting method chosen and
  // ScorevaultPreset off.
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Scorevault &&
      !quiz.Settings.ScorevaultPreset) {
    job.StorageScript = ResolveDataPath(AppFolders().PhpFolder + "storage/pipe.php");
    job.StorageAnswerFile = ResolveDataPath(AppFolders().PhpFolder + kScriptAnswerFile);
    job.ReadKeyFile = WriteReadKeyFile(quiz).string();
    job.DeployedQuizFile = WriteDeployedQuizFile(quiz).string();
    job.StoreSettings = ResolveDataPath(AppFolders().PhpFolder + "storage/" + kStoreSettingsFile);
  }
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::ServerScript) {
    job.UploadRevisions = true;
    const fs::path folder = ScratchFolder(quiz);
    std::error_code ec;
    // Old revision files are removed first; only a failure to create the folder throws, since
    // create_directories clears the error code on success.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) throw Error(Msg::RevisionsNotWritten);
    host.SaveRevisionFiles(folder);
    // Collects revision1.xml, revision2.xml and so on until the first number with no regular file,
    // so a gap ends the list.
    for (int i = 1;; ++i) {
      const fs::path file = folder / ("revision" + std::to_string(i) + ".xml");
      if (!fs::is_regular_file(file, ec)) break;
      job.RevisionFiles.push_back(file.string());
    }
  }
  return job;
}

void RemoveUploadScratch(const TQuiz& quiz) {
  std::error_code ec;
  fs::remove_all(ScratchFolder(quiz), ec);
}

bool UploadFiles(const UploadJob& job, FtpClient& client, UploadSink& sink, const std::atomic<bool>& cancel) {
  return Upload(job, client, sink, cancel).Run();
}

}  // namespace zv
