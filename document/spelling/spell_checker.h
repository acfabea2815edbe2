#pragma once
// The spelling check of a quiz: a session that breaks the texts of the walk (TQuizParser) into
// words, asks the dictionary about each and stops at every word it questions, with the author's
// answers (ignore, ignore all, change, change all, add, auto-correct, undo). The author's own words,
// auto-correct pairs and learned replacements live in the per-user data folder; the options in the
// user's settings.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/outline/formatted_text_editor.h"

namespace zv {

class Registry;
class TQuizParser;

// The dictionary the check asks. Words are 8-bit texts (the system code page).
class SpellDictionary {
 public:
  virtual ~SpellDictionary() = default;
  virtual bool Check(const std::string& word) const = 0;
  virtual std::vector<std::string> Suggest(const std::string& word) const = 0;
  // Accepts the word (and its capitalised forms) from now on.
  virtual void AddWord(const std::string& word) = 0;
  virtual void RemoveWord(const std::string& word) = 0;
};

struct SpellOptions {
  std::string Language = "en_US";
  bool IgnoreNumbers = true;        // words holding digits
  bool IgnoreInternet = true;       // web and mail addresses
  bool IgnoreAbbreviations = true;  // words in capitals only
  bool ReportRepeated = true;       // the same word twice in a row
  bool AutoCorrect = true;          // auto-correct pairs are applied without asking
  bool LearnSuggestions = true;     // replacements the author picked come first next time

  // From the user's settings ("\Software\Zentrova\Spelling"); missing values keep the defaults.
  void Load(const Registry& registry);
  // Throws zv::Error when the settings cannot be written.
  void Save(Registry& registry) const;
};

// The author's custom dictionary ("Spelling.adu": one word a line, or a misspelling and its
// auto-correction separated by a tab) and the learned replacements ("<user>_sp.adl": misspelling,
// replacement and count, tab-separated), UTF-8, in `folder`.
class SpellUserData {
 public:
  explicit SpellUserData(std::filesystem::path folder);
  // "Spelling/" of the user's data-tree overlay ($XDG_DATA_HOME/Zentrova/Depot/Spelling/).
  static std::filesystem::path DefaultFolder();

  std::set<std::string> Words;                     // 8-bit
  std::map<std::string, std::string> AutoCorrect;  // 8-bit
  std::map<std::string, std::map<std::string, int>> Learned;

  // Missing files leave the lists empty; lines that cannot be read are skipped.
  void Load();
  // Writes both files (atomically). Throws zv::Error when they cannot be written.
  void Save() const;
  std::filesystem::path CustomFile() const;
  std::filesystem::path LearningFile() const;

 private:
  std::filesystem::path folder_;
};

// The word a session stopped at. For a repeated word Word holds both ("the the").
struct SpellPrompt {
  std::string Word;
  bool Repeated = false;
};

// Letters of the 8-bit character set, as the word breaking sees them.
bool IsSpellLetter(unsigned char c);

class SpellSession {
 public:
  SpellSession(TQuizParser& parser, SpellDictionary& dictionary, SpellUserData& user, const SpellOptions& options);

  // Finds the next word to question and shows it on the outline; false when the walk has ended.
  bool Next();
  const SpellPrompt& Prompt() const { return prompt_; }
  // Options changed during the check apply from the next word on (a new language from the next check).
  void SetOptions(const SpellOptions& options) { options_ = options; }
  bool Finished() const { return finished_; }
  // Learned replacements first (most often picked first), then the dictionary's.
  std::vector<std::string> Suggestions() const;

  // The answers to the current prompt; each is followed by Next(). A prompt whose word the author
  // has since edited away is answered by looking at that text again, never by changing it blindly.
  void Ignore();
  void IgnoreAll();
  // For a repeated word an empty or equal replacement removes the repetition.
  void Change(const std::string& replacement);
  void ChangeAll(const std::string& replacement);
  // Adds the word to the custom dictionary (saved at once).
  void Add();
  // Adds the auto-correct pair (saved at once) and changes the word.
  void AddAutoCorrect(const std::string& replacement);
  bool CanUndo() const { return !undo_.empty(); }
  // Takes back the last answer (with every change made without asking after it) and questions
  // that word again.
  void Undo();

 private:
  struct TextState {
    TQEdit* edit = nullptr;
    std::string text;
    std::vector<TTextFormatData> bold, italic, underline;
    std::vector<THyperlinkData> links;
  };
  enum class UndoKind { Ignore, IgnoreAll, Change, ChangeAll, Add, AutoCorrect, Automatic };
  struct UndoRecord {
    UndoKind kind;
    TQEdit* edit;
    int start;  // the word's first position in its text
    std::string word;
    TextState before;  // for the kinds that changed a text
  };

  // True when the prompt's word still stands where it was shown; otherwise the position is put
  // where the next look at that text begins.
  bool PromptStillValid();
  // Replaces the span [start, start + length) of the current text.
  void Replace(int start, int length, const std::string& replacement, UndoKind kind, const std::string& word);
  void Learn(const std::string& word, const std::string& replacement);
  void SaveUserData();
  TextState Capture(TQEdit* edit) const;
  void Restore(const TextState& state);

  TQuizParser& parser_;
  SpellDictionary& dictionary_;
  SpellUserData& user_;
  SpellOptions options_;
  SpellPrompt prompt_;
  bool finished_ = false;
  TQEdit* prompt_edit_ = nullptr;
  int prompt_start_ = 0;
  int prompt_length_ = 0;
  std::string prompt_text_;  // the text as it was when the prompt was shown
  std::set<std::string> ignore_all_;
  std::map<std::string, std::string> change_all_;
  std::vector<UndoRecord> undo_;
  // The word before the position in the current text, for repeated words.
  TQEdit* previous_edit_ = nullptr;
  std::string previous_word_;
  int previous_end_ = 0;  // position after it
  // Words up to here were just put in by a replacement: they are checked, never changed again
  // without asking.
  TQEdit* replaced_edit_ = nullptr;
  int replaced_end_ = 0;
};

}  // namespace zv
