/*
 * Finds Hunspell dictionaries by their .aff/.dic file pairs in a list of folders and wraps one of
 * them for checking, suggesting, adding and removing words. Callers pass Windows-1252 bytes. When
 * the loaded dictionary declares UTF-8, words are converted on the way in, and suggestions are
 * converted back and kept only when they survive the round trip.
 */
#include "document/hunspell_dictionary.h"

#include <algorithm>
#include <hunspell.hxx>
#include <set>

#include "platform/error.h"
#include "platform/text_codec.h"

namespace zv {

namespace fs = std::filesystem;

// The user folder comes first, so the constructor's search picks a dictionary there over a system
// one for the same language.
std::vector<fs::path> SpellDictionaryFolders() {
  return {SpellUserData::DefaultFolder(), fs::path("/usr/share/hunspell")};
}

// Each language appears once and sorted, taken from the stem of an .aff file that has a matching
// .dic beside it; a folder that is missing or unreadable ends its own scan without an error.
std::vector<std::string> InstalledSpellLanguages(const std::vector<fs::path>& folders) {
  std::set<std::string> languages;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& aff = it->path();
      if (aff.extension() != ".aff") continue;
      fs::path dic = aff;
      dic.replace_extension(".dic");
      std::error_code ignored;
      if (fs::is_regular_file(aff, ignored) && fs::is_regular_file(dic, ignored)) languages.insert(aff.stem().string());
    }
  }
  return {languages.begin(), languages.end()};
}

HunspellDictionary::HunspellDictionary(const std::string& language, const std::vector<fs::path>& folders) {
  // The language names a file pair, never a path.
  const bool plain =
      !language.empty() && language.find('/') == std::string::npos && language != "." && language != "..";
  // The first folder holding both files wins; a language that is not plain skips the search and
  // reaches the throw.
  for (const fs::path& folder : folders) {
    if (!plain) break;
    const fs::path aff = folder / (language + ".aff");
    const fs::path dic = folder / (language + ".dic");
    std::error_code ec;
    if (!fs::is_regular_file(aff, ec) || !fs::is_regular_file(dic, ec)) continue;
    hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    std::string encoding = hunspell_->get_dict_encoding();
    // Upper-casing makes "utf-8" and "UTF-8" both count as UTF-8; any other encoding keeps words
    // as they are.
    std::transform(encoding.begin(), encoding.end(), encoding.begin(), [](unsigned char c) { return std::toupper(c); });
    utf8_ = encoding == "UTF-8" || encoding == "UTF8";
    return;
  }
  throw Error(Msg::SpellDictionaryMissing, TextF(Msg::SpellDictionaryMissing, {language}));
}

HunspellDictionary::~HunspellDictionary() = default;

std::string HunspellDictionary::ToDictionary(const std::string& word) const {
  // Windows-1252 words go to an ISO-8859-1 dictionary unchanged; the letters they share agree.
  return utf8_ ? Cp1252ToUtf8(word) : word;
}

bool HunspellDictionary::Check(const std::string& word) const { return hunspell_->spell(ToDictionary(word)); }

std::vector<std::string> HunspellDictionary::Suggest(const std::string& word) const {
  std::vector<std::string> out;
  // With a UTF-8 dictionary, a suggestion is kept only when converting it to Windows-1252 and back
  // gives the same bytes; 8-bit dictionaries pass every suggestion through.
  for (const std::string& s : hunspell_->suggest(ToDictionary(word))) {
    if (!utf8_) {
      out.push_back(s);
      continue;
    }
    const std::string back = Utf8ToCp1252(s);
    // A suggestion with a letter the 8-bit texts cannot hold would come back as "?".
    if (Cp1252ToUtf8(back) == s) out.push_back(back);
  }
  return out;
}

// Adding and removing go through the same conversion as checking, so a word added here is later
// found by Check.
void HunspellDictionary::AddWord(const std::string& word) { hunspell_->add(ToDictionary(word)); }

void HunspellDictionary::RemoveWord(const std::string& word) { hunspell_->remove(ToDictionary(word)); }

}  // namespace zv
