#include "publish/export_quiz.h"

#include <cctype>
#include <set>
#include <system_error>
#include <vector>

#include "document/category.h"
#include "document/file_helpers.h"
#include "document/folders.h"
#include "document/grades.h"
#include "document/question.h"
#include "document/quiz.h"
#include "document/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/beneath.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "publish/course_files.h"
#include "publish/device_fonts.h"
#include "publish/player_movie.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

void AddContentWhenPresent(TExportData& data, const fs::path& file, const std::string& destination = {}) {
  if (RegularFileExists(file)) data.AddContentFile(file.string(), destination);
}

// A server script: the quiz's own edited copy in the working folder, else the data tree's.
void AddScript(TExportData& data, const TQuiz& quiz, const std::string& name, const std::string& url) {
  const fs::path own = quiz.QuizFolder / name;
  const fs::path file = RegularFileExists(own) ? own : fs::path(ResolveDataPath(AppFolders().PhpFolder + name));
  AddContentWhenPresent(data, file, UrlToFileName(url));
}

// The quiz's result addresses as the PHP array of the mail script's allow-list.
std::string PhpAddressList(const std::string& emails) {
  std::string list;
  std::size_t start = 0;
  while (start <= emails.size()) {
    std::size_t end = emails.find_first_of(";,", start);
    if (end == std::string::npos) end = emails.size();
    const std::string address = TrimText(std::string_view(emails).substr(start, end - start));
    start = end + 1;
    if (address.empty()) continue;
    if (!list.empty()) list += ", ";
    list += '\'';
    for (const char c : address) {
      if (c == '\'' || c == '\\') list += '\\';
      list += c;
    }
    list += '\'';
  }
  return "[" + list + "]";
}

// The mail script goes out with the quiz's own result addresses as the only ones it mails to.
void AddMailScript(TExportData& data, const TQuiz& quiz, const std::string& url) {
  const std::string name = "sendemail.php";
  const fs::path own = quiz.QuizFolder / name;
  const fs::path source = RegularFileExists(own) ? own : fs::path(ResolveDataPath(AppFolders().PhpFolder + name));
  if (!RegularFileExists(source)) return;
  std::string script = ReadFileBytes(source);
  const std::string empty_list = "$ZV_ALLOWED_RECIPIENTS = [];";
  if (const std::size_t at = script.find(empty_list); at != std::string::npos) {
    script.replace(at, empty_list.size(), "$ZV_ALLOWED_RECIPIENTS = " + PhpAddressList(quiz.Emails) + ";");
  }
  const fs::path deployed = BuildFolder(quiz) / name;
  WriteFileAtomic(deployed, script);
  AddContentWhenPresent(data, deployed, UrlToFileName(url));
}

// The store's own rule for a quiz id: the key file is named after it.
bool IsStoreQuizId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

void AddLibrary(TExportData& data, const std::string& name) {
  AddContentWhenPresent(data, ResolveDataPath(AppFolders().PhpFolder + name));
}

// Closes the wait window whatever way the build ends.
class WaitScope {
 public:
  WaitScope(ExportHost& host, const std::string& text) : host_(host) { host_.BeginWait(text); }
  ~WaitScope() { host_.EndWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  ExportHost& host_;
};

// Empties the file set when the export ends, however it ends.
struct ClearOnExit {
  ~ClearOnExit() { ExportData().Clear(); }
};

bool Fail(ExportHost& host, const std::string& reason) {
  host.ShowError(Text(Msg::CannotExportQuiz), reason);
  return false;
}

// The emulator's device-font files: the faces and their licence.
bool IsDeviceFontFile(const fs::path& file) {
  const std::string name = file.filename().string();
  return file.extension() == ".ttf" || name == "LICENSE_DEJAVU";
}

// The page script with its list of device fonts replaced by the given file names (none: the emulator fetches no
// font).
std::string WithDeviceFonts(std::string script, const std::vector<std::string>& files) {
  const std::string list = "var zvDeviceFonts = [";
  const std::size_t at = script.find(list);
  const std::size_t end = at == std::string::npos ? at : script.find("];", at);
  std::string names;
  for (const std::string& f : files) names += (names.empty() ? "\"" : ", \"") + f + "\"";
  if (end != std::string::npos) script.replace(at + list.size(), end - at - list.size(), names);
  return script;
}

std::vector<std::string> ContentNames(const TExportData& data) {
  std::vector<std::string> names;
  for (const auto& f : data.Content) names.push_back(DeliveredName(f));
  return names;
}

// The quiz id named by a package folder's owner file; empty when there is none. The folder lies in
// the output folder, which others may write: it and its owner file are reached without a link.
std::string PackageOwner(const fs::path& folder) {
  const UniqueFd base = OpenBaseFolder(folder.parent_path());
  const std::optional<std::string> text =
      base ? ReadFileBeneath(base.get(), folder.filename() / kPackageOwnerFile, 4096) : std::nullopt;
  return text ? TrimText(text->substr(0, text->find('\n'))) : std::string();
}

// Whether the package may be delivered into `folder`: a new or empty folder, or this quiz's own
// package when the author agrees to replace it. Another quiz's package, or files of unknown
// origin, are never replaced. False after a message, or when the author declined.
bool MayUsePackageFolder(const TQuiz& quiz, ExportHost& host, const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (!fs::exists(status)) return true;
  if (!fs::is_directory(status)) return Fail(host, TextF(Msg::PackageFolderNotEmpty, {folder.string()}));
  const std::string owner = PackageOwner(folder);
  if (owner.empty()) {
    if (fs::is_empty(folder, ec) && !ec) return true;
    return Fail(host, TextF(Msg::PackageFolderNotEmpty, {folder.string()}));
  }
  if (owner != quiz.QuizId) return Fail(host, TextF(Msg::PackageOfAnotherQuiz, {folder.string()}));
  return host.Confirm(TextF(Msg::ReplacePackage, {folder.string()}));
}

// Makes the package folder and marks it as this quiz's.
bool PreparePackageFolder(const TQuiz& quiz, ExportHost& host, const fs::path& folder) {
  const UniqueFd base = OpenBaseFolder(folder.parent_path());
  const UniqueFd package = base ? OpenFolderBeneath(base.get(), folder.filename(), true) : UniqueFd();
  if (!package || !WriteFileBeneath(package.get(), kPackageOwnerFile, quiz.QuizId + "\n")) {
    return Fail(host, TextF(Msg::CannotCreatePackageFolder, {folder.string()}));
  }
  return true;
}

}  // namespace

fs::path PackageFolder(const TQuiz& quiz) {
  const bool course =
      quiz.ExportFormat == TExportFormat::Flash && quiz.ReportingEnabled &&
      (quiz.ReportingMethod == TReportingMethod::Aicc || quiz.ReportingMethod == TReportingMethod::Scorm);
  if (!course || quiz.ZipFlash || quiz.ExportOutput != TExportOutput::Disk) return {};
  const std::string suffix = ZipSuffix(quiz);
  return fs::path(quiz.OutputFolder) / (quiz.FileTitle + suffix.substr(0, suffix.size() - std::string(".zip").size()));
}

fs::path WriteReadKeyFile(TQuiz& quiz) {
  if (!IsStoreQuizId(quiz.QuizId)) return {};
  if (!IsValidReadKey(quiz.ReadKey)) {
    quiz.ReadKey = NewReadKey();
    quiz.ReadKeyUnsaved = true;
  }
  // Letters and digits only (checked above), so the key needs no quoting inside the PHP string.
  const fs::path file = EnsureBuildFolder(quiz) / ("readkey-" + quiz.QuizId + ".php");
  WriteFileAtomic(file,
                  "<?php\n// The key that opens this quiz's results for reading.\nreturn '" + quiz.ReadKey + "';\n");
  if (quiz.ReadKeyUnsaved) quiz.SetModified(true);
  return file;
}

fs::path WriteDeployedQuizFile(const TQuiz& quiz) {
  if (!IsStoreQuizId(quiz.QuizId)) return {};
  std::string ids, answers;
  for (const auto& category : quiz.Categories) {
    for (const auto& q : category->Questions) {
      ids += (ids.empty() ? "" : ", ") + std::to_string(q->Id);
      std::string answer_ids;
      for (const auto& a : q->Answers) answer_ids += (answer_ids.empty() ? "" : ", ") + std::to_string(a->Id);
      answers += (answers.empty() ? "" : ", ") + std::to_string(q->Id) + " => [" + answer_ids + "]";
    }
  }
  // The player writes the title as plain text with XML escapes: at most six bytes for each byte of it.
  const std::string title_bytes = std::to_string(6 * quiz.Title.size());
  const fs::path file = EnsureBuildFolder(quiz) / ("quiz-" + quiz.QuizId + ".php");
  WriteFileAtomic(file,
                  "<?php\n// The quiz as published: the store takes only results of these questions and their "
                  "answers.\nreturn ['questions' => [" +
                      ids + "], 'answers' => [" + answers + "], 'title_bytes' => " + title_bytes + "];\n");
  return file;
}

std::string ZipSuffix(const TQuiz& quiz) {
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Aicc) return "_aicc.zip";
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Scorm)
    return quiz.ScoVersion == TScoVersion::Scorm12 ? "_scorm12.zip" : "_scorm2004.zip";
  return ".zip";
}

void CollectQuizMedia(const TQuiz& quiz, TExportData& data) {
  if (quiz.ShowIntroduction) {
    AddContentWhenPresent(data, quiz.GetIntroAudioFileName());
    AddContentWhenPresent(data, quiz.GetIntroImageFileName());
  }
  for (const auto& category : quiz.Categories) {
    for (const auto& q : category->Questions) {
      AddContentWhenPresent(data, q->GetAudioFileName());
      // The player plays the right and wrong recordings with feedback by question and by answer alike.
      if (q->FeedbackMode != TFeedbackMode::None) {
        AddContentWhenPresent(data, q->GetCorrectAudioFileName());
        AddContentWhenPresent(data, q->GetWrongAudioFileName());
      }
      AddContentWhenPresent(data, q->GetReviewAudioFileName());
      // An answer's own recording plays when the answer is chosen, whatever the feedback.
      for (const auto& a : q->Answers) AddContentWhenPresent(data, a->GetAudioFileName());
      AddContentWhenPresent(data, q->GetMediaFileName());
    }
  }
  if (!quiz.ShowResult) {
    AddContentWhenPresent(data, quiz.GetInfoAudioFileName());
  } else {
    // With grades, a score that falls in no grade's range takes the pass or fail sound.
    AddContentWhenPresent(data, quiz.GetPassAudioFileName());
    AddContentWhenPresent(data, quiz.GetFailAudioFileName());
    if (quiz.ResultType == TResultType::GradeLevel) {
      for (const auto& grade : quiz.Grades.Items) AddContentWhenPresent(data, grade->GetAudioFileName(quiz.QuizFolder));
    }
  }
  // The player offers the certificate on every pass when it is on, with grades and without a result shown too.
  if (quiz.Certificate) {
    AddContentWhenPresent(data, quiz.QuizFolder / "certificate.jpg");
    AddContentWhenPresent(data, quiz.QuizFolder / "certificate.xml");
  }
  bool scripts = false;
  if (quiz.AskPassword && quiz.PasswordMethod == TPasswordMethod::OnlineCheck) {
    AddScript(data, quiz, "login.php", quiz.PasswordUrl);
    scripts = true;
  }
  // No hosted service stands behind the save and mail presets: the player then calls the script of the
  // same name beside the quiz, so the export deploys it there.
  // The results store's learners are offered their result as a file when the store refuses it, through the
  // same script, so it goes out with the store too.
  const bool store = quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Scorevault;
  if (quiz.Design.SaveButton || store) {
    AddScript(
        data, quiz, "savetodisk.php",
        quiz.Design.SavePreset || quiz.Design.SaveUrl.empty() ? std::string("savetodisk.php") : quiz.Design.SaveUrl);
    scripts = true;
  }
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::SendEmail) {
    AddMailScript(data, quiz, quiz.SendEmailPreset ? std::string("sendemail.php") : quiz.SendEmailUrl);
    AddLibrary(data, "class.phpmailer.php");
    AddLibrary(data, "class.smtp.php");
    scripts = true;
  }
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::ServerScript) {
    AddScript(data, quiz, "reportscore.php", quiz.ScriptScoreUrl);
    AddLibrary(data, "class.xml2array.php");
    scripts = true;
  }
  // Under the name the scripts require it by.
  if (scripts)
    AddContentWhenPresent(data, ResolveDataPath(AppFolders().PhpFolder + kScriptAnswerFile), kScriptAnswerFile);
}

bool ExportQuiz(TQuiz& quiz, ExportHost& host, const BuildContext& context) {
  if (!host.CheckSyntax()) return Fail(host, Text(Msg::ExportSyntaxErrors));
  TExportData& data = ExportData();
  data.Clear();
  ClearOnExit clear_on_exit;
  BuildContext build = context;
  build.PreviewBuild = false;  // an export is never a preview
  const std::string n = quiz.FileTitle;
  const bool flash = quiz.ExportFormat == TExportFormat::Flash;
  const bool standalone = quiz.ExportFormat == TExportFormat::Standalone;
  std::string suffix;
  const bool disk = quiz.ExportOutput == TExportOutput::Disk;

  // The output folder is checked before the build, which can take long; a course package that
  // would replace another one's files is refused, and replacing its own asked about, before it too.
  if (disk && !CheckExportLocation(host, fs::path(quiz.OutputFolder))) return false;
  const fs::path package = PackageFolder(quiz);
  if (!package.empty() && !MayUsePackageFolder(quiz, host, package)) return false;

  // There is no hosted results store: a quiz set to use one is pointed at the author's own server,
  // where this export deploys the store, before the movie takes in the address.
  if ((flash || standalone) && quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Scorevault &&
      quiz.ScorevaultPreset) {
    std::string url = quiz.ScorevaultUrl;
    if (!host.AskResultsServer(url)) return false;
    quiz.ScorevaultUrl = url;
    quiz.ScorevaultPreset = false;
    quiz.SetModified(true);
  }

  try {
    const fs::path w = EnsureBuildFolder(quiz);
    if (flash || standalone) {
      host.StoreQuizRevision();
      WaitScope wait(host, Text(Msg::Exporting));
      BuildPlayerMovie(quiz, build, false);
    }

    if (flash) {
      data.AddContentFile(MainMovieFile(quiz).string());
      data.AddContentFile(DataMovieFile(quiz).string());
      CollectQuizMedia(quiz, data);
      // The SWF emulator beside the movie: browsers without a Flash player play the quiz through it. Its device
      // fonts go out only for a quiz that shows device text (a browser fetches them all before the first
      // screen). A quiz whose letters the faces lack gets the build's font movie in their place.
      const bool device_text = ShowsDeviceText(quiz);
      const fs::path font_movie = DeviceFontMovieFile(quiz);
      const bool ship_faces = device_text && !RegularFileExists(font_movie);
      for (const fs::path& f : EmulatorFiles()) {
        const bool face = f.extension() == ".ttf";
        if (!IsDeviceFontFile(f) || (face ? ship_faces : device_text)) data.AddContentFile(f.string());
      }
      if (device_text && !ship_faces) data.AddContentFile(font_movie.string());
      // The page script is delivered with the movies.
      const fs::path ieupdate = w / "ieupdate.js";
      try {
        std::string script = ReadFileBytes(ResolveDataPath(AppFolders().HtmlFolder + "ieupdate.js"));
        if (!ship_faces) {
          script = WithDeviceFonts(
              script, device_text ? std::vector<std::string>{kDeviceFontMovieName} : std::vector<std::string>{});
        }
        WriteFileAtomic(ieupdate, script);
      } catch (const std::exception&) {
        return Fail(host, Text(Msg::FilesNotCopied));
      }
      const fs::path page = w / (n + ".html");
      if (!WriteHtmlWrapper(quiz, build, page)) return Fail(host, Text(Msg::HtmlPageNotWritten));
      data.AddRootFile(page.string());
      if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Aicc) {
        WriteAiccFiles(quiz);
        for (const char* ext : {".des", ".cst", ".crs", ".au", "_comm.html", "_main.html", "_results.html"}) {
          data.AddRootFile((w / (n + ext)).string());
        }
      } else if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Scorm) {
        std::vector<std::string> content = ContentNames(data);
        content.push_back("ieupdate.js");
        if (!WriteScormManifest(quiz, content)) return Fail(host, Text(Msg::ManifestNotWritten));
        data.AddRootFile((w / "imsmanifest.xml").string());
        // One run-time wrapper serves both versions; the page names its own.
        data.AddRootFile(ResolveDataPath(AppFolders().HtmlFolder + "APIWrapper.js"));
        // The schema files the manifest names, beside it as the package format expects.
        for (const fs::path& f : ScormSchemaFiles(quiz.ScoVersion)) data.AddRootFile(f.string());
      }
      data.AddContentFile(ieupdate.string());

      if (quiz.ZipFlash) {
        suffix = ZipSuffix(quiz);
        // A staging folder left by an earlier failed run must not stop this one.
        const fs::path staging = w / "zip";
        std::error_code ec;
        fs::remove_all(staging, ec);
        fs::create_directories(staging, ec);
        if (!fs::is_directory(staging, ec)) return Fail(host, Text(Msg::StagingNotCreated));
        if (!CopyExportFiles(quiz, host, staging)) {
          fs::remove_all(staging, ec);
          return false;
        }
        fs::remove(staging / n / kExportListFile, ec);
        const bool zipped = ZipExportFolder(quiz, staging, suffix);
        fs::remove_all(staging, ec);
        if (!zipped) return Fail(host, Text(Msg::ZipNotWritten));
        data.Clear();
        data.AddRootFile((w / (n + suffix)).string());
      }
    } else if (standalone) {
      data.AddContentFile(MainMovieFile(quiz).string());
      data.AddContentFile(DataMovieFile(quiz).string());
      CollectQuizMedia(quiz, data);
      // The Windows player program is not part of this version's set; the rest is delivered.
      const fs::path config = w / "standalone.xml";
      WritePlayerConfig(quiz, config);
      data.AddContentFile(config.string());
      if (quiz.StandalonePlatform == TStandalonePlatform::Windows && quiz.AutorunCd) {
        std::string folder = w.string() + "/";
        if (!WriteAutorunInf(n + ".exe", folder)) return Fail(host, Text(Msg::AutorunNotWritten));
        data.AddRootFile((w / "autorun.inf").string());
      }
    } else {
      const fs::path document = w / (n + ".doc");
      if (!host.ExportToWord(quiz, document)) return Fail(host, Text(Msg::DocumentNotWritten));
      data.AddRootFile(document.string());
    }
  } catch (const Error& e) {
    return Fail(host, e.what());
  }

  // Two files under one name would leave the published quiz without one of them (a quiz named
  // "data", or named like a question's media file, or a script address naming another file).
  for (const auto* list : {&data.Root, &data.Content}) {
    std::set<std::string> names;
    for (const auto& f : *list) {
      if (!names.insert(DeliveredName(f)).second) {
        return Fail(host, TextF(Msg::DuplicateExportName, {DeliveredName(f)}));
      }
    }
  }

  const fs::path target = package.empty() ? fs::path(quiz.OutputFolder) : package;
  if (!package.empty() && !PreparePackageFolder(quiz, host, package)) return false;
  // A package folder is reached from the output folder, as everything else below it.
  const bool delivered = !disk ? host.Upload(quiz, data)
                         : package.empty()
                             ? CopyExportFiles(quiz, host, target)
                             : CopyExportFiles(quiz, host, target.parent_path(), target.filename().string());
  if (!delivered) return false;

  if (disk) {
    const std::string l = (target / "").string();
    std::string view, select;
    if (flash) {
      view = select = l + n + ".html";
      if (quiz.ZipFlash) {
        view.clear();
        select = l + n + suffix;
      }
    } else if (standalone) {
      select = l + n;  // the content folder: the player program itself is not delivered
    } else {
      view = select = l + n + ".doc";
    }
    ExportHost::Written written{l, {}, select};
    for (const auto& f : data.Root) written.names.push_back(DeliveredName(f));
    if (!data.Content.empty()) written.names.push_back(n + "/");
    host.ExportFinished(written);
    if (quiz.ViewOutput && !view.empty()) host.OpenOutput(view);
    if (quiz.OpenFolder && !select.empty()) host.RevealOutput(select);
  }
  if (standalone) host.ShowNotice(Text(Msg::StandaloneNoPlayer));
  // The system's address reaches the course only when the system starts it, so the export cannot tell
  // whether the two share an origin; the author learns what the course needs of the system.
  if (flash && quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Aicc)
    host.ShowNotice(Text(Msg::AiccNeedsTheSystemsOrigin));
  return true;
}

}  // namespace zv
