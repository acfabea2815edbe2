#include "document/outline/outline_editor.h"
#include "document/spelling/spell_checker.h"

// In this file, in order: letters and words by the system code page (case folding, addresses, the
// next word); then, each under its "----" line: the options, the author's word lists, and the
// session that walks the quiz's texts (next word, suggestions, ignore, change, add, learn, undo).

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "document/model/quiz.h"
#include "document/spelling/quiz_parser.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// How often a learned replacement counts at most: the order of the picks is all that matters, and the
// count stays far from the integer's end whatever a file says.
constexpr int kMaxLearnedCount = 1000000;

constexpr const char* kSettingsKey = "\\Software\\Zentrova\\Spelling";

// Letters are judged by the code points the system code page gives their bytes, so a word of Greek, Cyrillic or
// Polish letters is a word as much as one of Latin-1 letters.
char32_t CodePointOf(unsigned char c) { return CodePageToUnicode(c, SystemCodePage()); }

bool IsLetterCodePoint(char32_t u) {
  if (u < 0x80) return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
  if (u < 0x100) return u >= 0xC0 && u != 0xD7 && u != 0xF7;
  if (u <= 0x24F) return true;                                                // Latin Extended-A and -B
  if (u >= 0x300 && u <= 0x36F) return true;                                  // combining marks (Vietnamese tones)
  if (u >= 0x386 && u <= 0x3CE) return u != 0x387 && u != 0x3A2;              // Greek
  if (u >= 0x400 && u <= 0x4FF) return u < 0x482 || u > 0x489;                // Cyrillic
  if (u >= 0x5B0 && u <= 0x5EA) return true;                                  // Hebrew points and letters
  if ((u >= 0x620 && u <= 0x65F) || (u >= 0x671 && u <= 0x6D3)) return true;  // Arabic script
  if (u >= 0xE01 && u <= 0xE4E) return u != 0xE3F;                            // Thai (not the baht sign)
  return u >= 0x1E00 && u <= 0x1EFF;                                          // Latin Extended Additional (Vietnamese)
}

// The small letter of a capital among the alphabets the code pages hold; other code points stay.
char32_t LowerCodePoint(char32_t u) {
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return u + 0x20;
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return u | 1;                // pairs: capital even
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) ? u + 1 : u;  // capital odd
  if (u == 0x178) return 0xFF;
  if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) return u + 0x20;
  if (u == 0x386) return 0x3AC;
  if (u >= 0x388 && u <= 0x38A) return u + 0x25;
  if (u == 0x38C) return 0x3CC;
  if (u == 0x38E || u == 0x38F) return u + 0x3F;
  if (u >= 0x410 && u <= 0x42F) return u + 0x20;
  if (u >= 0x400 && u <= 0x40F) return u + 0x50;
  if (u >= 0x490 && u <= 0x4BF) return u | 1;  // Ґ Җ Қ Ң Ү Ұ Һ ...
  if (u >= 0x1EA0 && u <= 0x1EF9) return u | 1;
  return u;
}

bool IsUpperLetter(unsigned char c) {
  const char32_t u = CodePointOf(c);
  return IsLetterCodePoint(u) && LowerCodePoint(u) != u;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsWordChar(unsigned char c) { return IsSpellLetter(c) || IsDigit(c); }

bool IsBlank(unsigned char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == 0xA0; }

unsigned char FoldCase(unsigned char c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  const char32_t u = CodePointOf(c);
  const char32_t lower = LowerCodePoint(u);
  if (lower == u) return c;
  const unsigned char b = UnicodeToCodePage(lower, SystemCodePage());
  return b != 0 ? b : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(static_cast<unsigned char>(x)) == FoldCase(static_cast<unsigned char>(y));
         });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

// A web or mail address: its letters are not words.
bool IsAddress(std::string_view chunk) {
  return chunk.find("://") != std::string_view::npos || chunk.find('@') != std::string_view::npos ||
         StartsWithIgnoringCase(chunk, "www.");
}

struct Token {
  int start = 0;   // 1-based
  int length = 0;  // 0: no word left in the text
  bool skip = false;
};

// The next word at or after `from` (1-based): letters and digits, with apostrophes inside. Words of
// an address, with digits or in capitals only are marked to be skipped when the options say so.
Token NextToken(const std::string& text, int from, const SpellOptions& options) {
  const int n = static_cast<int>(text.size());
  auto at = [&text](int p) { return static_cast<unsigned char>(text[static_cast<std::size_t>(p - 1)]); };
  int p = std::max(from, 1);
  while (p <= n) {
    if (!IsWordChar(at(p))) {
      ++p;
      continue;
    }
    int end = p;
    while (end < n && (IsWordChar(at(end + 1)) ||
                       ((at(end + 1) == '\'' || at(end + 1) == 0x92) && end + 2 <= n && IsWordChar(at(end + 2))))) {
      ++end;
    }
    Token token{p, end - p + 1, false};
    // The chunk between blanks around the word decides whether it belongs to an address.
    int chunk_start = p;
    while (chunk_start > 1 && !IsBlank(at(chunk_start - 1))) --chunk_start;
    int chunk_end = end;
    while (chunk_end < n && !IsBlank(at(chunk_end + 1))) ++chunk_end;
    const std::string_view chunk(text.data() + chunk_start - 1, static_cast<std::size_t>(chunk_end - chunk_start + 1));
    bool digits = false;
    bool lower = false;
    int letters = 0;
    for (int i = p; i <= end; ++i) {
      const unsigned char c = at(i);
      if (IsDigit(c)) digits = true;
      if (IsSpellLetter(c)) {
        ++letters;
        if (!IsUpperLetter(c)) lower = true;
      }
    }
    if (options.IgnoreInternet && IsAddress(chunk)) token.skip = true;
    if (options.IgnoreNumbers && digits) token.skip = true;
    if (letters == 0) token.skip = true;  // a plain number
    if (options.IgnoreAbbreviations && !lower && letters >= 2) token.skip = true;
    return token;
  }
  return {};
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  return "user";
}

void SetFlag(const Registry& registry, const char* name, bool& field) {
  if (auto value = registry.ReadValue(kSettingsKey, name); value && value->size() == 1) field = (*value)[0] == '1';
}

}  // namespace

bool IsSpellLetter(unsigned char c) { return IsLetterCodePoint(CodePointOf(c)); }

// ---- Options

void SpellOptions::Load(const Registry& registry) {
  if (auto value = registry.ReadValue(kSettingsKey, "Language"); value && !value->empty()) Language = *value;
  SetFlag(registry, "IgnoreNumbers", IgnoreNumbers);
  SetFlag(registry, "IgnoreInternet", IgnoreInternet);
  SetFlag(registry, "IgnoreAbbreviations", IgnoreAbbreviations);
  SetFlag(registry, "ReportRepeated", ReportRepeated);
  SetFlag(registry, "AutoCorrect", AutoCorrect);
  SetFlag(registry, "LearnSuggestions", LearnSuggestions);
}

void SpellOptions::Save(Registry& registry) const {
  registry.WriteValue(kSettingsKey, "Language", Language);
  const std::pair<const char*, bool> flags[] = {
      {"IgnoreNumbers", IgnoreNumbers},
      {"IgnoreInternet", IgnoreInternet},
      {"IgnoreAbbreviations", IgnoreAbbreviations},
      {"ReportRepeated", ReportRepeated},
      {"AutoCorrect", AutoCorrect},
      {"LearnSuggestions", LearnSuggestions},
  };
  for (const auto& [name, on] : flags) registry.WriteValue(kSettingsKey, name, on ? "1" : "0");
}

// ---- The author's word lists

SpellUserData::SpellUserData(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SpellUserData::DefaultFolder() {
  // The data tree's "Spelling" folder, in the user's own overlay of it: the installed tree is only read.
  return std::filesystem::path(DataOverlayRoot()) / "Spelling";
}

std::filesystem::path SpellUserData::CustomFile() const { return folder_ / "Spelling.adu"; }
std::filesystem::path SpellUserData::LearningFile() const { return folder_ / (UserName() + "_sp.adl"); }

void SpellUserData::Load() {
  Words.clear();
  AutoCorrect.clear();
  Learned.clear();
  auto lines = [](const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return out;
    std::string bytes;
    try {
      bytes = ReadFileBytes(file);
    } catch (const Error&) {
      return out;
    }
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(Utf8ToAnsi(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      out.push_back(std::move(fields));
    }
    return out;
  };
  for (const auto& f : lines(CustomFile())) {
    if (f.size() == 1 && !f[0].empty()) Words.insert(f[0]);
    if (f.size() == 2 && !f[0].empty() && !f[1].empty()) AutoCorrect[f[0]] = f[1];
  }
  for (const auto& f : lines(LearningFile())) {
    if (f.size() != 3 || f[0].empty() || f[1].empty()) continue;
    long long count = 0;
    const char* end = f[2].data() + f[2].size();
    const auto [stop, ec] = std::from_chars(f[2].data(), end, count);
    if (ec == std::errc::result_out_of_range && stop == end && !f[2].empty() && f[2][0] != '-') {
      count = kMaxLearnedCount;
    } else if (ec != std::errc() || stop != end) {
      continue;
    }
    if (count > 0) Learned[f[0]][f[1]] = static_cast<int>(std::min<long long>(count, kMaxLearnedCount));
  }
}

void SpellUserData::Save() const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::string custom;
  for (const std::string& word : Words) custom += AnsiToUtf8(word) + "\n";
  for (const auto& [word, replacement] : AutoCorrect)
    custom += AnsiToUtf8(word) + "\t" + AnsiToUtf8(replacement) + "\n";
  WriteFileAtomic(CustomFile(), custom, 0600);
  std::string learned;
  for (const auto& [word, picks] : Learned) {
    for (const auto& [replacement, count] : picks) {
      learned += AnsiToUtf8(word) + "\t" + AnsiToUtf8(replacement) + "\t" + std::to_string(count) + "\n";
    }
  }
  WriteFileAtomic(LearningFile(), learned, 0600);
}

// ---- The session

SpellSession::SpellSession(TQuizParser& parser, SpellDictionary& dictionary, SpellUserData& user,
                           const SpellOptions& options)
    : parser_(parser), dictionary_(dictionary), user_(user), options_(options) {
  for (const std::string& word : user_.Words) dictionary_.AddWord(word);
}

bool SpellSession::Next() {
  prompt_ = {};
  prompt_edit_ = nullptr;
  // The author may have changed the outline since the last word; within this search only the
  // session's own replacements change it, and they remove no text.
  if (!finished_ && !parser_.Revalidate()) finished_ = true;
  while (!finished_) {
    TQEdit* edit = parser_.CurrentEdit();
    const std::string& text = parser_.GetText();
    if (edit != previous_edit_) {
      previous_edit_ = edit;
      previous_word_.clear();
    }
    Token token = NextToken(text, parser_.GetPosition(), options_);
    if (token.length > 0 && parser_.EndLimitOn() && token.start + token.length - 1 >= parser_.EndLimit()) token = {};
    if (token.length == 0) {
      // On to the next text of the walk.
      parser_.SetPosition(static_cast<int>(text.size()) + 1, 0);
      if (!parser_.MoveNext()) finished_ = true;
      continue;
    }
    parser_.SetPosition(token.start + token.length, 0);
    const std::string word =
        text.substr(static_cast<std::size_t>(token.start - 1), static_cast<std::size_t>(token.length));
    if (token.skip) {
      previous_word_.clear();
      continue;
    }
    const bool fresh = edit == replaced_edit_ && token.start < replaced_end_;

    const std::string before = previous_word_;
    const int before_end = previous_end_;
    previous_word_ = word;
    previous_end_ = token.start + token.length;
    if (options_.ReportRepeated && !before.empty() && SameIgnoringCase(before, word)) {
      bool only_blanks = true;
      for (int i = before_end; i < token.start; ++i)
        only_blanks = only_blanks && IsBlank(static_cast<unsigned char>(text[i - 1]));
      if (only_blanks) {
        // The repetition is the blanks and the second word.
        prompt_ = {before +
                       std::string(text, static_cast<std::size_t>(before_end - 1),
                                   static_cast<std::size_t>(token.start - before_end)) +
                       word,
                   true};
        prompt_start_ = before_end;
        prompt_length_ = token.start + token.length - before_end;
        break;
      }
    }
    if (ignore_all_.count(word) || user_.Words.count(word)) continue;
    if (!fresh) {
      auto automatic = options_.AutoCorrect ? user_.AutoCorrect.find(word) : user_.AutoCorrect.end();
      const std::string* replacement = nullptr;
      if (automatic != user_.AutoCorrect.end()) {
        replacement = &automatic->second;
      } else if (auto all = change_all_.find(word); all != change_all_.end()) {
        replacement = &all->second;
      }
      if (replacement) {
        const std::string with = *replacement;
        Replace(token.start, token.length, with, UndoKind::Automatic, word);
        continue;
      }
    }
    if (dictionary_.Check(word)) continue;
    prompt_ = {word, false};
    prompt_start_ = token.start;
    prompt_length_ = token.length;
    break;
  }
  if (finished_) {
    replaced_edit_ = nullptr;
    return false;
  }
  prompt_edit_ = parser_.CurrentEdit();
  parser_.SetPosition(prompt_start_ + prompt_length_, 0);
  parser_.SelectWord(prompt_length_);
  parser_.ShowWord();
  prompt_text_ = parser_.GetText();
  return true;
}

std::vector<std::string> SpellSession::Suggestions() const {
  std::vector<std::string> out;
  if (prompt_.Repeated || prompt_.Word.empty()) return out;
  if (auto learned = user_.Learned.find(prompt_.Word); learned != user_.Learned.end()) {
    std::vector<std::pair<int, std::string>> picks;
    for (const auto& [replacement, count] : learned->second) picks.emplace_back(-count, replacement);
    std::sort(picks.begin(), picks.end());
    for (const auto& pick : picks) out.push_back(pick.second);
  }
  for (std::string& s : dictionary_.Suggest(prompt_.Word)) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  }
  return out;
}

bool SpellSession::PromptStillValid() {
  if (prompt_edit_ && parser_.Revalidate() && parser_.CurrentEdit() == prompt_edit_ &&
      parser_.GetText() == prompt_text_) {
    return true;
  }
  // The author changed the text: the next look starts at the beginning of the word the position
  // now falls in.
  const std::string& text = parser_.GetText();
  int p = std::min(parser_.GetPosition(), static_cast<int>(text.size()) + 1);
  while (p > 1 && IsWordChar(static_cast<unsigned char>(text[static_cast<std::size_t>(p - 2)]))) --p;
  parser_.SetPosition(p, 0);
  previous_word_.clear();
  return false;
}

void SpellSession::Ignore() {
  if (!PromptStillValid()) return;
  undo_.push_back({UndoKind::Ignore, prompt_edit_, prompt_start_, prompt_.Word, {}});
  parser_.SetPosition(prompt_start_ + prompt_length_, 0);
  if (prompt_.Repeated) previous_word_.clear();
}

void SpellSession::IgnoreAll() {
  if (prompt_.Repeated) return Ignore();
  if (!PromptStillValid()) return;
  undo_.push_back({UndoKind::IgnoreAll, prompt_edit_, prompt_start_, prompt_.Word, {}});
  ignore_all_.insert(prompt_.Word);
  parser_.SetPosition(prompt_start_ + prompt_length_, 0);
}

void SpellSession::Change(const std::string& replacement) {
  if (!PromptStillValid()) return;
  if (prompt_.Repeated) {
    Replace(prompt_start_, prompt_length_, "", UndoKind::Change, prompt_.Word);
    previous_word_.clear();
    return;
  }
  if (replacement.empty() || replacement == prompt_.Word) return Ignore();
  Learn(prompt_.Word, replacement);
  Replace(prompt_start_, prompt_length_, replacement, UndoKind::Change, prompt_.Word);
}

void SpellSession::ChangeAll(const std::string& replacement) {
  if (prompt_.Repeated) return Change(replacement);
  if (!PromptStillValid()) return;
  if (replacement.empty() || replacement == prompt_.Word) return IgnoreAll();
  change_all_[prompt_.Word] = replacement;
  Learn(prompt_.Word, replacement);
  Replace(prompt_start_, prompt_length_, replacement, UndoKind::ChangeAll, prompt_.Word);
}

void SpellSession::Add() {
  if (prompt_.Repeated || !PromptStillValid()) return;
  undo_.push_back({UndoKind::Add, prompt_edit_, prompt_start_, prompt_.Word, {}});
  user_.Words.insert(prompt_.Word);
  dictionary_.AddWord(prompt_.Word);
  SaveUserData();
  parser_.SetPosition(prompt_start_ + prompt_length_, 0);
}

void SpellSession::AddAutoCorrect(const std::string& replacement) {
  if (prompt_.Repeated || !PromptStillValid() || replacement.empty() || replacement == prompt_.Word) return;
  user_.AutoCorrect[prompt_.Word] = replacement;
  SaveUserData();
  Replace(prompt_start_, prompt_length_, replacement, UndoKind::AutoCorrect, prompt_.Word);
}

void SpellSession::Replace(int start, int length, const std::string& replacement, UndoKind kind,
                           const std::string& word) {
  TQEdit* edit = parser_.CurrentEdit();
  undo_.push_back({kind, edit, start, word, Capture(edit)});
  parser_.SetPosition(start + length, 0);
  parser_.SelectWord(length);
  parser_.ReplaceWord(replacement);
  // The replacement is checked again, but never changed again without asking.
  replaced_edit_ = edit;
  replaced_end_ = start + static_cast<int>(replacement.size());
  parser_.SetPosition(start, 0);
  previous_edit_ = edit;
  previous_word_.clear();
}

void SpellSession::Learn(const std::string& word, const std::string& replacement) {
  if (!options_.LearnSuggestions) return;
  int& count = user_.Learned[word][replacement];
  if (count < kMaxLearnedCount) ++count;
  SaveUserData();
}

void SpellSession::SaveUserData() {
  try {
    user_.Save();
  } catch (const Error&) {
    // The words stay in force for this check; the dialog has no place for a file error mid-check,
    // and the next successful save writes them all.
  }
}

SpellSession::TextState SpellSession::Capture(TQEdit* edit) const {
  TextState s;
  s.edit = edit;
  if (!edit) return s;
  s.text = edit->Doc.Text;
  s.bold = edit->Doc.BoldRanges;
  s.italic = edit->Doc.ItalicRanges;
  s.underline = edit->Doc.UnderlineRanges;
  s.links = edit->Doc.LinkRanges;
  return s;
}

void SpellSession::Restore(const TextState& state) {
  TQEdit* edit = state.edit;
  const std::vector<TQEdit*> order = parser_.WalkOrder();
  if (!edit || std::find(order.begin(), order.end(), edit) == order.end()) return;
  // Taking a replacement back is itself one undoable step of that text.
  edit->ClearUndo();
  edit->SaveUndoState(kTextReplace);
  edit->Doc.BoldRanges = state.bold;
  edit->Doc.ItalicRanges = state.italic;
  edit->Doc.UnderlineRanges = state.underline;
  edit->Doc.LinkRanges = state.links;
  edit->Doc.SetText(state.text);
  edit->SelAnchor = -1;
  edit->SelLength = 0;
  if (TQuiz* quiz = edit->GetQuiz()) {
    Outline(*quiz).Redraw();
    quiz->SetModified(true);
  }
}

void SpellSession::Undo() {
  while (!undo_.empty()) {
    UndoRecord record = std::move(undo_.back());
    undo_.pop_back();
    switch (record.kind) {
      case UndoKind::IgnoreAll:
        ignore_all_.erase(record.word);
        break;
      case UndoKind::ChangeAll:
        change_all_.erase(record.word);
        Restore(record.before);
        break;
      case UndoKind::Add:
        user_.Words.erase(record.word);
        dictionary_.RemoveWord(record.word);
        SaveUserData();
        break;
      case UndoKind::AutoCorrect:
        user_.AutoCorrect.erase(record.word);
        SaveUserData();
        Restore(record.before);
        break;
      case UndoKind::Change:
      case UndoKind::Automatic:
        Restore(record.before);
        break;
      case UndoKind::Ignore:
        break;
    }
    if (record.kind == UndoKind::Automatic) continue;
    // Back to the answered word, which is questioned again.
    const std::vector<TQEdit*> order = parser_.WalkOrder();
    if (std::find(order.begin(), order.end(), record.edit) != order.end()) {
      parser_.Initialize(record.edit);
      parser_.SetPosition(record.start, 0);
    }
    finished_ = false;
    replaced_edit_ = nullptr;
    previous_edit_ = record.edit;
    previous_word_.clear();
    return;
  }
}

}  // namespace zv
