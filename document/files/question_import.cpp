#include "document/files/question_import.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "document/files/project_archive.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/item_ids.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// The question's own files in the working folder, by the suffix after its id.
constexpr const char* kMediaSuffixes[] = {".jpg", ".flv", ".swf", ".mp3", "c.mp3", "i.mp3", "r.mp3", "_thumb.jpg"};

// One line for the tree: paragraph breaks become blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

std::vector<pugi::xml_node> ElementChildren(pugi::xml_node node) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : node.children()) {
    if (c.type() == pugi::node_element) out.push_back(c);
  }
  return out;
}

ImportQuestionNode QuestionNode(pugi::xml_node item, int number) {
  ImportQuestionNode node;
  node.Element = item;
  const pugi::xml_node question = FindDescendant(item, "question");
  node.Caption = TextF(Msg::ImportQuestionCaption, {std::to_string(number), OneLine(WideFromXml(NodeValue(question)))});
  return node;
}

// The read version of the target quiz while the other project's items are read.
class ReadVersionFor {
 public:
  ReadVersionFor(TQuiz& quiz, int version) : quiz_(quiz), saved_(quiz.ReadVersion) { quiz_.ReadVersion = version; }
  ~ReadVersionFor() { quiz_.ReadVersion = saved_; }
  ReadVersionFor(const ReadVersionFor&) = delete;
  ReadVersionFor& operator=(const ReadVersionFor&) = delete;

 private:
  TQuiz& quiz_;
  int saved_;
};

// The question's answers by (id in the other project, id here). Answer ids this quiz could not
// number on from (beyond the largest id a quiz holds, below zero, or shared in the question) are
// all renumbered from 1, as a new question's answers are; fitting ones stay as they were.
std::vector<std::pair<std::int32_t, std::int32_t>> RenumberAnswersIfUnfit(TQuestion& question) {
  std::vector<std::pair<std::int32_t, std::int32_t>> ids;
  std::set<std::int32_t> seen;
  bool fit = question.LastAnswerId <= kMaxItemId;
  for (const auto& answer : question.Answers) {
    ids.emplace_back(answer->Id, answer->Id);
    std::vector<std::int32_t> own{answer->Id};
    if (auto* pair = dynamic_cast<TAnswerPair*>(answer.get())) own.push_back(pair->MatchId);
    for (std::int32_t id : own) fit = fit && id >= 0 && id <= kMaxItemId && (id == 0 || seen.insert(id).second);
  }
  if (fit) return ids;
  question.LastAnswerId = 0;
  for (std::size_t i = 0; i < question.Answers.size(); ++i) {
    TAnswer& answer = *question.Answers[i];
    answer.Id = question.NextAnswerId();
    ids[i].second = answer.Id;
    if (auto* pair = dynamic_cast<TAnswerPair*>(&answer)) pair->MatchId = question.NextAnswerId();
  }
  return ids;
}

// The other project's item as a question of `category`. An item mixing answer ids beyond what a
// quiz may hold with answers stored without an id cannot be read as it stands (the fresh ids would
// count on past the largest); it is read again without the unusable ids. Throws zv::Error when the
// item cannot be read even so.
std::unique_ptr<TQuestion> ReadImportedQuestion(TCategory* category, pugi::xml_node item) {
  try {
    auto question = std::make_unique<TQuestion>(category);
    question->ReadXml(item);
    return question;
  } catch (const Error&) {
  }
  pugi::xml_document copy;
  const pugi::xml_node cleaned = copy.append_copy(item);
  ForEachDescendant(cleaned, [](pugi::xml_node element) {
    if (std::string_view(element.name()) != "answer") return true;
    for (const char* name : {"id", "idc"}) {
      const pugi::xml_attribute id = element.attribute(name);
      if (id && (id.as_llong() < 0 || id.as_llong() > kMaxItemId)) element.remove_attribute(id);
    }
    return true;
  });
  auto question = std::make_unique<TQuestion>(category);
  question->ReadXml(cleaned);
  return question;
}

}  // namespace

struct TQuestionImport::Archive {
  zip_t* zip = nullptr;
  // What the files of the last import may still inflate to, as when the archive is opened.
  std::uint64_t total_left = 0;
  ~Archive() {
    if (zip) zip_discard(zip);
  }
  enum class Got { Missing, Read, Failed };
  // The index of the safe entry `name`, or -1.
  zip_int64_t Locate(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index < 0 || !IsSafeProjectEntry(zip, static_cast<zip_uint64_t>(index))) return -1;
    return index;
  }
  // Streams the safe entry `name` into `target` (through a part file renamed over it, so an
  // existing link there is replaced, never followed), at most `limit` bytes and what is left of
  // the import's total. Missing when there is no such entry; Failed when it is larger, cannot be
  // read or cannot be written, and then nothing is left at `target`.
  Got Copy(const std::string& name, std::uint64_t limit, const fs::path& target) {
    const zip_int64_t index = Locate(name);
    if (index < 0) return Got::Missing;
    limit = std::min(limit, total_left);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return Got::Failed;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return Got::Failed;
    EntryStream file(zip, static_cast<zip_uint64_t>(index));
    if (!file.OpenError().empty()) return Got::Failed;
    FileReplacement replacement(target);
    const int fd = ::open(replacement.PartPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Got got = fd < 0 ? Got::Failed : Got::Read;
    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    std::string error;
    while (got == Got::Read) {
      const zip_int64_t n = file.Read(buffer.data(), buffer.size(), error);
      if (n == 0) break;
      if (n < 0 || written + static_cast<std::uint64_t>(n) > limit) {
        got = Got::Failed;
        break;
      }
      written += static_cast<std::uint64_t>(n);
      for (const char* p = buffer.data(); p < buffer.data() + n;) {
        const ssize_t w = ::write(fd, p, static_cast<std::size_t>(buffer.data() + n - p));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
          got = Got::Failed;
          break;
        }
        p += w;
      }
    }
    if (fd >= 0 && ::close(fd) != 0) got = Got::Failed;
    total_left -= std::min(total_left, written);
    if (got == Got::Read) {
      // A file that cannot be put in place is a failed copy like one that cannot be written; the
      // caller reports both, and the part file is already gone.
      try {
        replacement.Commit();
      } catch (const Error&) {
        got = Got::Failed;
      }
    }
    return got;
  }
  // The bytes of the safe entry `name`, at most `limit` of them. Missing when the archive has no
  // such entry or only an unsafe one; Failed when it is larger or cannot be read.
  Got Read(const std::string& name, zip_uint64_t limit, std::string& bytes) const {
    const zip_int64_t index = Locate(name);
    if (index < 0) return Got::Missing;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return Got::Failed;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return Got::Failed;
    EntryStream file(zip, static_cast<zip_uint64_t>(index));
    if (!file.OpenError().empty()) return Got::Failed;
    bytes.clear();
    char buffer[1 << 16];
    std::string error;
    Got got = Got::Read;
    for (;;) {
      const zip_int64_t n = file.Read(buffer, sizeof buffer, error);
      if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > limit) {
        got = Got::Failed;
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
};

TQuestionImport::TQuestionImport() = default;
TQuestionImport::~TQuestionImport() = default;

bool TQuestionImport::LoadArchive(const fs::path& file) {
  Categories.clear();
  doc_.reset();
  archive_.reset();
  Version = 100;
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!zip) return false;
  archive_ = std::make_unique<Archive>();
  archive_->zip = zip;

  std::string bytes;
  const TQuiz::ArchiveLimits& limits = TQuiz::OpenLimits;
  if (archive_->Read("quiz.xml", std::min(limits.QuizXmlBytes, limits.EntryBytes), bytes) != Archive::Got::Read) {
    return false;
  }
  if (!doc_.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol, pugi::encoding_utf8)) {
    doc_.reset();
    return false;
  }
  const pugi::xml_node root = doc_.document_element();
  if (const pugi::xml_node general = FindDescendant(root, "general")) {
    Version = SafeStrToInt(general.first_attribute().value(), 0);
  }
  if (Version >= 2000) {
    for (pugi::xml_node element : ElementChildren(FindDescendant(root, "categories"))) {
      ImportCategoryNode category;
      category.Element = element;
      category.Caption = OneLine(WideFromXml(AttrIgnoreCase(element, "name").value()));
      int number = 0;
      for (pugi::xml_node item : ElementChildren(element)) category.Questions.push_back(QuestionNode(item, ++number));
      Categories.push_back(std::move(category));
    }
  } else {
    ImportCategoryNode category;
    category.Caption = Text(Msg::ImportOlderCategory);
    int number = 0;
    for (pugi::xml_node item : ElementChildren(FindDescendant(root, "items"))) {
      category.Questions.push_back(QuestionNode(item, ++number));
    }
    Categories.push_back(std::move(category));
  }
  return true;
}

void TQuestionImport::ClickCategory(int category) {
  if (category < 0 || category >= static_cast<int>(Categories.size())) return;
  ImportCategoryNode& node = Categories[static_cast<std::size_t>(category)];
  const int state = node.State == kImportChecked ? kImportNone : kImportChecked;
  for (ImportQuestionNode& q : node.Questions) q.State = state;
  UpdateCheckStates();
}

void TQuestionImport::ClickQuestion(int category, int question) {
  if (category < 0 || category >= static_cast<int>(Categories.size())) return;
  auto& questions = Categories[static_cast<std::size_t>(category)].Questions;
  if (question < 0 || question >= static_cast<int>(questions.size())) return;
  ImportQuestionNode& node = questions[static_cast<std::size_t>(question)];
  node.State = node.State == kImportChecked ? kImportNone : kImportChecked;
  UpdateCheckStates();
}

void TQuestionImport::UpdateCheckStates() {
  for (ImportCategoryNode& c : Categories) {
    const auto checked = std::count_if(c.Questions.begin(), c.Questions.end(),
                                       [](const ImportQuestionNode& q) { return q.State == kImportChecked; });
    c.State = checked == 0                                       ? kImportNone
              : checked == static_cast<long>(c.Questions.size()) ? kImportChecked
                                                                 : kImportPartly;
  }
}

bool TQuestionImport::CanImport() const {
  return std::any_of(Categories.begin(), Categories.end(),
                     [](const ImportCategoryNode& c) { return c.State > kImportNone; });
}

void TQuestionImport::CopyEntry(const std::string& name, const fs::path& target) {
  if (!archive_) return;
  // Items sharing an id (only a damaged or crafted file has them) would copy one file again and
  // again: the first of them takes it.
  if (!copied_.insert(name).second) return;
  const Archive::Got got = archive_->Copy(name, TQuiz::OpenLimits.EntryBytes, target);
  if (got == Archive::Got::Failed) FailedFiles.push_back(name);  // missing: the question has no such file
}

std::string TQuestionImport::LostLetters(TQuiz& quiz) const {
  const LostLetterLog log;
  ReadVersionFor version(quiz, Version);
  for (const ImportCategoryNode& node : Categories) {
    if (node.State == kImportNone) continue;
    if (node.Element) TextFromXml(AttrIgnoreCase(node.Element, "name").value());
    TCategory scratch(&quiz);  // never added to the quiz
    for (const ImportQuestionNode& q : node.Questions) {
      if (q.State == kImportNone) continue;
      try {
        ReadImportedQuestion(&scratch, q.Element);
      } catch (const Error&) {
        // ImportSelection leaves such an item behind too.
      }
    }
  }
  return log.Letters();
}

int TQuestionImport::ImportSelection(TQuiz& quiz) {
  FailedFiles.clear();
  copied_.clear();
  if (archive_) archive_->total_left = TQuiz::OpenLimits.TotalBytes;
  struct Imported {
    TQuestion* question;
    int old_id;
  };
  std::vector<Imported> imported;
  {
    ReadVersionFor version(quiz, Version);
    for (const ImportCategoryNode& node : Categories) {
      if (node.State == kImportNone) continue;
      auto category = std::make_unique<TCategory>(&quiz);
      category->Id = quiz.NextCategoryId();
      category->SetName(node.Element ? TextFromXml(AttrIgnoreCase(node.Element, "name").value())
                                     : quiz.GetNewCategoryName());
      TCategory* added = category.get();
      quiz.Categories.push_back(std::move(category));
      quiz.ShapeChanged();
      for (const ImportQuestionNode& q : node.Questions) {
        if (q.State == kImportNone) continue;
        std::unique_ptr<TQuestion> question;
        try {
          question = ReadImportedQuestion(added, q.Element);
        } catch (const Error&) {
          continue;  // an item not even that reading makes sense of stays behind
        }
        const int old_id = question->Id;
        question->Id = quiz.NextQuestionId();
        const std::vector<std::pair<std::int32_t, std::int32_t>> answer_ids = RenumberAnswersIfUnfit(*question);
        // An item without an id has no files of its own.
        if (old_id > 0) {
          const std::string from = std::to_string(old_id), to = std::to_string(question->Id);
          for (const char* suffix : kMediaSuffixes) CopyEntry(from + suffix, quiz.QuizFolder / (to + suffix));
          for (const auto& [old_answer, new_answer] : answer_ids) {
            CopyEntry(from + "_" + std::to_string(old_answer) + ".mp3",
                      quiz.QuizFolder / (to + "_" + std::to_string(new_answer) + ".mp3"));
          }
        }
        imported.push_back({question.get(), old_id});
        added->Questions.push_back(std::move(question));
        quiz.ShapeChanged();
      }
    }
  }

  // Branches: a target among the imported questions moves with it, any other question id of the
  // other project means nothing here.
  std::map<int, int> new_ids;
  for (const Imported& i : imported) new_ids.emplace(i.old_id, i.question->Id);
  auto remap = [&new_ids](std::int32_t& target) {
    if (target <= 0) return;
    const auto it = new_ids.find(target);
    target = it == new_ids.end() ? 0 : it->second;
  };
  for (const Imported& i : imported) {
    remap(i.question->CorrectAction);
    remap(i.question->WrongAction);
    for (const auto& answer : i.question->Answers) remap(answer->Action);
  }

  if (!imported.empty()) quiz.SetModified(true);
  return static_cast<int>(imported.size());
}

}  // namespace zv
