#include "document/spelling/hunspell_dictionary.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <hunspell.hxx>
#include <set>

#include "platform/error.h"
#include "platform/text_codec.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// A text from one iconv encoding into another; false when some character has no form in `to` or the text is
// not valid in `from`.
bool Recode(const std::string& to, const std::string& from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char buf[256];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  bool ok = true;
  while (ok && left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    ok = rc != static_cast<std::size_t>(-1) || errno == E2BIG;
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

std::vector<fs::path> SpellDictionaryFolders() {
  return {SpellUserData::DefaultFolder(), fs::path("/usr/share/hunspell")};
}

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
  for (const fs::path& folder : folders) {
    if (!plain) break;
    const fs::path aff = folder / (language + ".aff");
    const fs::path dic = folder / (language + ".dic");
    std::error_code ec;
    if (!fs::is_regular_file(aff, ec) || !fs::is_regular_file(dic, ec)) continue;
    hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    std::string encoding = hunspell_->get_dict_encoding();
    std::transform(encoding.begin(), encoding.end(), encoding.begin(), [](unsigned char c) { return std::toupper(c); });
    utf8_ = encoding == "UTF-8" || encoding == "UTF8";
    // An ISO-8859-1 dictionary shares its letters' bytes with Windows-1252 texts: they go to it unchanged.
    same_bytes_ = !utf8_ && SystemCodePage() == 1252 && (encoding == "ISO8859-1" || encoding == "ISO-8859-1");
    encoding_ = encoding;
    return;
  }
  throw Error(Msg::SpellDictionaryMissing, TextF(Msg::SpellDictionaryMissing, {language}));
}

HunspellDictionary::~HunspellDictionary() = default;

std::string HunspellDictionary::ToDictionary(const std::string& word) const {
  if (same_bytes_) return word;
  if (utf8_) return AnsiToUtf8(word);
  std::string out;
  // A word the dictionary's encoding cannot hold is asked as it is: it is then not found.
  return Recode(encoding_, "UTF-8", AnsiToUtf8(word), out) ? out : word;
}

bool HunspellDictionary::FromDictionary(const std::string& word, std::string& out) const {
  if (same_bytes_) {
    out = word;
    return true;
  }
  std::string utf8 = word;
  if (!utf8_ && !Recode("UTF-8", encoding_, word, utf8)) return false;
  out = Utf8ToAnsi(utf8);
  // A suggestion with a letter the 8-bit texts cannot hold would come back as "?".
  return AnsiToUtf8(out) == utf8;
}

bool HunspellDictionary::Check(const std::string& word) const { return hunspell_->spell(ToDictionary(word)); }

std::vector<std::string> HunspellDictionary::Suggest(const std::string& word) const {
  std::vector<std::string> out;
  for (const std::string& s : hunspell_->suggest(ToDictionary(word))) {
    if (std::string back; FromDictionary(s, back)) out.push_back(back);
  }
  return out;
}

void HunspellDictionary::AddWord(const std::string& word) { hunspell_->add(ToDictionary(word)); }

void HunspellDictionary::RemoveWord(const std::string& word) { hunspell_->remove(ToDictionary(word)); }

}  // namespace zv
