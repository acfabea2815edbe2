// The quiz as one XML document ("quiz.xml"): the writer in project, player and current-question
// mode, and the reader for documents of format version 2000. Older documents go through
// quiz_xml_legacy.cpp; the settings of both go through the settings table (quiz_settings_xml.cpp).
#include <algorithm>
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

std::string CredentialName(const TQuiz& quiz) { return quiz.QuizId + "|" + quiz.FtpServer; }

}  // namespace

void ReadFtpCredential(TQuiz& quiz) {
  if (!quiz.FtpPassword.empty()) return;
  if (auto stored = Registry().ReadValue(kCredentialKey, CredentialName(quiz))) quiz.FtpPassword = *stored;
}

// The password stays out of the project file, which authors hand on; it lives in the user's own
// credential store under the quiz id and server.
void StoreFtpCredential(const TQuiz& quiz) {
  Registry registry;
  if (quiz.FtpPassword.empty()) {
    registry.DeleteValue(kCredentialKey, CredentialName(quiz));
  } else {
    registry.WriteValue(kCredentialKey, CredentialName(quiz), quiz.FtpPassword);
  }
}

// ---- writer

bool TQuiz::WorkingFileExists(const std::filesystem::path& path) const {
  if (working_files_) {
    if (const std::optional<bool> listed = working_files_->HasFile(path)) return *listed;
  }
  return RegularFileExists(path);
}

std::int32_t TQuiz::GetQuizRevision() const { return Database ? Database->GetLastRevision() : 0; }

void TQuiz::WriteQuizXml(bool for_player, bool current_only, std::string* stream) {
  const bool preview = Host && Host->PreviewBuild();
  const FolderListing files(QuizFolder);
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
    WriteQuizSettings(general, *this, {for_player, current_only, preview});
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

    pugi::xml_node categories = root.append_child("categories");
    if (current_only) {
      if (TQuestion* question = GetCurrentQuestion()) {
        pugi::xml_node category = categories.append_child("category");
        AddAttr(category, "includeall", "y");
        question->WriteXml(category.append_child("item"), for_player);
      }
    } else {
      for (auto& category : Categories) category->WriteXml(categories.append_child("category"), for_player);
    }

    // Sized like the last document, so a large quiz is not copied over and over while it grows.
    static std::size_t last_size = 0;
    bytes.reserve(last_size + last_size / 8);
    StringWriter writer(bytes);
    doc.save(writer, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    last_size = bytes.size();
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(Msg::QuizXmlNotWritten, TextF(Msg::QuizXmlNotWritten, {e.what()}));
  }

  if (for_player && stream) {
    *stream = std::move(bytes);
    return;
  }
  if (!for_player && !current_only) StoreFtpCredential(*this);
  WriteFileAtomic(QuizFolder / "quiz.xml", bytes);
  if (!for_player) ReadKeyUnsaved = false;
}

// ---- reader

namespace {

void ReadGeneral2000(pugi::xml_node general, TQuiz& q) {
  TSettingsRead read;
  for (pugi::xml_node c : general.children()) {
    if (c.type() != pugi::node_element) continue;
    ReadQuizSettings(c, q, false, read);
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
  pugi::xml_document doc;
  // Without end-of-line normalisation, so paragraph breaks (CR) in texts come back as written.
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol, pugi::encoding_utf8)) {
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
      for (pugi::xml_node element : categories.children()) {
        if (element.type() != pugi::node_element) continue;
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
    if (e.id() == Msg::QuizFileDamaged) throw;
    throw Error(Msg::QuizFileDamaged);
  }
}

}  // namespace zv
