// The project file "<title>.pzv": a zip of the working folder's project files, each under its
// plain name. Saving builds the new archive beside the old one and renames it over the old one only
// when it is complete; opening unpacks into the fresh working folder and reads "quiz.xml". The
// results database is the exception both ways: opening leaves it packed until it is needed, and a
// save whose results did not change copies its compressed entry from the previous project file.
//
// In this file, in order: building the archive (the database set aside, its copied entry); reading
// it safely (entry names, links, size budgets, extracting and reading entries); the project's file
// list; SaveProject with its save target checks; opening (the database unpacked when needed,
// OpenProject); EntryStream, which reads one entry as it checks out.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/environment/folder_listing.h"
#include "document/environment/folders.h"
#include "document/files/project_archive.h"
#include "document/files/quiz_xml_parts.h"
#include "document/model/database_link.h"
#include "document/model/packed_database.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/beneath.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace zv {

namespace fs = std::filesystem;

TQuiz::ArchiveLimits TQuiz::OpenLimits;

namespace {

// Releases the results database for the zip step and reconnects it on every way out.
class DatabaseSuspension {
 public:
  explicit DatabaseSuspension(DatabaseLink* link) : link_(link) {
    if (link_) link_->SuspendDatabase();
  }
  ~DatabaseSuspension() {
    if (!link_) return;
    try {
      link_->ResumeDatabase();
    } catch (...) {
      // The save's own outcome is what the author must hear about; the Reports page reports its
      // reconnection itself.
    }
  }
  DatabaseSuspension(const DatabaseSuspension&) = delete;
  DatabaseSuspension& operator=(const DatabaseSuspension&) = delete;

 private:
  DatabaseLink* link_;
};

[[noreturn]] void SaveFailed(const fs::path& target, const std::string& why) {
  throw Error(Msg::ProjectNotWritten, TextF(Msg::ProjectNotWritten, {target.string(), why}));
}

// How the save archives the results database `file`: copied as the previous project file holds it
// (`from` set) or packed from the working folder; marked with `mark` when that is not empty.
struct DatabaseEntryPlan {
  fs::path file;
  const PackedDatabase* from = nullptr;
  std::string mark;
};

// Sets the entry's comment to `mark` when there is one; false when libzip refuses.
bool MarkEntry(zip_t* zip, zip_uint64_t index, const std::string& mark) {
  return mark.empty() || zip_file_set_comment(zip, index, mark.data(), static_cast<zip_uint16_t>(mark.size()), 0) == 0;
}

// Writes the archive at `archive`; any failure removes what was written and throws. `host` hears
// how far the packing is, as the second half of a save.
void BuildArchive(const fs::path& archive, const std::vector<fs::path>& files, const DatabaseEntryPlan& database,
                  const fs::path& target, QuizHost* host) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    SaveFailed(target, why);
  }
  if (host) {
    zip_register_progress_callback_with_state(
        zip, 0.01,
        [](zip_t*, double done, void* to) {
          static_cast<QuizHost*>(to)->ShowProgress(50 + static_cast<int>(done * 50), 100);
        },
        nullptr, host);
  }
  for (const fs::path& file : files) {
    const bool is_database = file == database.file;
    // The unchanged database goes in as the previous file holds it: its bytes are neither inflated
    // nor deflated again.
    const bool copied = is_database && database.from;
    // A listed picture that the author never supplied is simply not archived.
    if (!copied && !RegularFileExists(file)) continue;
    zip_source_t* source =
        copied ? zip_source_zip(zip, database.from->Archive(), database.from->Index(), ZIP_FL_COMPRESSED, 0, -1)
               : zip_source_file(zip, file.c_str(), 0, 0);
    const zip_int64_t entry =
        source ? zip_file_add(zip, file.filename().c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    const auto index = static_cast<zip_uint64_t>(entry);
    // Deflate's fast levels: the quiz text of a large quiz packs in half the time of the default
    // level, for an archive about a third larger.
    if (entry < 0 || (!copied && zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, 3) < 0) ||
        (is_database && !MarkEntry(zip, index, database.mark))) {
      if (source && entry < 0) zip_source_free(source);
      const std::string why = zip_strerror(zip);
      zip_discard(zip);
      SaveFailed(target, why);
    }
  }
  if (zip_close(zip) != 0) {
    const std::string why = zip_strerror(zip);
    zip_discard(zip);
    std::error_code ec;
    fs::remove(archive, ec);
    SaveFailed(target, why);
  }
}

// A name that stays inside the working folder: relative, without "..", not empty.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool IsLinkEntry(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  return S_ISLNK(mode);
}

class ZipReader {
 public:
  // Takes over the open file `fd` (-1: none).
  explicit ZipReader(int fd) {
    int code = 0;
    if (fd >= 0 && !(zip_ = zip_fdopen(fd, 0, &code))) ::close(fd);
  }
  ~ZipReader() {
    if (zip_) zip_discard(zip_);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  zip_t* get() const { return zip_; }
  zip_t* Release() { return std::exchange(zip_, nullptr); }

 private:
  zip_t* zip_ = nullptr;
};

// Bytes still allowed while unpacking; an entry or the archive growing past them is refused.
struct UnpackBudget {
  std::uint64_t entry;
  std::uint64_t total;

  // Counts `got` more bytes against both limits; false, with nothing counted, when either would be passed.
  bool Take(std::uint64_t got) {
    if (got > entry || got > total) return false;
    entry -= got;
    total -= got;
    return true;
  }
};

// Reads up to `size` more bytes of the entry into `to`, counted against the budget. Returns how many
// (0 at the end), or -1 with `error` set (and `too_large` when the budget ran out).
zip_int64_t ReadPiece(EntryStream& entry, char* to, std::size_t size, UnpackBudget& budget, std::string& error,
                      bool& too_large) {
  const zip_int64_t n = entry.Read(to, size, error);
  if (n < 0) return -1;
  if (n > 0 && !budget.Take(static_cast<std::uint64_t>(n))) {
    too_large = true;
    error = "too large";
    return -1;
  }
  return n;
}

// Copies one entry into the file `name` of the open folder `dir`, never through a link. Returns an
// error text, empty on success; sets `too_large` when the entry inflates past its budget.
std::string ExtractEntry(zip_t* zip, zip_uint64_t index, int dir, const std::string& name, UnpackBudget& budget,
                         bool& too_large) {
  EntryStream entry(zip, index);
  if (!entry.OpenError().empty()) return entry.OpenError();
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::string error;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const zip_int64_t n = ReadPiece(entry, buffer.data(), buffer.size(), budget, error, too_large);
    if (n <= 0) break;
    const char* p = buffer.data();
    zip_int64_t left = n;
    while (left > 0) {
      const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        break;
      }
      p += w;
      left -= w;
    }
    if (!error.empty()) break;
  }
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  return error;
}

// An entry read whole into memory. The buffer is not cleared first: the entry's bytes fill it, and
// clearing tens of megabytes only to overwrite them costs as much again.
struct EntryBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// Reads one entry into `bytes` (what was read stays there on failure). Returns an error text, empty
// on success; sets `too_large` when the entry inflates past its budget.
std::string ReadEntry(zip_t* zip, zip_uint64_t index, EntryBytes& bytes, UnpackBudget& budget, bool& too_large) {
  bytes = {};
  EntryStream entry(zip, index);
  if (!entry.OpenError().empty()) return entry.OpenError();
  // Sized from what the archive declares (within the budget), one byte more so that the end is
  // found without growing the buffer; an entry that holds more than it declares grows it.
  zip_stat_t st;
  zip_stat_init(&st);
  std::uint64_t declared = 0;
  if (zip_stat_index(zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) declared = st.size;
  std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>({declared, budget.entry, budget.total})) + 1;
  bytes.data.reset(new char[capacity]);
  std::string error;
  for (;;) {
    if (bytes.size == capacity) {
      capacity = std::max<std::size_t>(capacity * 2, 1 << 16);
      std::unique_ptr<char[]> grown(new char[capacity]);
      std::memcpy(grown.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(grown);
    }
    const zip_int64_t n =
        ReadPiece(entry, bytes.data.get() + bytes.size, capacity - bytes.size, budget, error, too_large);
    if (n <= 0) break;
    bytes.size += static_cast<std::size_t>(n);
  }
  return error;
}

// The entry's own limit: "quiz.xml" is read whole into memory, so it gets the smaller one.
std::uint64_t EntryLimit(const std::string& name, const TQuiz::ArchiveLimits& limits) {
  return name == "quiz.xml" ? std::min(limits.QuizXmlBytes, limits.EntryBytes) : limits.EntryBytes;
}

// True when the sizes the archive declares stay within the limits; `total` becomes their sum.
bool DeclaredSizesFit(zip_t* zip, zip_int64_t count, const TQuiz::ArchiveLimits& limits, std::uint64_t& total) {
  total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
    if (st.size > EntryLimit(st.name ? st.name : "", limits)) return false;
    total += st.size;
    if (total > limits.TotalBytes) return false;
  }
  return true;
}

}  // namespace

std::vector<fs::path> TQuiz::GetProjectFileList() const {
  const FolderListing files(QuizFolder);
  auto add_if_present = [&files](std::vector<fs::path>& list, const fs::path& path) {
    if (files.Has(path.filename().string())) list.push_back(path);
  };
  std::vector<fs::path> list;
  list.push_back(QuizFolder / "quiz.xml");
  list.push_back(QuizFolder / "storage.abs");
  const std::pair<const std::string*, const char*> custom[] = {
      {&Design.Player.PatternFile, "pattern.jpg"},
      {&Design.Player.TextureFile, "texture.jpg"},
      {&Design.Slide.PatternFile, "panel_pattern.jpg"},
      {&Design.Slide.TextureFile, "panel_texture.jpg"},
  };
  for (const auto& [name, file] : custom) {
    if (EqualsIgnoreCase(*name, "Custom")) list.push_back(QuizFolder / file);
  }
  add_if_present(list, GetIntroAudioFileName());
  if (IntroImageInProject) {
    list.push_back(GetIntroImageFileName());
  } else {
    add_if_present(list, GetIntroImageFileName());
  }
  for (const auto& category : Categories) {
    for (const auto& q : category->Questions) {
      add_if_present(list, q->GetAudioFileName());
      add_if_present(list, q->GetCorrectAudioFileName());
      add_if_present(list, q->GetWrongAudioFileName());
      add_if_present(list, q->GetReviewAudioFileName());
      for (const auto& answer : q->Answers) add_if_present(list, answer->GetAudioFileName());
      add_if_present(list, q->GetMediaFileName());
      if (q->MediaType == TMediaType::Video) add_if_present(list, QuizFolder / (std::to_string(q->Id) + "_thumb.jpg"));
    }
  }
  add_if_present(list, GetPassAudioFileName());
  add_if_present(list, GetFailAudioFileName());
  add_if_present(list, GetInfoAudioFileName());
  for (const auto& grade : Grades.Items) add_if_present(list, grade->GetAudioFileName(QuizFolder));
  add_if_present(list, QuizFolder / "certificate.jpg");
  add_if_present(list, QuizFolder / "certificate.xml");

  std::vector<std::pair<std::string, fs::path>> scripts;
  for (const std::string& name : files.names()) {
    const std::string lower = AsciiLower(name);
    if (lower.size() > 4 && lower.ends_with(".php")) scripts.emplace_back(lower, QuizFolder / name);
  }
  std::sort(scripts.begin(), scripts.end());
  for (const auto& script : scripts) list.push_back(script.second);
  return list;
}

namespace {

// Files the list names that are not in the working folder: pictures the design calls "Custom" but
// the author never supplied, an introduction picture the project held but the folder lost.
// "quiz.xml" is written by the save itself, "storage.abs" is not media.
std::vector<std::string> MissingFiles(const std::vector<fs::path>& files) {
  std::vector<std::string> missing;
  for (std::size_t i = 2; i < files.size(); ++i) {
    if (!RegularFileExists(files[i])) missing.push_back(files[i].filename().string());
  }
  return missing;
}

// Hidden part files an interrupted save of this project left beside it.
void RemoveLeftoverParts(const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".part") && !it->is_symlink(ec)) leftovers.push_back(it->path());
  }
  for (const fs::path& path : leftovers) fs::remove(path, ec);
}

// Where a save writes: the project file's name, or the file a link the quiz was opened through
// leads to; with the mode the new file gets.
struct SaveTarget {
  fs::path path;
  unsigned mode = 0;
};

[[noreturn]] void FileReplaced(const fs::path& named) {
  throw Error(Msg::ProjectFileReplaced, TextF(Msg::ProjectFileReplaced, {named.string()}));
}

// Looks at what lies under the project file's name now, on a descriptor that names it without
// following a link, and compares it with the file the quiz was opened from or last saved to.
SaveTarget CheckedSaveTarget(const fs::path& named, const std::optional<TQuiz::ProjectFileRecord>& record) {
  const UniqueFd at(::open(named.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!at && errno == ENOENT) return {named, NewFileMode()};  // gone: written anew
  struct stat st {};
  if (!at || ::fstat(at.get(), &st) != 0) SaveFailed(named, std::strerror(errno));
  const bool link = S_ISLNK(st.st_mode);
  // A name the quiz was never read from or written to: the author chose it (Save As), and whatever
  // lies there is replaced. A link there is replaced by a new file, never asked for its target's mode.
  if (!record || record->name != named) return {named, link ? NewFileMode() : st.st_mode & 07777};
  if (link != record->through_link) FileReplaced(named);
  if (!link) {
    if (!S_ISREG(st.st_mode) || IdentityOf(st) != record->file) FileReplaced(named);
    return {named, st.st_mode & 07777};
  }
  // The author's own link: the file it leads to now, reached by its resolved path without following
  // a link at its end, must be the file it led to.
  std::error_code ec;
  const fs::path real = fs::canonical(named, ec);
  if (ec) FileReplaced(named);
  const UniqueFd file(::open(real.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat target {};
  if (!file || ::fstat(file.get(), &target) != 0 || !S_ISREG(target.st_mode) || IdentityOf(target) != record->file)
    FileReplaced(named);
  return {real, target.st_mode & 07777};
}

}  // namespace

void TQuiz::SaveProject() {
  if (Folder.empty() || FileTitle.empty() || !Modified) return;
  const fs::path named = fs::path(Folder) / (FileTitle + FileExtension);
  // Checked before anything is written, the working folder's quiz XML included.
  const SaveTarget checked_target = CheckedSaveTarget(named, OpenedFile);
  const fs::path target = checked_target.path;
  std::error_code ec;
  const fs::path folder = target.parent_path();
  const std::string base = target.stem().string();
  const fs::path backup = folder / (base + ".~pzv");
  const std::string part_prefix = "." + base + ".pzv.";
  if (Host) {
    Host->ShowSavingLabel(true);
    Host->ShowProgress(0, 100);
  }
  struct HideLabel {
    QuizHost* host;
    ~HideLabel() {
      if (host) host->ShowSavingLabel(false);
    }
  } hide_label{Host};
  WriteQuizXml({.For = QuizXmlFor::ProjectSave});
  // The password stays out of the project file: it is kept for this user alone, as the save writes it.
  StoreFtpCredential(*this);
  ReadKeyUnsaved = false;
  const std::vector<fs::path> files = GetProjectFileList();
  if (const std::vector<std::string> missing = MissingFiles(files); !missing.empty() && Host) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : "\n") + name;
    if (!Host->ShowMessage(MessageKind::Question, TextF(Msg::ProjectFilesMissing, {names}), "")) {
      SaveFailed(target, Text(Msg::ProjectSaveDeclined));
    }
  }
  // Asked while the database is still open: its revision goes into the entry's mark.
  const std::optional<int> checked = Database ? Database->CheckedRevision() : std::nullopt;
  {
    DatabaseSuspension release(Database);
    // Compared with the database closed and complete: any write since the file was unpacked or last
    // archived has moved its stamp.
    DatabaseEntryPlan database{QuizFolder / kDatabaseEntry, nullptr, {}};
    const FileStamp stamp = FileStamp::Of(database.file);
    if (const PackedDatabase* packed = packed_database_.get();
        packed && !packed->damaged && (packed->unpacked ? stamp == packed->stamp : !stamp.exists)) {
      database.from = packed;
    }
    database.mark = checked ? DatabaseMark(*checked) : database.from ? database.from->Mark() : std::string();
    RemoveLeftoverParts(folder, part_prefix);
    FileReplacement replacement(target, part_prefix + std::to_string(::getpid()) + ".part");
    BuildArchive(replacement.PartPath(), files, database, target, Host);
    // The finished archive as it goes into place: the file the next save expects under the name, and
    // the one whose database entry it copies from.
    UniqueFd saved(::open(replacement.PartPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<FileIdentity> saved_identity = saved ? IdentityOf(saved.get()) : std::nullopt;
    if (!saved_identity) SaveFailed(target, std::strerror(errno));
    // The old file stays under its name until the finished archive replaces it in one rename;
    // ".~pzv" is a second name for it meanwhile (a copy where the file system has no links).
    fs::remove(backup, ec);
    if (RegularFileExists(target) && ::link(target.c_str(), backup.c_str()) != 0) {
      // The project's folder may be shared: a link planted under the backup's name meanwhile is
      // replaced by the copy, never written through.
      if (const UniqueFd dir = OpenBaseFolder(folder))
        CopyFileBeneath(target, dir.get(), backup.filename(), checked_target.mode);
    }
    try {
      replacement.Commit(checked_target.mode);
    } catch (const Error& e) {
      fs::remove(backup, ec);
      SaveFailed(target, e.what());
    }
    fs::remove(backup, ec);
    OpenedFile = ProjectFileRecord{named, target != named, *saved_identity};
    AdoptSavedDatabase(saved.Release(), stamp, database.from ? database.from->unpacked : stamp.exists);
  }
  IntroImageInProject = HasIntroImage();
  SetModified(false);
}

void TQuiz::AdoptSavedDatabase(int project, const FileStamp& stamp, bool unpacked) {
  int code = 0;
  zip_t* zip = zip_fdopen(project, 0, &code);
  // Should the new file not open, the previous one stays held: it still holds what the working folder
  // lacks, and the stamp it keeps tells the next save whether the working folder's file changed.
  if (!zip) {
    ::close(project);
    return;
  }
  const zip_int64_t index = zip_name_locate(zip, kDatabaseEntry, 0);
  if (index < 0) {
    zip_discard(zip);
    packed_database_.reset();
    return;
  }
  auto packed = std::make_unique<PackedDatabase>(zip, static_cast<zip_uint64_t>(index));
  packed->unpacked = unpacked;
  packed->stamp = stamp;
  packed_database_ = std::move(packed);
}

DatabaseOrigin TQuiz::UnpackDatabase() {
  PackedDatabase* packed = packed_database_.get();
  if (!packed) return DatabaseOrigin::Loose;
  const fs::path file = QuizFolder / kDatabaseEntry;
  if (!packed->unpacked) {
    packed->unpacked = true;
    UnpackBudget budget{OpenLimits.EntryBytes, OpenLimits.TotalBytes};
    bool too_large = false;
    std::string error;
    if (const int dir = OpenFolderBelow(QuizFolder, fs::path(), true); dir < 0) {
      error = std::strerror(errno);
    } else {
      error = ExtractEntry(packed->Archive(), packed->Index(), dir, kDatabaseEntry, budget, too_large);
      ::close(dir);
    }
    // A damaged entry cannot be copied (the copy checks it again): what could be unpacked is saved,
    // as with any other entry.
    packed->stamp = FileStamp::Of(file);
    packed->damaged = !error.empty();
    if (packed->damaged && Host) {
      Host->ShowMessage(MessageKind::Error,
                        TextF(Msg::UnzipErrorRaised, {"Zip", std::string(kDatabaseEntry) + ": " + error}), "");
    }
  }
  if (packed->damaged) return DatabaseOrigin::Damaged;
  if (FileStamp::Of(file) != packed->stamp) return DatabaseOrigin::Loose;
  return packed->Mark().empty() ? DatabaseOrigin::Other : DatabaseOrigin::OwnSave;
}

void TQuiz::OpenProject() {
  Grades.Clear();
  const fs::path source = fs::path(Folder) / (FileTitle + FileExtension);
  // A link under the name is followed here (the author may keep a project elsewhere); whether the
  // name was one, and which file was read, decide what a later save may write.
  struct stat named {};
  const bool through_link = ::lstat(source.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  const std::optional<FileIdentity> identity = fd >= 0 ? IdentityOf(fd) : std::nullopt;
  ZipReader reader(fd);
  zip_t* zip = reader.get();
  if (!zip || !identity) throw Error(Msg::QuizFileDamaged);
  OpenedFile = ProjectFileRecord{source, through_link, *identity};

  const zip_int64_t count = zip_get_num_entries(zip, 0);
  // Every entry is checked before anything is written: an archive that points outside the
  // working folder is refused whole.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (!name || !SafeEntryName(name) || IsLinkEntry(zip, static_cast<zip_uint64_t>(i))) {
      throw Error(Msg::QuizFileDamaged);
    }
  }
  const ArchiveLimits limits = OpenLimits;
  std::uint64_t declared = 0;
  if (!DeclaredSizesFit(zip, count, limits, declared)) throw Error(Msg::QuizFileDamaged);
  // An honest archive can still be larger than the disk: said before anything is unpacked.
  std::error_code space_error;
  const fs::space_info space = fs::space(QuizFolder, space_error);
  if (!space_error && declared + limits.ReserveBytes > space.available) {
    const std::string needed = std::to_string((declared + (1 << 20) - 1) >> 20);
    throw Error(Msg::ProjectNoSpace,
                TextF(Msg::ProjectNoSpace, {needed, QuizFolder.string(), std::to_string(space.available >> 20)}));
  }

  if (Host) Host->ShowProgress(0, 100);
  std::string errors;
  UnpackBudget budget{0, limits.TotalBytes};
  // Entries unpacked so far, relative to the working folder: removed again when the archive turns
  // out too large. Folders and files are reached part by part without following a link, so a link
  // in the working folder never leads the unpacking, or its clean-up, elsewhere.
  std::vector<fs::path> unpacked;
  EntryBytes xml_bytes;
  zip_int64_t database = -1;
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    const fs::path relative = fs::path(name);
    if (name == kDatabaseEntry) {
      // Left packed until it is needed (the last of equal names, as unpacking them all would leave).
      database = i;
      continue;
    }
    if (name.back() == '/') {
      const int made = OpenFolderBelow(QuizFolder, relative, true);
      if (made < 0 && errors.empty()) errors = name + ": " + std::strerror(errno);
      if (made >= 0) ::close(made);
      continue;
    }
    bool too_large = false;
    budget.entry = EntryLimit(name, limits);
    std::string error;
    if (name == "quiz.xml") {
      // Read straight into memory: it is parsed once and never kept in the working folder.
      error = ReadEntry(zip, static_cast<zip_uint64_t>(i), xml_bytes, budget, too_large);
    } else if (const int dir = OpenFolderBelow(QuizFolder, relative.parent_path(), true); dir < 0) {
      error = std::strerror(errno);
    } else {
      unpacked.push_back(relative);
      error = ExtractEntry(zip, static_cast<zip_uint64_t>(i), dir, relative.filename().string(), budget, too_large);
      ::close(dir);
    }
    if (too_large) {
      for (const fs::path& file : unpacked) {
        if (const int parent = OpenFolderBelow(QuizFolder, file.parent_path(), false); parent >= 0) {
          ::unlinkat(parent, file.filename().c_str(), 0);
          ::close(parent);
        }
      }
      // Folders the archive made: the deepest first, each only when it is empty.
      for (auto it = unpacked.rbegin(); it != unpacked.rend(); ++it) {
        for (fs::path folder = it->parent_path(); !folder.empty(); folder = folder.parent_path()) {
          if (const int parent = OpenFolderBelow(QuizFolder, folder.parent_path(), false); parent >= 0) {
            ::unlinkat(parent, folder.filename().c_str(), AT_REMOVEDIR);
            ::close(parent);
          }
        }
      }
      throw Error(Msg::QuizFileDamaged);
    }
    if (!error.empty() && errors.empty()) errors = name + ": " + error;
  }
  // As before, what could be unpacked is read; the author is told what went wrong.
  if (!errors.empty() && Host) {
    Host->ShowMessage(MessageKind::Error, TextF(Msg::UnzipErrorRaised, {"Zip", errors}), "");
  }

  if (database >= 0) {
    packed_database_ = std::make_unique<PackedDatabase>(reader.Release(), static_cast<zip_uint64_t>(database));
  }
  if (Host) Host->ShowProgress(10, 100);
  ReadQuizXmlInPlace(std::span<char>(xml_bytes.data.get(), xml_bytes.size));
  IntroImageInProject = HasIntroImage();
  SetModified(false);
}

EntryStream::EntryStream(zip_t* zip, zip_uint64_t index) : zip_(zip), index_(index) {
  zip_stat_t st;
  zip_stat_init(&st);
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  if (zip_stat_index(zip, index, 0, &st) == 0 && (st.valid & kNeeded) == kNeeded &&
      st.encryption_method == ZIP_EM_NONE && (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE) &&
      (st.comp_method == ZIP_CM_STORE || inflateInit2(&inflater_, -MAX_WBITS) == Z_OK)) {
    inflating_ = st.comp_method == ZIP_CM_DEFLATE;
    if (inflating_) input_.reset(new std::uint8_t[kInputSize]);
    size_ = st.size;
    crc_ = st.crc;
    raw_ = zip_fopen_index(zip, index, ZIP_FL_COMPRESSED);
    if (raw_) return;
    Finish();
  }
  file_ = zip_fopen_index(zip, index, 0);
  if (!file_) open_error_ = zip_strerror(zip);
}

EntryStream::~EntryStream() {
  Finish();
  if (file_) zip_fclose(file_);
}

zip_int64_t EntryStream::Read(char* to, std::size_t size, std::string& error) {
  if (raw_) {
    const zip_int64_t n = ReadChecked(reinterpret_cast<std::uint8_t*>(to), size);
    if (n >= 0) return n;
    if (!ReadOnThroughLibzip(error)) return -1;
  }
  if (!file_) {
    error = open_error_;
    return -1;
  }
  const zip_int64_t n = zip_fread(file_, to, size);
  if (n < 0) error = zip_file_strerror(file_);
  return n;
}

// Bytes that check out so far, 0 at their checked end, -1 when they do not check out.
zip_int64_t EntryStream::ReadChecked(std::uint8_t* to, std::size_t size) {
  size = std::min<std::size_t>(size, std::numeric_limits<unsigned>::max());
  std::size_t produced = 0;
  if (!inflating_) {
    const zip_int64_t n = zip_fread(raw_, to, size);
    if (n < 0) return -1;
    produced = static_cast<std::size_t>(n);
    ended_ = n == 0;
  } else {
    inflater_.next_out = to;
    inflater_.avail_out = static_cast<unsigned>(size);
    // The whole of `to`, as libzip fills it, so that both read an entry in the same pieces.
    while (!ended_ && inflater_.avail_out > 0) {
      if (inflater_.avail_in == 0 && !input_ended_) {
        const zip_int64_t n = zip_fread(raw_, input_.get(), kInputSize);
        if (n < 0) return -1;
        input_ended_ = n == 0;
        inflater_.next_in = input_.get();
        inflater_.avail_in = static_cast<unsigned>(n);
      }
      const int rc = inflate(&inflater_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && inflater_.avail_in == 0 && !input_ended_)) {
        return -1;  // damaged, or the data stops before the stream does
      }
    }
    produced = size - inflater_.avail_out;
  }
  if (delivered_ + produced > size_) return -1;
  checked_crc_ = libdeflate_crc32(checked_crc_, to, produced);
  delivered_ += produced;
  if (produced > 0) return static_cast<zip_int64_t>(produced);
  return ended_ && delivered_ == size_ && checked_crc_ == crc_ ? 0 : -1;
}

// Opens the entry through libzip and passes over the bytes already given: false, with `error` set,
// when that fails.
bool EntryStream::ReadOnThroughLibzip(std::string& error) {
  Finish();
  file_ = zip_fopen_index(zip_, index_, 0);
  if (!file_) {
    open_error_ = error = zip_strerror(zip_);
    return false;
  }
  std::vector<char> skipped(std::min<std::uint64_t>(delivered_, 1 << 16));
  for (std::uint64_t left = delivered_; left > 0;) {
    const zip_int64_t n = zip_fread(file_, skipped.data(), std::min<std::uint64_t>(left, skipped.size()));
    if (n < 0) {
      error = zip_file_strerror(file_);
      return false;
    }
    if (n == 0) break;  // libzip ends earlier: its next read says so
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

void EntryStream::Finish() {
  if (inflating_) inflateEnd(&inflater_);
  inflating_ = false;
  if (raw_) zip_fclose(raw_);
  raw_ = nullptr;
}

bool IsSafeProjectEntry(zip_t* zip, zip_uint64_t index) {
  const char* name = zip_get_name(zip, index, 0);
  return name && SafeEntryName(name) && !IsLinkEntry(zip, index);
}

}  // namespace zv
