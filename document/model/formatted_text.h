#pragma once
// The formatted text behind every category name, question text, scenario and answer on the
// outline: 8-bit text (the system code page, CR for a paragraph break) plus four sorted lists of inclusive,
// 1-based character ranges for bold, italic, underline and hyperlinks. Layout, painting and keys are
// the outline editor's.

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace zv {

class TQuiz;
class TCategory;
class TQuestion;
class TAnswer;

// Style bits reported for a character, and the set of styles a range operation works on.
enum StyleBits : int {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleLink = 8,
  kAllStyles = kStyleBold | kStyleItalic | kStyleUnderline | kStyleLink,
};

// Result of TTextFormatData::Clip.
enum ClipResult : int { kClipKeep = 0, kClipRemove = 1, kClipSplit = 2 };

struct TTextFormatData {
  std::int32_t From = 0;
  std::int32_t To = 0;

  // Adjusts the range to the span a..b being deleted (deleted) or unformatted (not deleted).
  int Clip(int a, int b, bool deleted);
  // Adjusts the range to c characters inserted before position p.
  void Shift(int p, int c);
};

// The browser bars of a window a link opens; the values are the "brwctrls" numbers stored in the XML.
enum class TBrowserControls : std::uint8_t {
  All = 0,
  NoAddressBar = 1,
  None = 2,  // no bars, and the window cannot be resized
};

// The size of a window a link opens; the values are the "brwsize" numbers stored in the XML.
enum class TLinkWindowSize : std::uint8_t {
  BrowserDefault = 0,
  FullScreen = 1,
  Custom = 2,  // WindowWidth x WindowHeight
};

struct THyperlinkData : TTextFormatData {
  std::string Url = "http://";  // 8-bit
  std::uint8_t NewWindow = 1;
  TBrowserControls BrowserControls = TBrowserControls::All;
  TLinkWindowSize WindowSize = TLinkWindowSize::BrowserDefault;
  std::int32_t WindowWidth = 800;
  std::int32_t WindowHeight = 600;

  // The window features the player's OpenUrl function takes, joined with ",".
  std::string WindowFeatures() const;
};

// A link address the player may open: http, https, mailto, ftp, or a relative address (no scheme).
bool IsAllowedLinkUrl(const std::string& url);

// A formatted text of the quiz. An item owns each of its texts; the outline editor edits one in
// place (TQEdit) and is told when a text is replaced from outside.
class TFormattedText {
 public:
  explicit TFormattedText(TCategory* owner) : owner_category_(owner) {}
  explicit TFormattedText(TQuestion* owner) : owner_question_(owner) {}
  explicit TFormattedText(TAnswer* owner) : owner_answer_(owner) {}
  TFormattedText(const TFormattedText&) = delete;
  TFormattedText& operator=(const TFormattedText&) = delete;

  std::string Text;  // 8-bit; paragraph break = CR, never LF
  bool AllowFormatting = true;
  std::vector<TTextFormatData> BoldRanges;
  std::vector<TTextFormatData> ItalicRanges;
  std::vector<TTextFormatData> UnderlineRanges;
  std::vector<THyperlinkData> LinkRanges;

  // Replaces the text; the ranges are left as they are. The quiz's editing side (if any) lays the
  // text out again.
  void SetText(const std::string& text);
  const std::string& GetText() const { return Text; }

  int GetStyleAt(int position) const;

  // Each returns the new range, or nullptr when to < from.
  TTextFormatData* AddBold(int from, int to);
  TTextFormatData* AddItalic(int from, int to);
  void AddUnderline(int from, int to);
  THyperlinkData* AddLink(int from, int to);

  // `styles` is a set of StyleBits.
  void ClipFormatRanges(int from, int to, bool deleted, int styles);
  void ShiftFormatRanges(int position, int count);
  void NormalizeRanges(int styles);
  bool HasFormatting();
  void ClearFormatting();

  void WriteFormatXml(pugi::xml_node element);
  // An empty node leaves the text unformatted.
  void ReadFormatXml(pugi::xml_node element);

  // The text as player HTML (8-bit): typed "<", ">" and "&" become entities, so only the formatting
  // becomes tags; a link whose address is refused keeps its text without the link.
  std::string GetFlashHtml() const;
  // The first link whose address may not be published (IsAllowedLinkUrl), or nullptr.
  const THyperlinkData* FirstRefusedLink() const;
  // The text as speech markup (8-bit): bold becomes emphasis, the rest is dropped. Characters pass
  // unchanged; the speech synthesis escapes what its parser would take for markup.
  std::string GetSpeechText() const;

  TCategory* GetCategory() const;
  TQuestion* GetQuestion() const;
  TAnswer* GetAnswer() const;
  TQuiz* GetQuiz() const;
  // Tells the owning quiz (if any) that the document changed.
  void MarkModified();

 private:
  template <class R>
  void ClipList(std::vector<R>& list, int from, int to, bool deleted);
  template <class R>
  void NormalizeList(std::vector<R>& list);

  TCategory* owner_category_ = nullptr;
  TQuestion* owner_question_ = nullptr;
  TAnswer* owner_answer_ = nullptr;
};

// Speech markup pieces, shared with the question's speech text.
inline constexpr const char* kSpeechEmphasisOpen = "<VOLUME LEVEL=\"100\"><EMPH>";
inline constexpr const char* kSpeechEmphasisClose = "</EMPH></VOLUME>";
// A pause of the given length in milliseconds.
std::string SpeechPause(int msec);

}  // namespace zv
