/*
 * Implements the open quiz's model: a constructor that fills every default, bookkeeping for the
 * modified mark and the undo save point, adding, deleting and finding categories and questions,
 * and file names for quiz-level media, design pictures and player captions. The constructor first
 * makes the working folder, because the certificate copies and the grades are placed in it. It
 * then applies the built-in design and the "default.zvdesign" preset, and finally loads the
 * default captions. The current category, question and answer come from the editing side's focused
 * text, so all three are null until an editor is attached. The destructor detaches that editor
 * before it releases any item and deletes the working folder last.
 */
#include "document/model/quiz.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include "document/environment/folders.h"
#include "document/model/packed_database.h"
#include "document/model/quiz_host.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Day zero of TDateTime: a date is its whole number of days since this day, so 1899-12-31 encodes
// as 1.0 and 1900-01-01 as 2.0.
constexpr auto kDateEpoch = sys_days{std::chrono::year{1899} / 12 / 30};

// The error_code overload keeps a missing file or a failed removal silent; callers never learn the
// outcome.
void RemoveFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// Clearing parse_eol keeps CR and CR LF in caption texts as the file has them instead of turning
// them into LF.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

}  // namespace

// Counts whole days from kDateEpoch, so a date is always an integral value. Dates before the epoch
// are negative, for example 1899-12-29 gives -1.0.
TDateTime EncodeDate(int year, int month, int day) {
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  return static_cast<double>((sys_days{ymd} - kDateEpoch).count());
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // Both branches drop the time fraction by truncating toward zero: 2.75 becomes day 2 and -0.5
  // becomes day 0, which is 1899-12-30.
  const auto whole = static_cast<long>(value < 0 ? -static_cast<long>(-value) : static_cast<long>(value));
  const std::chrono::year_month_day ymd{kDateEpoch + days{whole}};
  year = static_cast<int>(ymd.year());
  month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// Local time is the date plus the elapsed share of the day. For example, 18:00:00 adds 64800 /
// 86400 = 0.75 to that day's number.
TDateTime DateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
}

TQuiz::TQuiz(QuizHost* host) : Host(host) {
  LastCategoryId = 0;
  LastQuestionId = 0;
  QuizFolder = CreateQuizTempFolder();

  // FileTitle has to be set before Settings.Title and the results address are built from it below.
  FileTitle = Text(Msg::UntitledName);
  Folder.clear();
  Version = 2000;
  Settings.QuizId = NewQuizId();
  Settings.ReadKey = NewReadKey();

  Settings.Domain = Text(Msg::DefaultDomain);
  Settings.DomainText = Text(Msg::DefaultDomainText);
  Settings.DomainUrl = "http://";
  Settings.ExpirationDate = DateTimeNow();
  Settings.ExpirationText = Text(Msg::DefaultExpirationText);
  Settings.ExpirationUrl = "http://";
  Settings.PasswordUrl = Text(Msg::DefaultPasswordUrl);

  // The certificate the author may print from the finish page starts as the installed one.
  for (const char* name : {"certificate.jpg", "certificate.xml"}) {
    const std::filesystem::path target = QuizFolder / name;
    // An existing file in the working folder is kept. A missing installed file, or a failed copy
    // whose error is swallowed through ec, leaves the quiz without that certificate file.
    if (RegularFileExists(target)) continue;
    const std::string source = ResolveDataPath(AppFolders().CertificatesFolder + name);
    std::error_code ec;
    if (RegularFileExists(source)) std::filesystem::copy_file(source, target, ec);
  }

  Settings.Title = FileTitle;
  Settings.IntroductionText = Text(Msg::DefaultIntroduction);
  Settings.PassUrl = Settings.FailUrl = Settings.InfoUrl = "http://";
  // The address ends in FileTitle + "/storage/pipe.php", the exact part that SetFileTitle looks
  // for and rewrites when the title changes.
  Settings.ScorevaultUrl = std::string(Text(Msg::DefaultScorevaultServer)) + FileTitle + "/storage/pipe.php";
  Settings.SendEmailUrl = Text(Msg::DefaultSendEmailUrl);
  Settings.ScriptScoreUrl = Text(Msg::DefaultScriptScoreUrl);
  Settings.CourseVersion = "1.0";

  Grades.Folder = QuizFolder;
  Grades.SetDefaults();

  Settings.PlayerStyle = "classic";
  Settings.StandaloneTitle = Text(Msg::DefaultStandaloneTitle);
  Settings.OutputFolder = AppFolders().MyQuizzesFolder;
  Settings.FtpPath = "/";

  // The built-in design fills the texts first, so whatever the preset does not hold keeps these
  // defaults. The Emails are seeded from the settings so that they survive a preset without any.
  TDesignQuizTexts texts;
  SetDefaultDesign(Design, texts);
  Settings.PassMessage = texts.PassMessage;
  Settings.FailMessage = texts.FailMessage;
  Settings.InfoMessage = texts.InfoMessage;
  // A damaged preset leaves what was read before the damage; the rest keeps the defaults.
  texts.Emails = Settings.Emails;
  LoadDesignPreset(ResolveDataPath(AppFolders().DesignFolder + "default.zvdesign"), Design, texts);
  Settings.PassMessage = texts.PassMessage;
  Settings.FailMessage = texts.FailMessage;
  Settings.Emails = texts.Emails;

  // SetManifestDefaults copies Settings.Title, so it must come after the title has been set.
  LoadDefaultCaptions();
  SetManifestDefaults();

  ShowPoints = true;
  NewQuestionType = 1;
  // Assigned directly rather than through SetModified, so the constructor neither touches the undo
  // list nor calls the host.
  Modified = false;
}

TQuiz::~TQuiz() {
  // The editing side goes first: nothing it keeps for the items is asked about while they go.
  editing_.reset();
  while (!Categories.empty()) {
    Categories.pop_back();
    ShapeChanged();
  }
  DeleteTempTree(QuizFolder.string());
}

void TQuiz::SetModified(bool value) {
  // Undo and redo set the mark from the save point when their step is done.
  if (!UndoList.Suspended) {
    // Undo and redo suspend the list while they run. Otherwise, clearing the mark records the save
    // point, and setting it without a recorded change taken from the list drops the save point.
    if (!value) {
      UndoList.MarkSaved();
    } else if (!UndoList.TakeRecordedChange()) {
      UndoList.LoseSavePoint();
    }
  }
  // A repeated true still tells the host that the quiz changed, while a repeated false does
  // nothing more.
  if (value == Modified) {
    if (value && Host) Host->QuizChanged();
    return;
  }
  Modified = value;
  if (!Host) return;
  Host->SetCaption(value ? FileTitle + "*" : FileTitle);
  if (value) {
    // The syntax log is cleared and rebuilt only on the change to modified, not on every edit
    // after that.
    Host->ClearSyntaxLog();
    Host->CheckSyntax();
  }
}

TCategory* TQuiz::GetCurrentCategory() const {
  const TFormattedText* t = editing_ ? editing_->FocusedText() : nullptr;
  return t ? t->GetCategory() : nullptr;
}
TQuestion* TQuiz::GetCurrentQuestion() const {
  const TFormattedText* t = editing_ ? editing_->FocusedText() : nullptr;
  return t ? t->GetQuestion() : nullptr;
}
TAnswer* TQuiz::GetCurrentAnswer() const {
  const TFormattedText* t = editing_ ? editing_->FocusedText() : nullptr;
  return t ? t->GetAnswer() : nullptr;
}

int TQuiz::GetQuestionCount() const {
  int n = 0;
  for (const auto& c : Categories) n += static_cast<int>(c->Questions.size());
  return n;
}

// Example: two questions of INT_MAX points each sum to 2*INT_MAX in 64 bits, and the result is
// clamped to INT_MAX.
int TQuiz::GetTotalPoints() const {
  // Points come from files: summed wide and held at the ends of the range instead of wrapping.
  std::int64_t total = 0;
  for (const auto& c : Categories) {
    for (const auto& q : c->Questions) total += q->Points;
  }
  return static_cast<int>(
      std::clamp<std::int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Searches every category in outline order and returns the first question whose id matches, or
// null if none does.
TQuestion* TQuiz::FindQuestionById(int id) const {
  for (const auto& c : Categories) {
    for (const auto& q : c->Questions) {
      if (q->Id == id) return q.get();
    }
  }
  return nullptr;
}

TCategory* TQuiz::AddCategory() {
  auto category = std::make_unique<TCategory>(this);
  TCategory* added = category.get();
  TCategory* current = GetCurrentCategory();
  auto at = Categories.end();
  // If the focused text's category is not in the list, `at` stays at end and the new category is
  // appended.
  if (current) {
    at = std::find_if(Categories.begin(), Categories.end(), [current](const auto& c) { return c.get() == current; });
    if (at != Categories.end()) ++at;
  }
  Categories.insert(at, std::move(category));
  ShapeChanged();
  added->Id = NextCategoryId();
  added->SetName(GetNewCategoryName());
  return added;
}

void TQuiz::Releasing(const TAnswer& answer) const {
  if (editing_) editing_->Releasing(answer);
}

void TQuiz::Releasing(const TQuestion& question) const {
  if (editing_) editing_->Releasing(question);
}

void TQuiz::Releasing(const TCategory& category) const {
  if (editing_) editing_->Releasing(category);
}

void TQuiz::DeleteCategory(int index) {
  if (index < 0 || index >= static_cast<int>(Categories.size())) return;
  int snapshot = -1;
  // The snapshot is written before the erase, since undo rebuilds the category from this XML at
  // the same index.
  pugi::xml_node item = UndoList.AddSnapshot(snapshot);
  Categories[index]->WriteXml(item, false);
  UndoList.Push(TUndoDeleteRecord{index, -1, -1, snapshot});
  Categories.erase(Categories.begin() + index);
  ShapeChanged();
  SetModified(true);
}

// Removes the word case-insensitively from each name and parses what remains. For example, with
// names "W 2", "w 5" and "Intro" (word W), the maximum is 5 and the result is "W 6".
std::string TQuiz::GetNewCategoryName() const {
  const std::string word = Text(Msg::CategoryWord);
  int max = 0;
  for (const auto& c : Categories) {
    const std::string rest = TrimText(ReplaceAllIgnoreCase(c->GetName(), word, ""));
    max = std::max(max, SafeStrToInt(rest, 0));
  }
  return word + " " + std::to_string(max + 1);
}

void TQuiz::ApplyCategorySettingToAll(TCategorySetting kind) {
  TCategory* current = GetCurrentCategory();
  if (!current) return;
  for (auto& c : Categories) {
    // Categories are matched by id, so the current one is skipped. Setting kinds not listed here
    // change nothing.
    if (c->Id == current->Id) continue;
    switch (kind) {
      case TCategorySetting::Randomize:
        c->Randomize = current->Randomize;
        break;
      case TCategorySetting::Include:
        c->IncludeAll = current->IncludeAll;
        // The count is capped at the target's own size: if the current category includes 8 and
        // another has 5 questions, that one gets 5.
        c->IncludeCount = std::min<std::int32_t>(current->IncludeCount, static_cast<int>(c->Questions.size()));
        break;
      case TCategorySetting::PassingScore:
        c->CheckScore = current->CheckScore;
        c->PassingScore = current->PassingScore;
        break;
      default:
        break;
    }
  }
}

bool TQuiz::HasIntroImage() const { return RegularFileExists(GetIntroImageFileName()); }
void TQuiz::DeleteIntroImage() {
  RemoveFile(GetIntroImageFileName());
  // The project file no longer expects the picture, so a later save does not ask about it being
  // gone.
  IntroImageInProject = false;
}
bool TQuiz::HasIntroAudio() const { return RegularFileExists(GetIntroAudioFileName()); }
bool TQuiz::HasPassAudio() const { return RegularFileExists(GetPassAudioFileName()); }
bool TQuiz::HasFailAudio() const { return RegularFileExists(GetFailAudioFileName()); }
bool TQuiz::HasInfoAudio() const { return RegularFileExists(GetInfoAudioFileName()); }

namespace {

// Matches "Custom" in any letter case; that name means the quiz's own picture file in the working
// folder.
bool IsCustom(const std::string& name) { return EqualsIgnoreCase(name, "Custom"); }

// For example, "Waves" resolves to the data tree's "Waves.jpg" in tree_folder, while "custom"
// resolves to quiz_folder / own_file.
std::filesystem::path DesignPicture(const std::filesystem::path& quiz_folder, const std::string& name,
                                    const char* own_file, const std::string& tree_folder) {
  if (IsCustom(name)) return quiz_folder / own_file;
  return ResolveDataPath(tree_folder + name + ".jpg");
}

}  // namespace

std::filesystem::path TQuiz::GetBackgroundPatternFileName() const {
  return DesignPicture(QuizFolder, Design.Player.PatternFile, "pattern.jpg", AppFolders().PatternsFolder);
}
std::filesystem::path TQuiz::GetBackgroundTextureFileName() const {
  return DesignPicture(QuizFolder, Design.Player.TextureFile, "texture.jpg", AppFolders().TexturesFolder);
}
std::filesystem::path TQuiz::GetPanelPatternFileName() const {
  return DesignPicture(QuizFolder, Design.Slide.PatternFile, "panel_pattern.jpg", AppFolders().PatternsFolder);
}
std::filesystem::path TQuiz::GetPanelTextureFileName() const {
  return DesignPicture(QuizFolder, Design.Slide.TextureFile, "panel_texture.jpg", AppFolders().TexturesFolder);
}
bool TQuiz::HasBackgroundPattern() const { return RegularFileExists(GetBackgroundPatternFileName()); }
bool TQuiz::HasBackgroundTexture() const { return RegularFileExists(GetBackgroundTextureFileName()); }
bool TQuiz::HasPanelPattern() const { return RegularFileExists(GetPanelPatternFileName()); }
bool TQuiz::HasPanelTexture() const { return RegularFileExists(GetPanelTextureFileName()); }

// Only the quiz's own picture is ever deleted: an installed pattern or texture is shared by all.
void TQuiz::DeleteBackgroundPattern() {
  if (IsCustom(Design.Player.PatternFile)) RemoveFile(GetBackgroundPatternFileName());
}
void TQuiz::DeleteBackgroundTexture() {
  if (IsCustom(Design.Player.TextureFile)) RemoveFile(GetBackgroundTextureFileName());
}
void TQuiz::DeletePanelPattern() {
  if (IsCustom(Design.Slide.PatternFile)) RemoveFile(GetPanelPatternFileName());
}
void TQuiz::DeletePanelTexture() {
  if (IsCustom(Design.Slide.TextureFile)) RemoveFile(GetPanelTextureFileName());
}

void TQuiz::LoadDefaultCaptions() { LoadCaptions(ResolveDataPath(AppFolders().CaptionsFolder + "default.xml")); }

// Captions is replaced only after a successful read and parse with a root element. Any zv::Error
// or parse failure returns false and leaves the old captions.
bool TQuiz::LoadCaptions(const std::filesystem::path& file) {
  try {
    const std::string bytes = ReadFileBytes(file);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), kParseOptions) || !doc.document_element()) return false;
    Captions.reset(doc);
    return true;
  } catch (const Error&) {
    return false;
  }
}

namespace {

// Tries the call with its flag false first, and calls again with the flag true only when that
// finds nothing.
pugi::xml_node FindGroup(pugi::xml_node root, const std::string& group) {
  if (pugi::xml_node exact = FindDescendant(root, group, false)) return exact;
  return FindDescendant(root, group, true);
}

}  // namespace

// The item's "id" attribute, found through AttrIgnoreCase, is compared with `id` ignoring case. A
// missing group yields a null node with no children, so the result is null.
pugi::xml_node TQuiz::FindCaption(const std::string& group, const std::string& id) const {
  pugi::xml_node g = FindGroup(Captions.document_element(), group);
  for (pugi::xml_node item : g.children()) {
    if (item.type() == pugi::node_element && EqualsIgnoreCase(AttrIgnoreCase(item, "id").value(), id)) return item;
  }
  return {};
}

std::string TQuiz::GetCaption(const std::string& group, const std::string& id) const {
  return TextFromXml(FindCaption(group, id).child_value());
}

void TQuiz::SetCaption(const std::string& group, const std::string& id, const std::string& text) {
  // Only an existing item is rewritten; an unknown group or id adds nothing.
  if (pugi::xml_node item = FindCaption(group, id)) SetNodeValue(item, TextToXml(text));
}

void TQuiz::WriteCaptionsXml(pugi::xml_node parent) const {
  if (pugi::xml_node root = Captions.document_element()) parent.append_copy(root);
}

TDesignPictures TQuiz::GetDesignPictures() const {
  return {HasBackgroundPattern(), HasBackgroundTexture(), HasPanelPattern(), HasPanelTexture()};
}

void TQuiz::WriteDesignXml(pugi::xml_node parent) const { zv::WriteDesignXml(parent, Design, GetDesignPictures()); }

std::string TQuiz::GetDesignXml() const { return zv::GetDesignXml(Design, GetDesignPictures()); }

void TQuiz::ReadDesignXml(pugi::xml_node design) {
  // The texts are seeded from the settings so that anything the design element lacks keeps its
  // current value.
  TDesignQuizTexts texts{Settings.PassMessage, Settings.FailMessage, Settings.InfoMessage, Settings.Emails};
  zv::ReadDesignXml(design, Design, texts);
  Settings.PassMessage = texts.PassMessage;
  Settings.FailMessage = texts.FailMessage;
  Settings.Emails = texts.Emails;
}

void TQuiz::SetFileTitle(const std::string& title) {
  if (title == FileTitle) return;
  // Example: title "Old" with the address ".../Old/storage/pipe.php" renamed to "New" gives
  // ".../New/storage/pipe.php". Matching ignores ASCII case, only the first occurrence is
  // replaced, and an address without that part is left as it is.
  const std::string tail = "/storage/pipe.php";
  const std::string old_part = AsciiLower(FileTitle + tail);
  const std::size_t at = AsciiLower(Settings.ScorevaultUrl).find(old_part);
  if (at != std::string::npos) Settings.ScorevaultUrl.replace(at, old_part.size(), title + tail);
  FileTitle = title;
}

void TQuiz::SetManifestDefaults() {
  // All four manifest fields start as the quiz title, so call this after Settings.Title holds its
  // final value.
  Settings.CourseIdentifier = Settings.Title;
  Settings.CourseTitle = Settings.Title;
  Settings.ScoIdentifier = Settings.Title;
  Settings.ScoTitle = Settings.Title;
}

}  // namespace zv
