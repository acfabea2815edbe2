// The quiz as one XML document ("quiz.xml"): the writer in project, player and current-question
// mode, and the reader for documents of format version 2000. Older documents go through
// quiz_xml_legacy.cpp.
#include <algorithm>
#include <chrono>
#include <pugixml.hpp>

#include "document/database_link.h"
#include "document/folder_listing.h"
#include "document/quiz.h"
#include "document/quiz_host.h"
#include "document/quiz_xml_parts.h"
#include "document/text_helpers.h"
#include "document/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "platform/user_folders.h"

namespace zv {

namespace {

// Registry key for stored FTP passwords. The value names come from CredentialName.
constexpr const char* kCredentialKey = "\\Software\\Zentrova\\Credentials\\FTP";

// Flags are written as "1" or "0". ReadBool takes any nonzero integer as true.
const char* Flag(bool value) { return value ? "1" : "0"; }

pugi::xml_node Child(pugi::xml_node parent, const char* name) { return parent.append_child(name); }

// Returns the new element so callers can add attributes to it.
pugi::xml_node TextChild(pugi::xml_node parent, const char* name, std::string_view utf8) {
  pugi::xml_node node = parent.append_child(name);
  SetNodeValue(node, utf8);
  return node;
}

// The action kind is the element's text and the parameters are attributes. ReadActionKind and
// ReadActionParams read them back.
void WriteAction(pugi::xml_node parent, int kind, const std::string& swf, const std::string& url,
                 const std::string& exe) {
  pugi::xml_node action = TextChild(parent, "action", std::to_string(kind));
  AddAttr(action, "swf", swf);
  AddAttr(action, "url", url);
  AddAttr(action, "exe", exe);
}

// Appends the serialized bytes to a string owned by the caller, which must outlive the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The text as a number; anything else fails the read of the whole document.
int StrictInt(std::string_view text) {
  // The text is parsed twice with different defaults. If it is not a number, each call falls back
  // to its own default (0 and 1), and the mismatch reveals it: "12" gives 12 both times, "x" gives
  // 0 and 1 and throws.
  const int a = SafeStrToInt(text, 0);
  if (a != SafeStrToInt(text, 1)) throw Error(Msg::QuizFileDamaged);
  return a;
}

// The value name joins quiz id and server with "|", so each quiz keeps its own entry for the same
// server.
std::string CredentialName(const TQuiz& quiz) { return quiz.QuizId + "|" + quiz.FtpServer; }

}  // namespace

// ---- shared reading helpers (quiz_xml_parts.h)

void ReadBool(pugi::xml_node node, std::string_view name, bool& field) {
  // Attribute names are matched ignoring case. A missing attribute leaves the field unchanged, as
  // in all the Read helpers below.
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = SafeStrToInt(a.value(), 0) != 0;
}

void ReadByte(pugi::xml_node node, std::string_view name, std::uint8_t& field) {
  // The cast keeps only the low byte, so 300 is stored as 44.
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = static_cast<std::uint8_t>(SafeStrToInt(a.value(), 0));
}

void ReadInt(pugi::xml_node node, std::string_view name, std::int32_t& field) {
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = SafeStrToInt(a.value(), 0);
}

void ReadWide(pugi::xml_node node, std::string_view name, std::string& field) {
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = WideFromXml(a.value());
}

void ReadAnsi(pugi::xml_node node, std::string_view name, std::string& field) {
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = TextFromXml(a.value());
}

void ReadRaw(pugi::xml_node node, std::string_view name, std::string& field, std::size_t limit) {
  // Keeps the attribute text undecoded and cut to limit bytes. The FTP fields below pass 255.
  if (pugi::xml_attribute a = AttrIgnoreCase(node, name)) field = std::string(a.value()).substr(0, limit);
}

// The kind must be an integer after trimming; anything else fails the whole read.
int ReadActionKind(pugi::xml_node action) { return StrictInt(TrimText(action.child_value())); }

void ReadActionParams(pugi::xml_node action, std::string& swf, std::string& url, std::string& exe) {
  ReadWide(action, "swf", swf);
  ReadWide(action, "url", url);
  ReadWide(action, "exe", exe);
}

void ReadQuizSize(pugi::xml_node size, TQuiz& quiz) {
  // Each dimension is read only when present, with the current value as fallback, and clamped to
  // 200..1600: a width of 3000 becomes 1600, 50 becomes 200.
  constexpr int kMin = 200, kMax = 1600;
  if (HasAttr(size, "width"))
    quiz.Width = static_cast<std::uint16_t>(std::clamp(IntAttr(size, "width", quiz.Width), kMin, kMax));
  if (HasAttr(size, "height")) {
    quiz.Height = static_cast<std::uint16_t>(std::clamp(IntAttr(size, "height", quiz.Height), kMin, kMax));
  }
}

void ReadTimeLimit(pugi::xml_node time, TQuiz& quiz) {
  ReadBool(time, "limited", quiz.TimeLimited);
  ReadByte(time, "hh", quiz.TimeHours);
  ReadByte(time, "mm", quiz.TimeMinutes);
  ReadByte(time, "ss", quiz.TimeSeconds);
  ReadBool(time, "show", quiz.ShowTime);
}

void ReadSubmitOne(pugi::xml_node submitone, TQuiz& quiz) {
  // The element text must be an integer; nonzero turns one-at-a-time submission on.
  quiz.SubmitOneAtATime = StrictInt(TrimText(submitone.child_value())) != 0;
  ReadBool(submitone, "finish", quiz.AllowFinishWithoutAnswering);
  ReadBool(submitone, "take", quiz.AllowBreak);
}

// Children are matched by element name and unknown names are ignored. Values go through
// WideFromXml; masteryscore contributes only its include flag.
void ReadManifest(pugi::xml_node manifest, TQuiz& q) {
  for (pugi::xml_node c : manifest.children()) {
    const std::string_view name = c.name();
    const std::string value = WideFromXml(c.child_value());
    if (name == "course_identifier") {
      q.CourseIdentifier = value;
    } else if (name == "course_title") {
      q.CourseTitle = value;
    } else if (name == "course_description") {
      q.CourseDescription = value;
    } else if (name == "course_version") {
      ReadBool(c, "include", q.CourseVersionIncluded);
      q.CourseVersion = value;
    } else if (name == "course_subject") {
      ReadBool(c, "include", q.CourseSubjectIncluded);
      q.CourseSubject = value;
    } else if (name == "sco_identifier") {
      ReadByte(c, "version", q.ScoVersion);
      q.ScoIdentifier = value;
    } else if (name == "sco_title") {
      q.ScoTitle = value;
    } else if (name == "masteryscore") {
      ReadBool(c, "include", q.MasteryScoreIncluded);
    }
  }
}

void ReadExportFormat(pugi::xml_node format, TQuiz& q, bool legacy) {
  for (pugi::xml_node c : format.children()) {
    const std::string_view name = c.name();
    if (name == "type") {
      // The current format is the fallback when the text is not a number. The value is narrowed to
      // a byte before it becomes the enum.
      q.ExportFormat = static_cast<TExportFormat>(
          static_cast<std::uint8_t>(SafeStrToInt(c.child_value(), static_cast<int>(q.ExportFormat))));
    } else if (name == "flash") {
      ReadBool(c, "zip", q.ZipFlash);
      ReadRaw(c, "style", q.PlayerStyle);
    } else if (name == "standalone") {
      ReadByte(c, "os", q.StandalonePlatform);
      ReadBool(c, "fullscreen", q.FullScreen);
      ReadBool(c, "autoruncd", q.AutorunCd);
      q.StandaloneTitle = WideFromXml(c.child_value());
    } else if (name == "doc") {
      ReadByte(c, "target", q.DocAudience);
      if (pugi::xml_node student = c.child("student")) ReadBool(student, "includehelpcolumn", q.DocHelpColumn);
    }
  }
  // In legacy documents the platform is reset to 0, whatever was read.
  if (legacy) q.StandalonePlatform = 0;
}

void ReadExportOutput(pugi::xml_node output, TQuiz& q, bool legacy) {
  for (pugi::xml_node c : output.children()) {
    const std::string_view name = c.name();
    if (name == "type") {
      q.ExportOutput = static_cast<std::uint8_t>(SafeStrToInt(c.child_value(), q.ExportOutput));
    } else if (name == "disk") {
      // The folder changes only when the attribute is present. An empty location becomes the
      // desktop in current documents but stays empty in legacy ones.
      if (pugi::xml_attribute a = AttrIgnoreCase(c, "location")) {
        q.OutputFolder = a.value();
        if (q.OutputFolder.empty() && !legacy) q.OutputFolder = GetSpecialFolder(ShellFolder::kDesktop);
      }
      ReadBool(c, "openfolder", q.OpenFolder);
      ReadBool(c, "viewoutput", q.ViewOutput);
    } else if (name == "ftp") {
      ReadRaw(c, "server", q.FtpServer, 255);
      ReadInt(c, "port", q.FtpPort);
      ReadRaw(c, "path", q.FtpPath, 255);
      ReadBool(c, "passive", q.FtpPassive);
      std::int32_t tls = q.FtpTls;
      ReadInt(c, "tls", tls);
      // Values outside 0..2 become 0, so a tls of 5 is read as 0.
      q.FtpTls = tls >= 0 && tls <= 2 ? static_cast<std::uint8_t>(tls) : 0;
      ReadRaw(c, "username", q.FtpUserName, 255);
      // Projects of older versions carry the password in clear; newer ones leave it empty.
      ReadRaw(c, "password", q.FtpPassword, 255);
      ReadRaw(c, "proxyserver", q.FtpProxyServer, 255);
      ReadInt(c, "proxyport", q.FtpProxyPort);
    }
  }
}

void ReadFtpCredential(TQuiz& quiz) {
  // The stored password is looked up only when the file supplied none.
  if (!quiz.FtpPassword.empty()) return;
  if (auto stored = Registry().ReadValue(kCredentialKey, CredentialName(quiz))) quiz.FtpPassword = *stored;
}

// The password stays out of the project file, which authors hand on; it lives in the user's own
// credential store under the quiz id and server.
void StoreFtpCredential(const TQuiz& quiz) {
  Registry registry;
  // An empty password deletes the stored value, so a cleared password is not read back on the next
  // load.
  if (quiz.FtpPassword.empty()) {
    registry.DeleteValue(kCredentialKey, CredentialName(quiz));
  } else {
    registry.WriteValue(kCredentialKey, CredentialName(quiz), quiz.FtpPassword);
  }
}

// ---- writer

bool TQuiz::WorkingFileExists(const std::filesystem::path& path) const {
  // During WriteQuizXml existence checks go to the folder listing. An empty optional from HasFile
  // falls back to the file system.
  if (working_files_) {
    if (const std::optional<bool> listed = working_files_->HasFile(path)) return *listed;
  }
  return RegularFileExists(path);
}

// Without a database the revision is 0.
std::int32_t TQuiz::GetQuizRevision() const { return Database ? Database->GetLastRevision() : 0; }

// Writes the quiz document. for_player leaves out readkey, manifest and export settings;
// current_only leaves out domain, expiry, login and introduction and writes only the current
// question. The result goes to stream for a player write with a stream, otherwise to quiz.xml.
void TQuiz::WriteQuizXml(bool for_player, bool current_only, std::string* stream) {
  const bool preview = Host && Host->PreviewBuild();
  const FolderListing files(QuizFolder);
  // ListingScope is declared after files, so it is destroyed first and resets working_files_ to
  // nullptr on every exit, exceptions included, before the listing goes away.
  struct ListingScope {
    const FolderListing*& slot;
    ~ListingScope() { slot = nullptr; }
  } listing{working_files_};
  working_files_ = &files;
  std::string bytes;
  try {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("quiz");

    pugi::xml_node general = root.append_child("general");
    AddAttr(general, "version", 2000);
    Version = 2000;
    TextChild(general, "quizid", QuizId);
    // Preview builds always write revision 0.
    TextChild(general, "quizrevision", std::to_string(preview ? 0 : GetQuizRevision()));
    TextChild(general, "title", Title);
    TextChild(general, "lock", Locked ? "True" : "False");
    pugi::xml_node size = Child(general, "size");
    AddAttr(size, "width", Width);
    AddAttr(size, "height", Height);
    pugi::xml_node submit = TextChild(Child(general, "qoptions"), "submitone", Flag(SubmitOneAtATime));
    AddAttr(submit, "finish", Flag(AllowFinishWithoutAnswering));
    AddAttr(submit, "take", Flag(AllowBreak));

    if (!current_only) {
      pugi::xml_node domain = Child(general, "domainlock");
      AddAttr(domain, "lock", Flag(DomainLock));
      AddAttr(domain, "domain", TextToXml(Domain));
      AddAttr(domain, "action", DomainAction);
      AddAttr(domain, "text", DomainText);
      AddAttr(domain, "url", DomainUrl);

      pugi::xml_node expiry = Child(general, "expirationdate");
      int yy = 0, mm = 0, dd = 0;
      // The stored date is split into yy, mm and dd attributes, which ReadExpiration later
      // requires to form a valid date.
      DecodeDate(ExpirationDate, yy, mm, dd);
      AddAttr(expiry, "expiration", Flag(Expires));
      AddAttr(expiry, "yy", yy);
      AddAttr(expiry, "mm", mm);
      AddAttr(expiry, "dd", dd);
      AddAttr(expiry, "action", ExpirationAction);
      AddAttr(expiry, "text", ExpirationText);
      AddAttr(expiry, "url", ExpirationUrl);

      // The player checks logins itself, so the published quiz carries the password and accounts.
      pugi::xml_node login = Child(general, "login");
      AddAttr(login, "userid", Flag(AskUserId));
      AddAttr(login, "password", Flag(AskPassword));
      AddAttr(login, "passwordmethod", PasswordMethod);
      AddAttr(login, "passwordvalue", TextToXml(PasswordValue));
      AddAttr(login, "passwordurl", PasswordUrl);
      AddAttr(login, "getmethod", Flag(PasswordGetMethod));
      AddAttr(login, "custom", Flag(AskCustomField));
      AddAttr(login, "custom_required", Flag(CustomFieldRequired));
      WriteUserAccounts(*this, login);

      pugi::xml_node intro = TextChild(general, "introduction", IntroductionText);
      AddAttr(intro, "show", Flag(ShowIntroduction));
      // The img and audio markers are written only when the media exists.
      if (HasIntroImage()) AddAttr(intro, "img", "y");
      if (HasIntroAudio()) AddAttr(intro, "audio", "y");
    }

    pugi::xml_node finish = Child(general, "finish");
    AddAttr(finish, "showresult", Flag(ShowResult));
    AddAttr(finish, "resulttype", ResultType);
    pugi::xml_node time = Child(finish, "time");
    AddAttr(time, "limited", Flag(TimeLimited));
    AddAttr(time, "hh", TimeHours);
    AddAttr(time, "mm", TimeMinutes);
    AddAttr(time, "ss", TimeSeconds);
    AddAttr(time, "show", Flag(ShowTime));
    pugi::xml_node onpass = Child(finish, "onpass");
    AddAttr(onpass, "score", PassingScore);
    if (HasPassAudio()) AddAttr(onpass, "audio", "results_pass.mp3");
    AddAttr(onpass, "certificate", Flag(Certificate));
    TextChild(onpass, "message", PassMessage);
    WriteAction(onpass, PassAction, PassSwf, PassUrl, PassExe);
    pugi::xml_node onfail = Child(finish, "onfail");
    if (HasFailAudio()) AddAttr(onfail, "audio", "results_fail.mp3");
    TextChild(onfail, "message", FailMessage);
    WriteAction(onfail, FailAction, FailSwf, FailUrl, FailExe);
    pugi::xml_node info = Child(finish, "info");
    if (HasInfoAudio()) AddAttr(info, "audio", "results_info.mp3");
    TextChild(info, "message", InfoMessage);
    WriteAction(info, InfoAction, InfoSwf, InfoUrl, InfoExe);
    // ReadFinish2000 hands a "grades" child of finish to Grades.LoadFromXml.
    Grades.SaveToXml(finish);

    pugi::xml_node reporting = Child(general, "reporting");
    AddAttr(reporting, "enable", Flag(ReportingEnabled));
    AddAttr(reporting, "method", static_cast<std::int64_t>(ReportingMethod));
    AddAttr(reporting, "level", ReportingLevel);
    AddAttr(reporting, "allowcontinue", Flag(AllowContinue));
    AddAttr(reporting, "scorevaultpreset", Flag(ScorevaultPreset));
    AddAttr(reporting, "scorevaulturl", ScorevaultUrl);
    // The player document never carries the read key.
    if (!for_player) AddAttr(reporting, "readkey", ReadKey);
    AddAttr(reporting, "emails", Emails);
    AddAttr(reporting, "sendemailpreset", Flag(SendEmailPreset));
    AddAttr(reporting, "sendemailurl", SendEmailUrl);
    AddAttr(reporting, "scriptscoreurl", ScriptScoreUrl);
    AddAttr(reporting, "scriptscoreget", Flag(ScriptScoreGet));

    // Preview builds also leave out the manifest.
    if (!for_player && !preview) {
      pugi::xml_node manifest = Child(general, "manifest");
      TextChild(manifest, "course_identifier", CourseIdentifier);
      TextChild(manifest, "course_title", CourseTitle);
      TextChild(manifest, "course_description", CourseDescription);
      AddAttr(TextChild(manifest, "course_version", CourseVersion), "include", Flag(CourseVersionIncluded));
      AddAttr(TextChild(manifest, "course_subject", CourseSubject), "include", Flag(CourseSubjectIncluded));
      AddAttr(TextChild(manifest, "sco_identifier", ScoIdentifier), "version", static_cast<std::int64_t>(ScoVersion));
      TextChild(manifest, "sco_title", ScoTitle);
      AddAttr(Child(manifest, "masteryscore"), "include", Flag(MasteryScoreIncluded));
    }
    if (!for_player) {
      pugi::xml_node format = Child(general, "exportformat");
      TextChild(format, "type", std::to_string(static_cast<int>(ExportFormat)));
      pugi::xml_node flash = Child(format, "flash");
      AddAttr(flash, "zip", Flag(ZipFlash));
      AddAttr(flash, "style", PlayerStyle);
      pugi::xml_node standalone = TextChild(format, "standalone", StandaloneTitle);
      AddAttr(standalone, "os", StandalonePlatform);
      AddAttr(standalone, "fullscreen", Flag(FullScreen));
      AddAttr(standalone, "autoruncd", Flag(AutorunCd));
      pugi::xml_node docs = Child(format, "doc");
      AddAttr(docs, "target", DocAudience);
      AddAttr(Child(docs, "student"), "includehelpcolumn", Flag(DocHelpColumn));
      Child(docs, "teacher");

      pugi::xml_node output = Child(general, "exportoutput");
      TextChild(output, "type", std::to_string(ExportOutput));
      pugi::xml_node disk = Child(output, "disk");
      AddAttr(disk, "location", OutputFolder);
      AddAttr(disk, "openfolder", Flag(OpenFolder));
      AddAttr(disk, "viewoutput", Flag(ViewOutput));
      pugi::xml_node ftp = Child(output, "ftp");
      AddAttr(ftp, "server", FtpServer);
      AddAttr(ftp, "port", FtpPort);
      AddAttr(ftp, "path", FtpPath);
      AddAttr(ftp, "passive", Flag(FtpPassive));
      AddAttr(ftp, "tls", static_cast<std::int64_t>(FtpTls));
      AddAttr(ftp, "username", FtpUserName);
      // The password attribute is always written empty. The real password goes to the credential
      // store further down.
      AddAttr(ftp, "password", "");
      AddAttr(ftp, "proxyserver", FtpProxyServer);
      AddAttr(ftp, "proxyport", FtpProxyPort);
    }
    WriteDesignXml(general);
    WriteCaptionsXml(general);

    pugi::xml_node categories = root.append_child("categories");
    // Only the current question is written, inside a single category marked includeall="y". With
    // no current question the categories element stays empty.
    if (current_only) {
      if (TQuestion* question = GetCurrentQuestion()) {
        pugi::xml_node category = categories.append_child("category");
        AddAttr(category, "includeall", "y");
        question->WriteXml(category.append_child("item"), for_player);
      }
    } else {
      for (auto& category : Categories) category->WriteXml(categories.append_child("category"), for_player);
    }

    // Reserves the previous size plus an eighth: after an 80000-byte document, 90000. The size is
    // recorded again after saving.
    bytes.reserve(last_xml_size_ + last_xml_size_ / 8);
    StringWriter writer(bytes);
    doc.save(writer, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    last_xml_size_ = bytes.size();
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(Msg::QuizXmlNotWritten, TextF(Msg::QuizXmlNotWritten, {e.what()}));
  }

  // Player output with a stream is handed over and nothing is written to disk.
  if (for_player && stream) {
    *stream = std::move(bytes);
    return;
  }
  // The credential is stored only on a full project write.
  if (!for_player && !current_only) StoreFtpCredential(*this);
  // Every remaining case, including a player write without a stream, ends in quiz.xml.
  WriteFileAtomic(QuizFolder / "quiz.xml", bytes);
  // ReadKeyUnsaved is cleared only when the written document carries the read key.
  if (!for_player) ReadKeyUnsaved = false;
}

// ---- reader

namespace {

// Each row of the table ties one result element to its message and action fields. onpass also
// carries the passing score and certificate flag.
void ReadFinish2000(pugi::xml_node finish, TQuiz& q) {
  ReadBool(finish, "showresult", q.ShowResult);
  ReadByte(finish, "resulttype", q.ResultType);
  struct Result {
    const char* element;
    std::string* message;
    std::uint8_t* kind;
    std::string *swf, *url, *exe;
  };
  const Result results[] = {
      {"onpass", &q.PassMessage, &q.PassAction, &q.PassSwf, &q.PassUrl, &q.PassExe},
      {"onfail", &q.FailMessage, &q.FailAction, &q.FailSwf, &q.FailUrl, &q.FailExe},
      {"info", &q.InfoMessage, &q.InfoAction, &q.InfoSwf, &q.InfoUrl, &q.InfoExe},
  };
  for (pugi::xml_node c : finish.children()) {
    const std::string_view name = c.name();
    if (name == "time") {
      ReadTimeLimit(c, q);
      continue;
    }
    if (name == "grades") {
      q.Grades.LoadFromXml(c);
      continue;
    }
    for (const Result& r : results) {
      if (name != r.element) continue;
      if (name == "onpass") {
        // A missing score reads as 0, and the value is cut to a byte.
        q.PassingScore = static_cast<std::uint8_t>(IntAttr(c, "score", 0));
        q.Certificate = IntAttr(c, "certificate", 0) != 0;
      }
      // Only message and action parts are read. A non-integer action kind fails the whole read.
      for (pugi::xml_node part : c.children()) {
        const std::string_view part_name = part.name();
        if (part_name == "message") *r.message = WideFromXml(part.child_value());
        if (part_name == "action") {
          *r.kind = static_cast<std::uint8_t>(ReadActionKind(part));
          ReadActionParams(part, *r.swf, *r.url, *r.exe);
        }
      }
    }
  }
}

void ReadExpiration(pugi::xml_node e, TQuiz& q) {
  ReadBool(e, "expiration", q.Expires);
  ReadByte(e, "action", q.ExpirationAction);
  ReadWide(e, "text", q.ExpirationText);
  ReadWide(e, "url", q.ExpirationUrl);
  // A missing part comes back as the -1 default and fails the range check below.
  const int yy = IntAttr(e, "yy", -1, -1), mm = IntAttr(e, "mm", -1, -1), dd = IntAttr(e, "dd", -1, -1);
  if (yy < 1 || yy > 9999 || mm < 1 || mm > 12 || dd < 1 || dd > 31) throw Error(Msg::QuizFileDamaged);
  const std::chrono::year_month_day date{std::chrono::year{yy}, std::chrono::month{static_cast<unsigned>(mm)},
                                         std::chrono::day{static_cast<unsigned>(dd)}};
  // ok() catches days past the month's end, such as day 31 in month 4.
  if (!date.ok()) throw Error(Msg::QuizFileDamaged);
  q.ExpirationDate = EncodeDate(yy, mm, dd);
}

bool ReadLock(std::string_view value) {
  const std::string text = TrimText(value);
  // Setting bit 0x20 lowercases an ASCII letter, so the writer's "True" and "False" read as t and
  // f. Empty or other text throws.
  const char first = text.empty() ? '\0' : static_cast<char>(text[0] | 0x20);
  if (first == 't' || first == 'y') return true;
  if (first == 'f' || first == 'n') return false;
  throw Error(Msg::QuizFileDamaged);
}

void ReadGeneral2000(pugi::xml_node general, TQuiz& q) {
  for (pugi::xml_node c : general.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = c.name();
    if (name == "quizid") {
      // An empty quizid keeps the quiz's current id.
      if (const std::string id = c.child_value(); !id.empty()) q.QuizId = id;
    } else if (name == "title") {
      q.Title = WideFromXml(c.child_value());
    } else if (name == "lock") {
      q.Locked = ReadLock(c.child_value());
    } else if (name == "size") {
      ReadQuizSize(c, q);
    } else if (name == "qoptions") {
      if (pugi::xml_node s = c.child("submitone")) ReadSubmitOne(s, q);
    } else if (name == "domainlock") {
      ReadBool(c, "lock", q.DomainLock);
      ReadAnsi(c, "domain", q.Domain);
      ReadByte(c, "action", q.DomainAction);
      ReadWide(c, "text", q.DomainText);
      ReadWide(c, "url", q.DomainUrl);
    } else if (name == "expirationdate") {
      ReadExpiration(c, q);
    } else if (name == "login") {
      ReadBool(c, "userid", q.AskUserId);
      ReadBool(c, "password", q.AskPassword);
      ReadByte(c, "passwordmethod", q.PasswordMethod);
      ReadAnsi(c, "passwordvalue", q.PasswordValue);
      ReadWide(c, "passwordurl", q.PasswordUrl);
      ReadBool(c, "getmethod", q.PasswordGetMethod);
      ReadBool(c, "custom", q.AskCustomField);
      ReadBool(c, "custom_required", q.CustomFieldRequired);
      ReadUserAccounts(q, c);
    } else if (name == "introduction") {
      q.IntroductionText = WideFromXml(c.child_value());
      ReadBool(c, "show", q.ShowIntroduction);
    } else if (name == "finish") {
      ReadFinish2000(c, q);
    } else if (name == "reporting") {
      ReadBool(c, "enable", q.ReportingEnabled);
      ReadByte(c, "method", q.ReportingMethod);
      ReadByte(c, "level", q.ReportingLevel);
      ReadBool(c, "allowcontinue", q.AllowContinue);
      ReadBool(c, "scorevaultpreset", q.ScorevaultPreset);
      ReadWide(c, "scorevaulturl", q.ScorevaultUrl);
      // A key that is not one we make (a damaged file) is replaced: it is written into a server script.
      if (const std::string key = c.attribute("readkey").value(); IsValidReadKey(key)) {
        q.ReadKey = key;
        q.ReadKeyUnsaved = false;
      }
      ReadWide(c, "emails", q.Emails);
      ReadBool(c, "sendemailpreset", q.SendEmailPreset);
      ReadWide(c, "sendemailurl", q.SendEmailUrl);
      ReadWide(c, "scriptscoreurl", q.ScriptScoreUrl);
      ReadBool(c, "scriptscoreget", q.ScriptScoreGet);
    } else if (name == "manifest") {
      ReadManifest(c, q);
    } else if (name == "exportformat") {
      ReadExportFormat(c, q, false);
    } else if (name == "exportoutput") {
      ReadExportOutput(c, q, false);
    } else if (name == "design") {
      q.ReadDesignXml(c);
    } else if (name == "language") {
      // The language element is copied whole into Captions, replacing what was there.
      q.Captions.reset();
      q.Captions.append_copy(c);
    }
  }
  // The credential lookup runs after all children, so it uses the quiz id and server just read.
  ReadFtpCredential(q);
}

// Restores the item readers' version gate however the read ends.
class ReadVersionScope {
 public:
  // ReadVersion tells the item readers which format they read. The destructor sets it back to 2000
  // even when the read throws.
  ReadVersionScope(TQuiz& quiz, int version) : quiz_(quiz) { quiz_.ReadVersion = version; }
  ~ReadVersionScope() { quiz_.ReadVersion = 2000; }
  ReadVersionScope(const ReadVersionScope&) = delete;
  ReadVersionScope& operator=(const ReadVersionScope&) = delete;

 private:
  TQuiz& quiz_;
};

}  // namespace

// Reads a quiz document into this quiz. Current documents are read here and legacy ones go to
// ReadLegacyQuizXml; every failure is reported as QuizFileDamaged.
void TQuiz::ReadQuizXml(std::string_view bytes) {
  pugi::xml_document doc;
  // Without end-of-line normalisation, so paragraph breaks (CR) in texts come back as written.
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol, pugi::encoding_utf8)) {
    // A failed parse empties the document. There is then no general element, so the read takes the
    // current path and throws at the missing categories element.
    doc.reset();
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node general = FindDescendant(root, "general", true);
  int version = 2000;
  bool legacy = false;
  if (general) {
    // The version comes from general's first attribute, whatever its name. Non-numeric text gives
    // 0, which counts as legacy.
    version = SafeStrToInt(general.first_attribute().value(), 0);
    // A version of 2000 or more without any quizrevision element below general is still treated as
    // legacy.
    legacy = version < 2000 || !FindDescendant(general, "quizrevision", true);
  }
  Version = version;
  ReadVersionScope scope(*this, version);
  // A new quiz's default grades give way to the file's; their sound files are the file's too.
  Grades.Items.clear();
  Grades.Selected = -1;
  try {
    if (!legacy) {
      if (general) ReadGeneral2000(general, *this);
      pugi::xml_node categories = FindDescendant(root, "categories", true);
      if (!categories) throw Error(Msg::QuizFileDamaged);
      for (pugi::xml_node element : categories.children()) {
        if (element.type() != pugi::node_element) continue;
        // Each element child of categories becomes a new category, and the id counter keeps the
        // highest id seen.
        TCategory* category = AddCategory();
        category->ReadXml(element);
        LastCategoryId = std::max(LastCategoryId, category->Id);
      }
    } else {
      ReadLegacyQuizXml(*this, root, general);
    }
    // New items are numbered on from the highest id read: ids no quiz reaches would run the counters
    // past the largest number, into negative and shared ids (and media file names).
    bool ids_fit = LastCategoryId <= kMaxItemId && LastQuestionId <= kMaxItemId && Grades.IdCounter <= kMaxItemId;
    for (const auto& category : Categories) {
      for (const auto& question : category->Questions) ids_fit = ids_fit && question->LastAnswerId <= kMaxItemId;
    }
    if (!ids_fit) throw Error(Msg::QuizFileDamaged);
  } catch (const Error& e) {
    // Any other Error becomes QuizFileDamaged. Exceptions that are not Error pass through
    // unchanged.
    if (e.id() == Msg::QuizFileDamaged) throw;
    throw Error(Msg::QuizFileDamaged);
  }
}

}  // namespace zv
