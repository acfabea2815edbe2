#pragma once
// The fonts a movie needs: one entry per face name, style and character set, with the characters to embed;
// each entry becomes one DefineFont3 in the movie the first time its id is asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "swf/font_source.h"
#include "swf/swf_movie.h"

namespace zv {

struct TDFont {
  std::string Name;  // 8-bit, the system code page
  bool Bold = false, Italic = false;
  int Charset = 0;
  std::string Characters;  // 8-bit, in the character set's code page
  std::u16string WideCharacters;  // beyond what the code page holds
  int UseCount = 0;
  std::uint16_t FontId = 0;
};

class Zix_FontsList {
 public:
  explicit Zix_FontsList(GlyphSourceFactory factory = SystemGlyphSourceFactory()) : factory_(std::move(factory)) {}

  void AddFontUse(const std::string& name, bool bold, bool italic, int charset);
  void AddChars(const std::string& name, bool bold, bool italic, int charset, const std::string& characters);
  // Characters outside the entry's code page (letters of other alphabets), embedded beside its 8-bit ones.
  void AddWideChars(const std::string& name, bool bold, bool italic, int charset, const std::u16string& characters);
  // The id of the entry's font tag, creating and adding it on the first request; 0 when no entry matches.
  std::uint16_t GetFontId(FObjCollection& collection, const std::string& name, bool bold, bool italic, int charset);

  const std::vector<TDFont>& Fonts() const { return fonts_; }

 private:
  TDFont* Find(const std::string& name, bool bold, bool italic, int charset);
  GlyphSourceFactory factory_;
  std::vector<TDFont> fonts_;
};

}  // namespace zv
