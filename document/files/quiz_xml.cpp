// The quiz as one XML document ("quiz.xml"): the writer in project, player and current-question
// mode, and the reader for documents of format version 2000. Older documents go through
// quiz_xml_legacy.cpp; the settings of both go through the settings table (quiz_settings_xml.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "document/environment/folder_listing.h"
#include "document/files/quiz_xml_parts.h"
#include "document/model/database_link.h"
#include "document/model/packed_database.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace zv {

namespace {

constexpr const char* kCredentialKey = "\\Software\\Zentrova\\Credentials\\FTP";

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// "quiz.xml" in the working folder, written to a hidden part file and renamed over the old one once
// complete. The folder is the program's own scratch copy that the save packs at once, so the file is
// not flushed to the disk: the project file it goes into is.
class XmlFileOutput : public pugi::xml_writer {
 public:
  explicit XmlFileOutput(std::filesystem::path target)
      : target_(std::move(target)), part_(target_.parent_path() / ("." + target_.filename().string() + ".part")) {
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) Fail(errno);
  }
  ~XmlFileOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(part_.c_str());
  }
  XmlFileOutput(const XmlFileOutput&) = delete;
  XmlFileOutput& operator=(const XmlFileOutput&) = delete;

  void write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && error_ == 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Commit() {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (error_ == 0 && closed != 0) error_ = errno;
    if (error_ == 0 && ::rename(part_.c_str(), target_.c_str()) != 0) error_ = errno;
    if (error_ != 0) Fail(error_);
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(int err) const {
    throw Error(Msg::CannotWriteFile,
                TextF(Msg::CannotWriteFile, {target_.string()}) + " (" + std::strerror(err) + ")");
  }
  std::filesystem::path target_, part_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// Prints the document whose category list holds one empty placeholder, putting in the placeholder's
// place each category as the writers build it: the same bytes as the whole tree saved at once.
void WriteXmlPieces(const pugi::xml_document& doc, const std::vector<std::function<void(pugi::xml_node)>>& categories,
                    pugi::xml_writer& out, const std::function<void(std::size_t)>& written) {
  constexpr unsigned kFormat = pugi::format_indent | pugi::format_no_empty_element_tags;
  if (categories.empty()) {
    doc.save(out, "\t", kFormat | pugi::format_write_bom, pugi::encoding_utf8);
    return;
  }
  std::string frame;
  StringWriter frame_writer(frame);
  doc.save(frame_writer, "\t", kFormat | pugi::format_write_bom, pugi::encoding_utf8);
  // The placeholder is the document's last element: only closing tags follow it.
  constexpr std::string_view kPlaceholder = "\t\t<category></category>\n";
  const std::size_t at = frame.rfind(kPlaceholder);
  if (at == std::string::npos) throw Error(Msg::QuizXmlNotWritten, TextF(Msg::QuizXmlNotWritten, {"layout"}));
  out.write(frame.data(), at);
  pugi::xml_document piece;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    piece.reset();
    pugi::xml_node category = piece.append_child("category");
    categories[i](category);
    category.print(out, "\t", kFormat, pugi::encoding_utf8, 2);
    if (written) written(i + 1);
  }
  out.write(frame.data() + at + kPlaceholder.size(), frame.size() - at - kPlaceholder.size());
}

std::string CredentialName(const TQuiz& quiz) { return quiz.Settings.QuizId + "|" + quiz.Settings.FtpServer; }

}  // namespace

void ReadFtpCredential(TQuiz& quiz) {
  if (!quiz.Settings.FtpPassword.empty()) return;
  if (auto stored = Registry().ReadValue(kCredentialKey, CredentialName(quiz))) quiz.Settings.FtpPassword = *stored;
}

// The password stays out of the project file, which authors hand on; it lives in the user's own
// credential store under the quiz id and server.
void StoreFtpCredential(const TQuiz& quiz) {
  Registry registry;
  if (quiz.Settings.FtpPassword.empty()) {
    registry.DeleteValue(kCredentialKey, CredentialName(quiz));
  } else {
    registry.WriteValue(kCredentialKey, CredentialName(quiz), quiz.Settings.FtpPassword);
  }
}

// ---- writer

bool TQuiz::WorkingFileExists(const std::filesystem::path& path) const {
  if (working_files_) {
    if (const std::optional<bool> listed = working_files_->HasFile(path)) return *listed;
  }
  return RegularFileExists(path);
}

std::int32_t TQuiz::GetQuizRevision() const {
  // While the database is still packed, the mark of the entry names its newest revision.
  if (packed_database_ && !packed_database_->unpacked) {
    if (const std::optional<int> revision = packed_database_->Revision()) return *revision;
  }
  return Database ? Database->GetLastRevision() : 0;
}

void TQuiz::WriteQuizXml(const QuizXmlOptions& options, std::string* stream) {
  const bool for_player = options.For != QuizXmlFor::ProjectSave;
  const bool preview = options.For == QuizXmlFor::Preview;
  const bool current_only = options.CurrentQuestionOnly;
  const FolderListing files(QuizFolder);
  struct ListingScope {
    const FolderListing*& slot;
    ~ListingScope() { slot = nullptr; }
  } listing{working_files_};
  working_files_ = &files;
  try {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("quiz");

    pugi::xml_node general = root.append_child("general");
    AddAttr(general, "version", 2000);
    Version = 2000;
    WriteQuizSettings(general, Settings, {for_player, current_only, preview});
    // What is not a setting goes in beside them.
    SetNodeValue(general.insert_child_after("quizrevision", general.child("quizid")),
                 std::to_string(preview ? 0 : GetQuizRevision()));
    if (!current_only) {
      // The player checks logins itself, so the published quiz carries the password and accounts.
      WriteUserAccounts(*this, general.child("login"));
      pugi::xml_node intro = general.child("introduction");
      if (HasIntroImage()) AddAttr(intro, "img", "y");
      if (HasIntroAudio()) AddAttr(intro, "audio", "y");
    }
    pugi::xml_node finish = general.child("finish");
    pugi::xml_node onpass = finish.child("onpass");
    if (HasPassAudio()) onpass.insert_attribute_after("audio", onpass.attribute("score")) = "results_pass.mp3";
    if (HasFailAudio()) AddAttr(finish.child("onfail"), "audio", "results_fail.mp3");
    if (HasInfoAudio()) AddAttr(finish.child("info"), "audio", "results_info.mp3");
    Grades.SaveToXml(finish);
    if (!for_player) general.child("exportformat").child("doc").append_child("teacher");
    WriteDesignXml(general);
    WriteCaptionsXml(general);

    // The categories are printed one at a time, each from a document of its own, into the output
    // that holds the settings around them: a large quiz never has its whole tree in memory at once.
    std::vector<std::function<void(pugi::xml_node)>> category_writers;
    if (current_only) {
      if (TQuestion* question = GetCurrentQuestion()) {
        category_writers.push_back([question, for_player](pugi::xml_node category) {
          AddAttr(category, "includeall", "y");
          question->WriteXml(category.append_child("item"), for_player);
        });
      }
    } else {
      for (auto& category : Categories) {
        category_writers.push_back(
            [c = category.get(), for_player](pugi::xml_node element) { c->WriteXml(element, for_player); });
      }
    }
    pugi::xml_node categories = root.append_child("categories");
    // An empty element stands where the categories go, so the lines around them are the writer's own.
    if (!category_writers.empty()) categories.append_child("category");

    if (for_player && stream) {
      // Sized like the last document, so a large quiz is not copied over and over while it grows.
      std::string bytes;
      bytes.reserve(last_xml_size_ + last_xml_size_ / 8);
      StringWriter writer(bytes);
      WriteXmlPieces(doc, category_writers, writer, {});
      last_xml_size_ = bytes.size();
      *stream = std::move(bytes);
    } else {
      XmlFileOutput file(QuizFolder / "quiz.xml");
      // The project's own document is the first part of a save: the first half of its progress.
      const int count = static_cast<int>(category_writers.size());
      WriteXmlPieces(doc, category_writers, file, [this, count, for_player](std::size_t written) {
        if (Host && !for_player) Host->ShowProgress(static_cast<int>(written) * 50 / count, 100);
      });
      file.Commit();
    }
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(Msg::QuizXmlNotWritten, TextF(Msg::QuizXmlNotWritten, {e.what()}));
  }
}

// ---- reader

namespace {

void ReadGeneral2000(pugi::xml_node general, TQuiz& q) {
  TSettingsRead read;
  for (pugi::xml_node c : general.children()) {
    if (c.type() != pugi::node_element) continue;
    ReadQuizSettings(c, q.Settings, false, read);
    const std::string_view name = c.name();
    if (name == "login") {
      ReadUserAccounts(q, c);
    } else if (name == "finish") {
      for (pugi::xml_node grades : c.children("grades")) q.Grades.LoadFromXml(grades);
    } else if (name == "design") {
      q.ReadDesignXml(c);
    } else if (name == "language") {
      q.Captions.reset();
      q.Captions.append_copy(c);
    }
  }
  if (read.ReadKeyFound) q.ReadKeyUnsaved = false;
  ReadFtpCredential(q);
}

// Removes `node` and everything below it, the deepest nodes first: the library's own removal
// recurses once per level, which a deeply nested (damaged) file would carry past the stack.
void RemoveSubtree(pugi::xml_node node) {
  pugi::xml_node current = node;
  for (;;) {
    while (current.first_child()) current = current.first_child();
    if (current == node) break;
    pugi::xml_node parent = current.parent();
    parent.remove_child(current);
    current = parent;
  }
  node.parent().remove_child(node);
}

// Restores the item readers' version gate however the read ends.
class ReadVersionScope {
 public:
  ReadVersionScope(TQuiz& quiz, int version) : quiz_(quiz) { quiz_.ReadVersion = version; }
  ~ReadVersionScope() { quiz_.ReadVersion = 2000; }
  ReadVersionScope(const ReadVersionScope&) = delete;
  ReadVersionScope& operator=(const ReadVersionScope&) = delete;

 private:
  TQuiz& quiz_;
};

}  // namespace

void TQuiz::ReadQuizXml(std::string_view bytes) {
  std::string copy(bytes);
  ReadQuizXmlInPlace(copy);
}

void TQuiz::ReadQuizXmlInPlace(std::span<char> bytes) {
  pugi::xml_document doc;
  // Without end-of-line normalisation, so paragraph breaks (CR) in texts come back as written.
  // Parsed where it lies: a large quiz's text is not copied once more.
  if (!doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol,
                               pugi::encoding_utf8)) {
    doc.reset();
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node general = FindDescendant(root, "general", true);
  int version = 2000;
  bool legacy = false;
  if (general) {
    version = SafeStrToInt(general.first_attribute().value(), 0);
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
      const auto count = static_cast<int>(std::distance(categories.begin(), categories.end()));
      int done = 0;
      for (pugi::xml_node element = categories.first_child(); element;) {
        const pugi::xml_node next = element.next_sibling();
        ++done;
        if (element.type() == pugi::node_element) {
          TCategory* category = AddCategory();
          category->ReadXml(element);
          LastCategoryId = std::max(LastCategoryId, category->Id);
          // The document is parsed: the rest of an open is building the outline from it.
          if (Host) Host->ShowProgress(20 + done * 80 / count, 100);
        }
        // A category read gives its part of the tree back, so the next categories' questions are
        // built in memory already in use instead of new memory.
        RemoveSubtree(element);
        element = next;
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
    if (e.id() == Msg::QuizFileDamaged) throw;
    throw Error(Msg::QuizFileDamaged);
  }
}

}  // namespace zv
