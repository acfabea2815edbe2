#pragma once
// The open quiz: every quiz-wide setting (quiz_settings.h), the ordered categories, the grades, the
// player design, the player captions and the undo list, and the working folder that holds the
// quiz's media and sounds under fixed names. One quiz is open at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/category.h"
#include "document/model/database_link.h"
#include "document/model/design.h"
#include "document/model/formatted_text.h"
#include "document/model/grades.h"
#include "document/model/item_ids.h"
#include "document/model/quiz_codes.h"
#include "document/model/quiz_editing.h"
#include "document/model/quiz_settings.h"
#include "document/model/undo_list.h"
#include "platform/beneath.h"

namespace zv {

class QuizHost;
class DatabaseLink;
class PackedDatabase;
struct FileStamp;
class FolderListing;

TDateTime DateTimeNow();
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// The quiz holds its quiz-wide settings as a member: code reads quiz.Settings.AllowBreak, and what works
// on the settings alone (the settings table's XML writer and readers, the properties dialog's bindings and
// snapshot) is handed quiz.Settings.
// What a quiz XML is written for.
enum class QuizXmlFor {
  ProjectSave,  // the project's own document, with its authoring parts
  Player,       // the text the published player reads
  Preview,      // the player's text for a preview: it carries no results revision
};
struct QuizXmlOptions {
  QuizXmlFor For = QuizXmlFor::ProjectSave;
  // Only the current question, as the one-question preview shows it.
  bool CurrentQuestionOnly = false;
};

class TQuiz {
 public:
  // Builds a new quiz with its defaults in a fresh working folder (zv::Error when none can be made).
  // The host may be null.
  explicit TQuiz(QuizHost* host = nullptr);
  ~TQuiz();
  TQuiz(const TQuiz&) = delete;
  TQuiz& operator=(const TQuiz&) = delete;

  QuizHost* Host;
  // Every quiz-wide setting.
  TQuizSettings Settings;
  // The working folder of this quiz; deleted with the quiz.
  std::filesystem::path QuizFolder;

  // Editing state.
  bool ShowPoints = true;
  bool Modified = false;
  TUndoList UndoList;
  std::int32_t LastCategoryId = 0;
  std::int32_t LastQuestionId = 0;

  TGrades Grades;
  // The read key was made in this session and is in no saved project yet: an export that deploys
  // it marks the quiz modified, so the author does not lose the key the server now expects.
  bool ReadKeyUnsaved = true;

  // Design, captions, outline and file.
  TQDesign Design;
  pugi::xml_document Captions;
  std::vector<std::unique_ptr<TCategory>> Categories;
  std::string Folder;     // folder of the project file; empty until the quiz has a file
  std::string FileTitle;  // project file name without ".pzv"
  // The project file's extension as the file is named: ".pzv", or ".PZV" for a file named so, which is
  // then opened and saved under that name.
  std::string FileExtension = ".pzv";
  // The project file as it was opened or last saved: its path, whether that name was a link (the
  // author's own, followed when the quiz was opened) and the identity of the file it named. A save
  // writes only onto that same file; empty for a quiz that has not been read from or written to
  // its present name (a new quiz, a Save As, which replace whatever lies under the name).
  struct ProjectFileRecord {
    std::filesystem::path name;
    bool through_link = false;
    FileIdentity file;
  };
  std::optional<ProjectFileRecord> OpenedFile;
  std::uint8_t NewQuestionType = 1;
  std::int32_t Version = 2000;

  // Marks or clears unsaved changes; becoming modified runs the syntax check again.
  void SetModified(bool value);
  std::int32_t NextCategoryId() { return NextItemId(LastCategoryId); }
  std::int32_t NextQuestionId() { return NextItemId(LastQuestionId); }

  // The items of the focused text (the editing side's), null where there is none.
  TCategory* GetCurrentCategory() const;
  TQuestion* GetCurrentQuestion() const;
  TAnswer* GetCurrentAnswer() const;
  int GetQuestionCount() const;
  int GetTotalPoints() const;
  TQuestion* FindQuestionById(int id) const;

  // A new category after the current one (else last), with a new id and name.
  TCategory* AddCategory();
  // Snapshots the category on the undo list, then removes it.
  void DeleteCategory(int index);
  std::string GetNewCategoryName() const;
  void ApplyCategorySettingToAll(TCategorySetting kind);
  // Tells the editing side (if any) that the item goes; each item's destructor calls it, after the items
  // inside it went.
  void Releasing(const TCategory& category) const;
  void Releasing(const TQuestion& question) const;
  void Releasing(const TAnswer& answer) const;

  // Quiz-level media in the working folder (patterns and textures may be data-tree files).
  std::filesystem::path GetIntroImageFileName() const { return QuizFolder / "quiz.jpg"; }
  bool HasIntroImage() const;
  // Removes the picture; the project no longer expects it.
  void DeleteIntroImage();
  // The project file holds the introduction picture (it did at the last open or save, and it was
  // not removed since): a save that finds it gone from the working folder names it and asks.
  bool IntroImageInProject = false;
  std::filesystem::path GetIntroAudioFileName() const { return QuizFolder / "quiz.mp3"; }
  bool HasIntroAudio() const;
  std::filesystem::path GetPassAudioFileName() const { return QuizFolder / "results_pass.mp3"; }
  bool HasPassAudio() const;
  std::filesystem::path GetFailAudioFileName() const { return QuizFolder / "results_fail.mp3"; }
  bool HasFailAudio() const;
  std::filesystem::path GetInfoAudioFileName() const { return QuizFolder / "results_info.mp3"; }
  bool HasInfoAudio() const;
  std::filesystem::path GetBackgroundPatternFileName() const;
  bool HasBackgroundPattern() const;
  void DeleteBackgroundPattern();
  std::filesystem::path GetBackgroundTextureFileName() const;
  bool HasBackgroundTexture() const;
  void DeleteBackgroundTexture();
  std::filesystem::path GetPanelPatternFileName() const;
  bool HasPanelPattern() const;
  void DeletePanelPattern();
  std::filesystem::path GetPanelTextureFileName() const;
  bool HasPanelTexture() const;
  void DeletePanelTexture();

  // Player captions: groups below the "language" root holding items with an "id".
  void LoadDefaultCaptions();
  // Loads captions from a file; false (captions unchanged) when it cannot be read.
  bool LoadCaptions(const std::filesystem::path& file);
  std::string GetCaption(const std::string& group, const std::string& id) const;  // 8-bit
  void SetCaption(const std::string& group, const std::string& id, const std::string& text);
  void WriteCaptionsXml(pugi::xml_node parent) const;

  // Player design.
  TDesignPictures GetDesignPictures() const;
  void WriteDesignXml(pugi::xml_node parent) const;
  std::string GetDesignXml() const;
  void ReadDesignXml(pugi::xml_node design);
  void SetManifestDefaults();

  // ---- The editing side: the outline editor, which attaches itself the first time it is asked for;
  // null until then. The quiz tells it what it must know (TQuizEditing) and owns it.
  TQuizEditing* Editing() const { return editing_.get(); }
  void AttachEditing(std::unique_ptr<TQuizEditing> editing) { editing_ = std::move(editing); }

  // ---- The shape of the outline: whatever adds, removes or reorders items, opens or closes one
  // or shows or hides a scenario calls ShapeChanged, so that row places kept for the old shape are
  // found out of date.
  void ShapeChanged() const { ++shape_generation_; }
  std::uint64_t ShapeGeneration() const { return shape_generation_; }
  // A new project file title; the results address follows it (its "<title>/storage/pipe.php" part).
  void SetFileTitle(const std::string& title);

  // ---- Quiz XML, project file and syntax check.
  // The results database of the project (the Reports page); null while there is none.
  DatabaseLink* Database = nullptr;
  // Format version of the document being read: the item readers take the newer attributes only
  // from documents of version 2000, so undo snapshots and duplicates always read in full.
  std::int32_t ReadVersion = 2000;

  // Whether a file of the working folder exists; while the quiz XML is written, from one listing
  // of the folder instead of a look at the disk per file.
  bool WorkingFileExists(const std::filesystem::path& path) const;

  // The newest revision stored in the results database, 0 without one.
  std::int32_t GetQuizRevision() const;
  // Builds the quiz XML: the player's text into `stream` when one is given, else the document into
  // QuizFolder + "quiz.xml". What goes with a save (the FTP password kept for this user, the read
  // key marked saved) is SaveProject's. Throws zv::Error when it cannot be written.
  void WriteQuizXml(const QuizXmlOptions& options, std::string* stream = nullptr);
  // Reads a whole "quiz.xml" into this new quiz. Throws zv::Error (Msg::QuizFileDamaged).
  void ReadQuizXml(std::string_view bytes);
  // The same, parsing the text where it lies: `bytes` is changed and left unusable.
  void ReadQuizXmlInPlace(std::span<char> bytes);
  // Reconciles a captions element of an old file with the default captions now in Captions.
  void MergeLegacyCaptions(pugi::xml_node language);
  // The working-folder files that go into the project file, in archive order.
  std::vector<std::filesystem::path> GetProjectFileList() const;
  // Writes Folder + FileTitle + ".pzv" when the quiz has a file and is modified. Throws zv::Error;
  // on any failure the old project file stays as it was and the quiz stays modified. The new file is
  // written beside the name and renamed over it, so a link found there is replaced, not followed;
  // only a link the quiz was opened through is saved through, to the file it led to then. When the
  // file under the name is no longer the one opened or last saved (OpenedFile), nothing is written
  // and zv::Error with the id ProjectFileReplaced is thrown.
  void SaveProject();
  // Fills this new quiz from Folder + FileTitle + ".pzv". Throws zv::Error (Msg::QuizFileDamaged).
  // The results database stays packed in the project file until UnpackDatabase.
  void OpenProject();
  // Unpacks "storage.abs" into the working folder when the project file still holds it packed (an
  // unpacking failure is reported through the host) and says where the working folder's file came
  // from: OwnSave only while it is, byte for byte, the entry this program's save marked.
  DatabaseOrigin UnpackDatabase();
  // Sizes beyond which OpenProject refuses an archive as damaged, checked against what the archive
  // declares and again while unpacking. No quiz comes near them; a crafted archive of a few bytes
  // could otherwise fill the disk or, through "quiz.xml", the memory.
  struct ArchiveLimits {
    std::uint64_t EntryBytes = std::uint64_t{2} << 30;
    std::uint64_t TotalBytes = std::uint64_t{8} << 30;
    std::uint64_t QuizXmlBytes = std::uint64_t{256} << 20;
    // Disk space that must stay free in the working folder once everything is unpacked.
    std::uint64_t ReserveBytes = std::uint64_t{64} << 20;
  };
  static ArchiveLimits OpenLimits;
  // Reports what keeps the quiz from being playable through the host's Syntax Check list.
  void CheckSyntax() const;

 private:
  std::unique_ptr<TQuizEditing> editing_;
  mutable std::uint64_t shape_generation_ = 1;
  const FolderListing* working_files_ = nullptr;  // the working folder, while writing
  // The results database's entry in the project file last opened or saved; null when that file had
  // none (or the quiz has no file yet).
  std::unique_ptr<PackedDatabase> packed_database_;
  // Makes the results database entry of the project just saved, open as `project` (taken over), the
  // one the next save copies from.
  void AdoptSavedDatabase(int project, const FileStamp& stamp, bool unpacked);
  // The size of the last quiz XML this quiz wrote: the next one's buffer is reserved from it, so a
  // large quiz is not copied over and over while its document grows.
  std::size_t last_xml_size_ = 0;
  pugi::xml_node FindCaption(const std::string& group, const std::string& id) const;
};

}  // namespace zv
