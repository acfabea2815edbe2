#pragma once
// The main spelling dictionary over hunspell: a language's ".aff" and ".dic" pair, found in the
// system's dictionary folder. Words travel as 8-bit texts and are converted to the dictionary's
// encoding and back; suggestions without an 8-bit form are dropped.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/spelling/spell_checker.h"

class Hunspell;

namespace zv {

// Where the installed dictionaries are looked for: the user's own spelling folder first
// (SpellUserData::DefaultFolder()), then the system's (/usr/share/hunspell/).
std::vector<std::filesystem::path> SpellDictionaryFolders();
// The languages ("en_US") with both files in one of the folders, sorted, without repeats.
std::vector<std::string> InstalledSpellLanguages(const std::vector<std::filesystem::path>& folders);

class HunspellDictionary : public SpellDictionary {
 public:
  // Throws zv::Error (Msg::SpellDictionaryMissing) when the language has no dictionary in the folders.
  HunspellDictionary(const std::string& language, const std::vector<std::filesystem::path>& folders);
  ~HunspellDictionary() override;

  bool Check(const std::string& word) const override;
  std::vector<std::string> Suggest(const std::string& word) const override;
  void AddWord(const std::string& word) override;
  void RemoveWord(const std::string& word) override;

 private:
  // 8-bit words (the system code page) in the dictionary's encoding and back.
  std::string ToDictionary(const std::string& word) const;
  bool FromDictionary(const std::string& word, std::string& out) const;
  std::unique_ptr<Hunspell> hunspell_;
  bool utf8_ = true;
  bool same_bytes_ = false;
  std::string encoding_;
};

}  // namespace zv
