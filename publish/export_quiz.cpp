#include "publish/export_quiz.h"

// In this file, in order: helpers for the file set (scripts, the mail script's address list, the
// wait window, device fonts, package folders and their owner); the public pieces (package folder,
// key and deployed quiz files, zip suffix, the quiz's media); ExportRun, one export step by step
// (syntax, place, build, collect, deliver, open the result); ExportQuiz, which reports a failure.

#include <cctype>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "document/environment/file_helpers.h"
#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/grades.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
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
    script.replace(at, empty_list.size(), "$ZV_ALLOWED_RECIPIENTS = " + PhpAddressList(quiz.Settings.Emails) + ";");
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

// Removes a folder of the build when the step that made it ends, however it ends.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(fs::path folder) : folder_(std::move(folder)) {}
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  fs::path folder_;
};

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
// origin, are never replaced (zv::Error). False when the author declined.
bool MayUsePackageFolder(const TQuiz& quiz, ExportHost& host, const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (!fs::exists(status)) return true;
  const auto refused = [&](Msg reason) { return Error(reason, TextF(reason, {folder.string()})); };
  if (!fs::is_directory(status)) throw refused(Msg::PackageFolderNotEmpty);
  // Said before anything is built or asked; the delivery judges the folder it opens again.
  const UniqueFd base = OpenBaseFolder(folder.parent_path());
  const UniqueFd package = base ? OpenFolderBeneath(base.get(), folder.filename()) : UniqueFd();
  if (package && !HeldByUserAlone(package.get())) throw refused(Msg::ExportPathNotOwn);
  const std::string owner = PackageOwner(folder);
  if (owner.empty()) {
    if (fs::is_empty(folder, ec) && !ec) return true;
    throw refused(Msg::PackageFolderNotEmpty);
  }
  if (owner != quiz.Settings.QuizId) throw refused(Msg::PackageOfAnotherQuiz);
  return host.Confirm(TextF(Msg::ReplacePackage, {folder.string()}));
}

// Makes the package folder and marks it as this quiz's.
void PreparePackageFolder(const TQuiz& quiz, const fs::path& folder) {
  const UniqueFd base = OpenBaseFolder(folder.parent_path());
  const UniqueFd package = base ? OpenFolderBeneath(base.get(), folder.filename(), true) : UniqueFd();
  if (!package || !WriteFileBeneath(package.get(), kPackageOwnerFile, quiz.Settings.QuizId + "\n")) {
    throw Error(Msg::CannotCreatePackageFolder, TextF(Msg::CannotCreatePackageFolder, {folder.string()}));
  }
}

}  // namespace

fs::path PackageFolder(const TQuiz& quiz) {
  const bool course = quiz.Settings.ExportFormat == TExportFormat::Flash && quiz.Settings.ReportingEnabled &&
                      (quiz.Settings.ReportingMethod == TReportingMethod::Aicc ||
                       quiz.Settings.ReportingMethod == TReportingMethod::Scorm);
  if (!course || quiz.Settings.ZipFlash || quiz.Settings.ExportOutput != TExportOutput::Disk) return {};
  const std::string suffix = ZipSuffix(quiz);
  return fs::path(quiz.Settings.OutputFolder) /
         (quiz.FileTitle + suffix.substr(0, suffix.size() - std::string(".zip").size()));
}

fs::path WriteReadKeyFile(TQuiz& quiz) {
  if (!IsStoreQuizId(quiz.Settings.QuizId)) return {};
  if (!IsValidReadKey(quiz.Settings.ReadKey)) {
    quiz.Settings.ReadKey = NewReadKey();
    quiz.ReadKeyUnsaved = true;
  }
  // Letters and digits only (checked above), so the key needs no quoting inside the PHP string.
  const fs::path file = EnsureBuildFolder(quiz) / ("readkey-" + quiz.Settings.QuizId + ".php");
  WriteFileAtomic(
      file, "<?php\n// The key that opens this quiz's results for reading.\nreturn '" + quiz.Settings.ReadKey + "';\n");
  if (quiz.ReadKeyUnsaved) quiz.SetModified(true);
  return file;
}

fs::path WriteDeployedQuizFile(const TQuiz& quiz) {
  if (!IsStoreQuizId(quiz.Settings.QuizId)) return {};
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
  const std::string title_bytes = std::to_string(6 * quiz.Settings.Title.size());
  const fs::path file = EnsureBuildFolder(quiz) / ("quiz-" + quiz.Settings.QuizId + ".php");
  WriteFileAtomic(file,
                  "<?php\n// The quiz as published: the store takes only results of these questions and their "
                  "answers.\nreturn ['questions' => [" +
                      ids + "], 'answers' => [" + answers + "], 'title_bytes' => " + title_bytes + "];\n");
  return file;
}

std::string ZipSuffix(const TQuiz& quiz) {
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Aicc) return "_aicc.zip";
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Scorm)
    return quiz.Settings.ScoVersion == TScoVersion::Scorm12 ? "_scorm12.zip" : "_scorm2004.zip";
  return ".zip";
}

void CollectQuizMedia(const TQuiz& quiz, TExportData& data) {
  if (quiz.Settings.ShowIntroduction) {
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
  if (!quiz.Settings.ShowResult) {
    AddContentWhenPresent(data, quiz.GetInfoAudioFileName());
  } else {
    // With grades, a score that falls in no grade's range takes the pass or fail sound.
    AddContentWhenPresent(data, quiz.GetPassAudioFileName());
    AddContentWhenPresent(data, quiz.GetFailAudioFileName());
    if (quiz.Settings.ResultType == TResultType::GradeLevel) {
      for (const auto& grade : quiz.Grades.Items) AddContentWhenPresent(data, grade->GetAudioFileName(quiz.QuizFolder));
    }
  }
  // The certificate goes out whenever it is on (the player offers it on a pass by the passing score, result shown).
  if (quiz.Settings.Certificate) {
    AddContentWhenPresent(data, quiz.QuizFolder / "certificate.jpg");
    AddContentWhenPresent(data, quiz.QuizFolder / "certificate.xml");
  }
  bool scripts = false;
  if (quiz.Settings.AskPassword && quiz.Settings.PasswordMethod == TPasswordMethod::OnlineCheck) {
    AddScript(data, quiz, "login.php", quiz.Settings.PasswordUrl);
    scripts = true;
  }
  // No hosted service stands behind the save and mail presets: the player then calls the script of the
  // same name beside the quiz, so the export deploys it there.
  // The results store's learners are offered their result as a file when the store refuses it, through the
  // same script, so it goes out with the store too.
  const bool store = quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Scorevault;
  if (quiz.Design.SaveButton || store) {
    AddScript(
        data, quiz, "savetodisk.php",
        quiz.Design.SavePreset || quiz.Design.SaveUrl.empty() ? std::string("savetodisk.php") : quiz.Design.SaveUrl);
    scripts = true;
  }
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::SendEmail) {
    AddMailScript(data, quiz,
                  quiz.Settings.SendEmailPreset ? std::string("sendemail.php") : quiz.Settings.SendEmailUrl);
    AddLibrary(data, "class.phpmailer.php");
    AddLibrary(data, "class.smtp.php");
    scripts = true;
  }
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::ServerScript) {
    AddScript(data, quiz, "reportscore.php", quiz.Settings.ScriptScoreUrl);
    AddLibrary(data, "class.xml2array.php");
    scripts = true;
  }
  // Under the name the scripts require it by.
  if (scripts)
    AddContentWhenPresent(data, ResolveDataPath(AppFolders().PhpFolder + kScriptAnswerFile), kScriptAnswerFile);
}

namespace {

// One export, step by step. Each step throws zv::Error when it fails and leaves the message to the
// driver. A step that returns false ends the export without one: the author declined or cancelled a
// question, or the upload window has shown how the upload ended. The file set in progress is
// emptied when the export ends, however it ends.
class ExportRun {
 public:
  ExportRun(TQuiz& quiz, ExportHost& host, const BuildContext& context)
      : quiz_(quiz),
        host_(host),
        build_(context),
        data_(ExportData()),
        n_(quiz.FileTitle),
        flash_(quiz.Settings.ExportFormat == TExportFormat::Flash),
        standalone_(quiz.Settings.ExportFormat == TExportFormat::Standalone),
        disk_(quiz.Settings.ExportOutput == TExportOutput::Disk) {
    build_.PreviewBuild = false;  // an export is never a preview
    data_.Clear();
  }
  ~ExportRun() { data_.Clear(); }
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  void CheckSyntax() {
    if (!host_.CheckSyntax()) throw Error(Msg::ExportSyntaxErrors);
  }

  // The output folder is checked before the build, which can take long; a course package that
  // would replace another one's files is refused, and replacing its own asked about, before it too.
  // False when the author declined that, or cancelled the question for the results server.
  bool CheckPlace() {
    if (disk_) CheckExportLocation(fs::path(quiz_.Settings.OutputFolder));
    package_ = PackageFolder(quiz_);
    if (!package_.empty() && !MayUsePackageFolder(quiz_, host_, package_)) return false;

    // There is no hosted results store: a quiz set to use one is pointed at the author's own server,
    // where this export deploys the store, before the movie takes in the address.
    if ((flash_ || standalone_) && quiz_.Settings.ReportingEnabled &&
        quiz_.Settings.ReportingMethod == TReportingMethod::Scorevault && quiz_.Settings.ScorevaultPreset) {
      std::string url = quiz_.Settings.ScorevaultUrl;
      if (!host_.AskResultsServer(url)) return false;
      quiz_.Settings.ScorevaultUrl = url;
      quiz_.Settings.ScorevaultPreset = false;
      quiz_.SetModified(true);
    }
    return true;
  }

  // The movies, or the document, into the build folder.
  void Build() {
    w_ = EnsureBuildFolder(quiz_);
    if (flash_ || standalone_) {
      host_.StoreQuizRevision();
      WaitScope wait(host_, Text(Msg::Exporting));
      BuildPlayerMovie(quiz_, build_, false);
    } else {
      host_.ExportToWord(quiz_, DocumentFile());
    }
  }

  // The file set: what was built, the media and scripts beside it, and the pages and course files
  // written for it.
  void Collect() {
    if (flash_) {
      CollectFlash();
    } else if (standalone_) {
      CollectStandalone();
    } else {
      data_.AddRootFile(DocumentFile().string());
    }
    CheckDeliveredNames();
  }

  // Into the output folder (or the course package's folder in it), or through the upload window.
  // False when the upload did not finish.
  bool Deliver() {
    target_ = package_.empty() ? fs::path(quiz_.Settings.OutputFolder) : package_;
    if (!package_.empty()) PreparePackageFolder(quiz_, package_);
    if (!disk_) return host_.Upload(quiz_, data_);
    // A package folder is reached from the output folder, as everything else below it.
    if (package_.empty()) {
      CopyExportFiles(quiz_, host_, target_);
    } else {
      CopyExportFiles(quiz_, host_, target_.parent_path(), target_.filename().string());
    }
    return true;
  }

  // Tells the author what was written where, opens it as the export options ask, and adds what the
  // author must know about the format.
  void OpenResult() {
    if (disk_) {
      const std::string l = (target_ / "").string();
      std::string view, select;
      if (flash_) {
        view = select = l + n_ + ".html";
        if (quiz_.Settings.ZipFlash) {
          view.clear();
          select = l + n_ + suffix_;
        }
      } else if (standalone_) {
        select = l + n_;  // the content folder: the player program itself is not delivered
      } else {
        view = select = l + n_ + ".doc";
      }
      ExportHost::Written written{l, {}, select};
      for (const auto& f : data_.Root) written.names.push_back(DeliveredName(f));
      if (!data_.Content.empty()) written.names.push_back(n_ + "/");
      host_.ExportFinished(written);
      if (quiz_.Settings.ViewOutput && !view.empty()) host_.OpenOutput(view);
      if (quiz_.Settings.OpenFolder && !select.empty()) host_.RevealOutput(select);
    }
    if (standalone_) host_.ShowNotice(Text(Msg::StandaloneNoPlayer));
    // The system's address reaches the course only when the system starts it, so the export cannot tell
    // whether the two share an origin; the author learns what the course needs of the system.
    if (flash_ && quiz_.Settings.ReportingEnabled && quiz_.Settings.ReportingMethod == TReportingMethod::Aicc)
      host_.ShowNotice(Text(Msg::AiccNeedsTheSystemsOrigin));
  }

 private:
  fs::path DocumentFile() const { return w_ / (n_ + ".doc"); }

  // The quiz's media and server scripts; beside the score and mail scripts the quiz they check each result
  // against, written only for an export (a preview plays no script).
  void CollectQuizFiles() {
    CollectQuizMedia(quiz_, data_);
    const TReportingMethod method = quiz_.Settings.ReportingMethod;
    if (quiz_.Settings.ReportingEnabled &&
        (method == TReportingMethod::SendEmail || method == TReportingMethod::ServerScript))
      AddContentWhenPresent(data_, WriteDeployedQuizFile(quiz_));
  }

  void CollectFlash() {
    data_.AddContentFile(MainMovieFile(quiz_).string());
    data_.AddContentFile(DataMovieFile(quiz_).string());
    CollectQuizFiles();
    // The SWF emulator beside the movie: browsers without a Flash player play the quiz through it. Its device
    // fonts go out only for a quiz that shows device text (a browser fetches them all before the first
    // screen). A quiz whose letters the faces lack gets the build's font movie in their place.
    const bool device_text = ShowsDeviceText(quiz_);
    const fs::path font_movie = DeviceFontMovieFile(quiz_);
    const bool ship_faces = device_text && !RegularFileExists(font_movie);
    for (const fs::path& f : EmulatorFiles()) {
      const bool face = f.extension() == ".ttf";
      if (!IsDeviceFontFile(f) || (face ? ship_faces : device_text)) data_.AddContentFile(f.string());
    }
    if (device_text && !ship_faces) data_.AddContentFile(font_movie.string());
    // The page script is delivered with the movies.
    const fs::path ieupdate = w_ / "ieupdate.js";
    try {
      std::string script = ReadFileBytes(ResolveDataPath(AppFolders().HtmlFolder + "ieupdate.js"));
      if (!ship_faces) {
        script = WithDeviceFonts(
            script, device_text ? std::vector<std::string>{kDeviceFontMovieName} : std::vector<std::string>{});
      }
      WriteFileAtomic(ieupdate, script);
    } catch (const std::exception& e) {
      throw Error(Msg::FilesNotCopied, e);
    }
    const fs::path page = w_ / (n_ + ".html");
    WriteHtmlWrapper(quiz_, build_, page);
    data_.AddRootFile(page.string());
    if (quiz_.Settings.ReportingEnabled && quiz_.Settings.ReportingMethod == TReportingMethod::Aicc) {
      WriteAiccFiles(quiz_);
      for (const char* ext : {".des", ".cst", ".crs", ".au", "_comm.html", "_main.html", "_results.html"}) {
        data_.AddRootFile((w_ / (n_ + ext)).string());
      }
    } else if (quiz_.Settings.ReportingEnabled && quiz_.Settings.ReportingMethod == TReportingMethod::Scorm) {
      std::vector<std::string> content = ContentNames(data_);
      content.push_back("ieupdate.js");
      WriteScormManifest(quiz_, content);
      data_.AddRootFile((w_ / "imsmanifest.xml").string());
      // One run-time wrapper serves both versions; the page names its own.
      data_.AddRootFile(ResolveDataPath(AppFolders().HtmlFolder + "APIWrapper.js"));
      // The schema files the manifest names, beside it as the package format expects.
      for (const fs::path& f : ScormSchemaFiles(quiz_.Settings.ScoVersion)) data_.AddRootFile(f.string());
    }
    data_.AddContentFile(ieupdate.string());
    if (quiz_.Settings.ZipFlash) Zip();
  }

  // The file set delivered into a staging folder and packed there into one zip, which becomes the
  // file set.
  void Zip() {
    suffix_ = ZipSuffix(quiz_);
    // A staging folder left by an earlier failed run must not stop this one.
    const fs::path staging = w_ / "zip";
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (!fs::is_directory(staging, ec)) throw Error(Msg::StagingNotCreated);
    const RemoveOnExit remove_staging(staging);
    CopyExportFiles(quiz_, host_, staging);
    fs::remove(staging / n_ / kExportListFile, ec);
    ZipExportFolder(quiz_, staging, suffix_);
    data_.Clear();
    data_.AddRootFile((w_ / (n_ + suffix_)).string());
  }

  void CollectStandalone() {
    data_.AddContentFile(MainMovieFile(quiz_).string());
    data_.AddContentFile(DataMovieFile(quiz_).string());
    CollectQuizFiles();
    // The Windows player program is not part of this version's set; the rest is delivered.
    const fs::path config = w_ / "standalone.xml";
    WritePlayerConfig(quiz_, config);
    data_.AddContentFile(config.string());
    if (quiz_.Settings.StandalonePlatform == TStandalonePlatform::Windows && quiz_.Settings.AutorunCd) {
      std::string folder = w_.string() + "/";
      WriteAutorunInf(n_ + ".exe", folder);
      data_.AddRootFile((w_ / "autorun.inf").string());
    }
  }

  // Two files under one name would leave the published quiz without one of them (a quiz named
  // "data", or named like a question's media file, or a script address naming another file).
  void CheckDeliveredNames() const {
    for (const auto* list : {&data_.Root, &data_.Content}) {
      std::set<std::string> names;
      for (const auto& f : *list) {
        if (!names.insert(DeliveredName(f)).second) {
          throw Error(Msg::DuplicateExportName, TextF(Msg::DuplicateExportName, {DeliveredName(f)}));
        }
      }
    }
  }

  TQuiz& quiz_;
  ExportHost& host_;
  BuildContext build_;
  TExportData& data_;
  const std::string n_;
  const bool flash_;
  const bool standalone_;
  const bool disk_;
  fs::path package_;    // the course package's own folder; empty when there is none
  fs::path w_;          // the build folder
  fs::path target_;     // where the file set is delivered on disk
  std::string suffix_;  // the zip's, when the Flash export is zipped
};

}  // namespace

bool ExportQuiz(TQuiz& quiz, ExportHost& host, const BuildContext& context) {
  ExportRun run(quiz, host, context);
  try {
    run.CheckSyntax();
    if (!run.CheckPlace()) return false;
    run.Build();
    run.Collect();
    if (!run.Deliver()) return false;
    run.OpenResult();
    return true;
  } catch (const Error& e) {
    host.ShowError(Text(Msg::CannotExportQuiz), e.what());
    // A missing output folder is chosen anew in the export options.
    if (e.id() == Msg::LocationMissing) host.OpenExportOptions();
    return false;
  }
}

}  // namespace zv
