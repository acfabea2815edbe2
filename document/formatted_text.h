#pragma once
// The formatted text behind every category name, question text, scenario and answer on the
// outline: 8-bit text (Windows-1252, CR for a paragraph break) plus four sorted lists of inclusive,
// 1-based character ranges for bold, italic, underline and hyperlinks. This is the model side; the
// outline editor adds layout, painting and keys to the same object.

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace zv {

class TQuiz;
class TCategory;
class TQuestion;
class TAnswer;

// Style bits reported for a character.
enum StyleBits : int { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleLink = 8 };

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

struct THyperlinkData : TTextFormatData {
  std::string Url = "http://";  // 8-bit
  std::uint8_t NewWindow = 1;
  std::uint8_t BrowserControls = 0;  // 0 all bars, 1 no location bar, 2 no bars and not resizable
  std::uint8_t WindowSize = 0;       // 0 browser default, 1 full screen, 2 WindowWidth x WindowHeight
  std::int32_t WindowWidth = 800;
  std::int32_t WindowHeight = 600;

  // The window features the player's OpenUrl function takes, joined with ",".
  std::string WindowFeatures() const;
};

enum class RangeList { Bold, Italic, Underline, Link };

class TQEdit {
 public:
  explicit TQEdit(TCategory* owner);
  explicit TQEdit(TQuestion* owner);
  explicit TQEdit(TAnswer* owner);
  TQEdit(const TQEdit&) = delete;
  TQEdit& operator=(const TQEdit&) = delete;
  TQEdit(TQEdit&&) = default;

  // Model fields.
  std::string Text;  // 8-bit; paragraph break = CR, never LF
  bool AllowFormatting = true;
  std::vector<TTextFormatData> BoldRanges;
  std::vector<TTextFormatData> ItalicRanges;
  std::vector<TTextFormatData> UnderlineRanges;
  std::vector<THyperlinkData> LinkRanges;

  // Caret and selection, as the outline editor keeps them: CaretPos is the 1-based position the
  // caret stands before (0 while inactive); SelAnchor -1 means no selection.
  std::int32_t CaretPos = 0;
  std::int32_t SelAnchor = -1;
  std::int32_t SelLength = 0;

  // Replaces the text; the ranges are left as they are.
  void SetText(const std::string& text);
  const std::string& GetText() const { return Text; }

  int GetStyleAt(int position) const;

  // Each returns the new range, or nullptr when to < from.
  TTextFormatData* AddBold(int from, int to);
  TTextFormatData* AddItalic(int from, int to);
  void AddUnderline(int from, int to);
  THyperlinkData* AddLink(int from, int to);

  void DeleteRange(RangeList list, int index);
  void SplitRange(RangeList list, int index, int from, int to);
  void ClipFormatRanges(int from, int to, bool deleted, bool link, bool underline, bool italic, bool bold);
  void ShiftFormatRanges(int position, int count);
  void NormalizeRanges(bool bold, bool italic, bool link, bool underline);
  bool HasFormatting();
  void ClearFormatting();

  bool GetSelectionOrWord(int& from, int& to) const;
  int GetStyleAtCaret() const;
  void ToggleFormat(int from, int to, bool link, bool underline, bool italic, bool bold);
  THyperlinkData* GetHyperlinkAtCaret();

  void WriteFormatXml(pugi::xml_node element);
  // An empty node leaves the text unformatted.
  void ReadFormatXml(pugi::xml_node element);

  // The text as player HTML (8-bit; characters are passed through unescaped, as the player expects).
  std::string GetFlashHtml() const;
  // The text as speech markup (8-bit): bold becomes emphasis, the rest is dropped. Characters pass
  // unchanged; the speech synthesis escapes what its parser would take for markup.
  std::string GetSpeechText() const;

  TCategory* GetCategory() const;
  TQuestion* GetQuestion() const;
  TAnswer* GetAnswer() const;
  TQuiz* GetQuiz() const;

 private:
  // Tells the owning quiz (if any) that the document changed.
  void MarkModified();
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
