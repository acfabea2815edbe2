/*
 * Tracks each distinct font a movie uses, keyed by name, bold, italic and charset, with a use
 * count and the characters it needs. GetFontId builds the font's DefineFont3 tag on first request
 * and caches the id. Characters added after that call are not in the built font. Empty names are
 * ignored throughout.
 */
#include "swf/zix_fonts_list.h"

#include "swf/swf_font.h"

namespace zv {

// A linear search in which all four keys must match.
TDFont* Zix_FontsList::Find(const std::string& name, bool bold, bool italic, int charset) {
  for (TDFont& f : fonts_)
    if (f.Name == name && f.Bold == bold && f.Italic == italic && f.Charset == charset) return &f;
  return nullptr;
}

void Zix_FontsList::AddFontUse(const std::string& name, bool bold, bool italic, int charset) {
  if (name.empty()) return;
  if (TDFont* f = Find(name, bold, italic, charset)) {
    ++f->UseCount;
    return;
  }
  TDFont f;
  f.Name = name;
  f.Bold = bold;
  f.Italic = italic;
  f.Charset = charset;
  f.UseCount = 1;
  fonts_.push_back(std::move(f));
}

void Zix_FontsList::AddChars(const std::string& name, bool bold, bool italic, int charset,
                             const std::string& characters) {
  if (name.empty() || characters.empty()) return;
  // Characters are kept only for a font already registered by AddFontUse; for any other key they
  // are dropped.
  if (TDFont* f = Find(name, bold, italic, charset)) f->Characters += characters;  // the font drops repeats
}

void Zix_FontsList::AddWideChars(const std::string& name, bool bold, bool italic, int charset,
                                 const std::u16string& characters) {
  if (name.empty() || characters.empty()) return;
  if (TDFont* f = Find(name, bold, italic, charset)) f->WideCharacters += characters;
}

// Returns 0 for an unregistered font. A cached nonzero id means each font gets one tag per list.
// The font is built with its metrics read first, then its characters added, then its glyphs built,
// and is added to `collection` to take its id.
std::uint16_t Zix_FontsList::GetFontId(FObjCollection& collection, const std::string& name, bool bold, bool italic,
                                       int charset) {
  TDFont* f = Find(name, bold, italic, charset);
  if (f == nullptr) return 0;
  if (f->FontId != 0) return f->FontId;
  auto font = std::make_unique<FDTDefineFont3>(name, 3, italic, bold, 0, 0, 0);
  font->SetGlyphSourceFactory(factory_);
  font->SetCharset(f->Charset);
  font->ReadTextMetrics();
  font->AddAnsiCharacters(f->Characters);
  font->AddCharacters(f->WideCharacters);
  font->BuildGlyphs();
  f->FontId = collection.Add(std::move(font))->CharacterId();
  return f->FontId;
}

}  // namespace zv
