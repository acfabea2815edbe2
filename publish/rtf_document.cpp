#include "publish/rtf_document.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_codec.h"
#include "swf/code_pages.h"

namespace zv {

namespace {

// Printable width of an A4 page with 2 cm margins, in twips.
constexpr int kPageWidth = 11906, kPageHeight = 16838, kMargin = 1134;
// 11906 - 2 * 1134 = 9638 twips.
constexpr int kTextWidth = kPageWidth - 2 * kMargin;
// Twips per pixel at 96 pixels per inch.
constexpr int kTwipsPerPixel = 15;
// The space left between a cell's border and its text, each side.
constexpr int kCellGap = 60;

// Maps colours to colour-table entries: 1 black, 2 white, 3 green, 4 dark grey, 5 light grey.
// Entry 0 is the table's empty default, and any unknown colour becomes black.
int ColorSlot(int index) {
  switch (index) {
    case kRtfWhite:
      return 2;
    case kRtfGreen:
      return 3;
    case kRtfDarkGrey:
      return 4;
    case kRtfLightGrey:
      return 5;
    default:
      return 1;
  }
}

// Decodes one character at `i` (advancing it); a malformed sequence yields its first byte as a byte of the system
// code page.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // Lead bytes C0, C1 and F5 to FF take no extra bytes, so they are treated as malformed.
  const int extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
  // The last byte of the sequence, at i + extra, must lie inside the string.
  if (b < 0x80 || extra == 0 || i + extra >= s.size()) {
    ++i;
    return b < 0x80 ? b : CodePageToUnicode(b, SystemCodePage());
  }
  // The mask is 0x1F for one extra byte, 0x0F for two and 0x07 for three. Example: C3 A9 gives
  // 0xE9.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return CodePageToUnicode(b, SystemCodePage());
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  const char32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  // Rejects overlong forms, codes above 0x10FFFF and surrogate codes. Each of these advances by
  // one byte only.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return CodePageToUnicode(b, SystemCodePage());
  }
  i += extra + 1;
  return cp;
}

void AppendUnicode(std::string& out, char32_t unit, unsigned char fallback) {
  const int value = unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit);
  out += "\\u" + std::to_string(value);
  if (fallback) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\'%02x", fallback);
    out += hex;
  } else {
    out += '?';
  }
}

std::string BorderWord(int style) {
  switch (style) {
    case kRtfSingle:
      return "\\brdrs\\brdrw10";
    case kRtfDotted:
      return "\\brdrdot\\brdrw10";
    default:
      return "\\brdrnone";
  }
}

class Writer {
 public:
  std::string out;

  // Every paragraph is closed with \par. A table goes one depth deeper.
  void Blocks(const std::vector<RtfBlock>& blocks, int depth, int width) {
    for (const auto& b : blocks) {
      if (const auto* p = std::get_if<RtfParagraph>(&b)) {
        Paragraph(*p, depth, width);
        out += "\\par\n";
      } else {
        Table(*std::get<std::shared_ptr<RtfTable>>(b), depth + 1, width);
      }
    }
  }

 private:
  void Start(int align, int depth) {
    out += "\\pard\\plain";
    // Only text inside a table gets \intbl and its nesting level.
    if (depth > 0) out += "\\intbl\\itap" + std::to_string(depth);
    out += align == kRtfCenter ? "\\qc" : align == kRtfRight ? "\\qr" : "\\ql";
    out += ' ';
  }

  void Paragraph(const RtfParagraph& p, int depth, int width) {
    Start(p.Align, depth);
    for (const auto& r : p.Runs) Run(r, width);
  }

  void Run(const RtfRun& r, int width) {
    // \fs is in half points, so Size 12 gives \fs24. Bold is turned off explicitly with \b0 when
    // not set.
    out += "{\\f0\\fs" + std::to_string(r.Size * 2) + "\\cf" + std::to_string(ColorSlot(r.Color)) +
           (r.Bold ? "\\b" : "\\b0") + ' ';
    if (r.Picture) {
      Picture(*r.Picture, width);
    } else if (!r.Link.empty()) {
      std::string address;
      // Quotes, backslashes, braces and bytes up to 0x20 are dropped, so the address can sit
      // inside the quoted field instruction.
      for (char c : r.Link) {
        if (c != '"' && c != '\\' && c != '{' && c != '}' && static_cast<unsigned char>(c) > 0x20) address += c;
      }
      out += "{\\field{\\*\\fldinst{HYPERLINK \"" + address + "\"}}{\\fldrslt{\\ul " + RtfEscape(r.Link) + "}}}";
    } else {
      out += RtfEscape(r.Text);
    }
    out += '}';
  }

  // Shown at 96 pixels per inch, made smaller to fit the space it stands in.
  void Picture(const RtfPicture& p, int width) {
    long w = static_cast<long>(p.Width) * kTwipsPerPixel, h = static_cast<long>(p.Height) * kTwipsPerPixel;
    // Example: at top level the room is 9638 - 120 = 9518 twips. A 1000 x 600 pixel picture
    // becomes 15000 x 9000 twips, then 9518 x 5710.
    const long room = std::max(width - 2 * kCellGap, 200);
    if (w > room && w > 0) {
      h = h * room / w;
      w = room;
    }
    out += "{\\pict\\jpegblip\\picw" + std::to_string(p.Width) + "\\pich" + std::to_string(p.Height) + "\\picwgoal" +
           std::to_string(w) + "\\pichgoal" + std::to_string(h) + "\n";
    static const char* hex = "0123456789abcdef";
    for (std::size_t i = 0; i < p.Jpeg.size(); ++i) {
      const auto c = static_cast<unsigned char>(p.Jpeg[i]);
      out += hex[c >> 4];
      out += hex[c & 15];
      // A line break after every 64 bytes, which is 128 hex digits.
      if (i % 64 == 63) out += '\n';
    }
    out += "}";
  }

  std::vector<int> ColumnWidths(const RtfTable& t, int width) const {
    std::vector<int> w;
    int fixed = 0, percent_total = 0;
    for (const auto& c : t.Columns) {
      if (c.Points) {
        // Point widths are converted to twips at 20 per point. Percent columns share what is left.
        // Example: width 9638 with [100 pt, 50%, 50%] gives 2000, 3819 and 3819.
        fixed += c.Width * 20;
      } else {
        percent_total += c.Width;
      }
    }
    const int rest = std::max(width - fixed, 0);
    for (const auto& c : t.Columns) {
      w.push_back(c.Points ? c.Width * 20 : (percent_total > 0 ? rest * c.Width / percent_total : 0));
    }
    return w;
  }

  std::string RowDefinition(const RtfTable& t, std::size_t row, const std::vector<int>& widths) const {
    std::string d = "\\trowd\\trgaph" + std::to_string(kCellGap) + "\\trleft0\\trql\\trftsWidth2\\trwWidth5000";
    const std::size_t rows = t.Cells.size(), cols = t.Columns.size();
    int x = 0;
    for (std::size_t c = 0; c < cols; ++c) {
      const RtfCell& cell = t.Cells[row][c];
      // Edges on the table's outside get OuterBorder; edges between cells get InnerBorder.
      d += "\\clbrdrt" + BorderWord(row == 0 ? t.OuterBorder : t.InnerBorder);
      d += "\\clbrdrl" + BorderWord(c == 0 ? t.OuterBorder : t.InnerBorder);
      d += "\\clbrdrb" + BorderWord(row + 1 == rows ? t.OuterBorder : t.InnerBorder);
      d += "\\clbrdrr" + BorderWord(c + 1 == cols ? t.OuterBorder : t.InnerBorder);
      if (cell.Shading) d += "\\clcbpat" + std::to_string(ColorSlot(cell.Shading));
      const RtfColumn& column = t.Columns[c];
      if (column.Points) {
        d += "\\clftsWidth3\\clwWidth" + std::to_string(column.Width * 20);
      } else {
        // A percent width is given in fiftieths of a percent, so 50% becomes 2500.
        d += "\\clftsWidth2\\clwWidth" + std::to_string(column.Width * 50);
      }
      x += widths[c];
      // \cellx takes the cell's right edge, so the widths are added up cumulatively.
      d += "\\cellx" + std::to_string(x);
    }
    return d;
  }

  // Each cell's paragraphs end with "\par" but the last, which ends the cell; a cell that ends
  // with a table gets an empty closing paragraph, as word processors expect.
  void Table(const RtfTable& t, int depth, int width) {
    const std::vector<int> widths = ColumnWidths(t, width);
    const std::string cell_end = depth == 1 ? "\\cell" : "\\nestcell";
    for (std::size_t row = 0; row < t.Cells.size(); ++row) {
      const std::string definition = RowDefinition(t, row, widths);
      // A top-level row writes its definition before its cells and again before \row. A nested row
      // writes it only afterwards, inside \nesttableprops.
      if (depth == 1) out += definition + "\n";
      for (std::size_t c = 0; c < t.Columns.size(); ++c) {
        const auto& blocks = t.Cells[row][c].Blocks;
        // An empty cell counts as ending with a table, so it gets the empty closing paragraph.
        const bool ends_with_table = blocks.empty() || !std::holds_alternative<RtfParagraph>(blocks.back());
        const std::size_t body = ends_with_table ? blocks.size() : blocks.size() - 1;
        for (std::size_t i = 0; i < body; ++i) Blocks({blocks[i]}, depth, widths[c]);
        if (ends_with_table) {
          Start(kRtfLeft, depth);
        } else {
          Paragraph(std::get<RtfParagraph>(blocks.back()), depth, widths[c]);
        }
        out += cell_end + "\n";
      }
      if (depth == 1) {
        out += definition + "\\row\n";
      } else {
        out += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\n";
      }
    }
    // Resets paragraph state after a top-level table so the text after it is not read as part of
    // the table.
    if (depth == 1) out += "\\pard\\plain\n";
  }
};

}  // namespace

RtfTable::RtfTable(int rows, int columns)
    : Columns(static_cast<std::size_t>(columns), RtfColumn{false, columns > 0 ? 100 / columns : 0}),
      Cells(static_cast<std::size_t>(rows), std::vector<RtfCell>(static_cast<std::size_t>(columns))) {}

std::string RtfEscape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t cp = NextCodePoint(s, i);
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\r' || cp == '\n') {
      // CR LF gives one \line, not two.
      if (cp == '\r' && i < s.size() && s[i] == '\n') ++i;
      out += "\\line ";
    } else if (cp < 0x20) {
      // other control characters have no printed form
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      AppendUnicode(out, 0xD800 + (v >> 10), 0);
      AppendUnicode(out, 0xDC00 + (v & 0x3FF), 0);
    } else {
      AppendUnicode(out, cp, UnicodeToCodePage(cp, SystemCodePage()));
    }
  }
  return out;
}

std::string RtfDocument::ToRtf() const {
  Writer w;
  w.out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(SystemCodePage()) +
          "\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset" + std::to_string(CharsetOfCodePage(SystemCodePage())) +
          " Tahoma;}}\n"
          "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green128\\blue0;"
          "\\red128\\green128\\blue128;\\red192\\green192\\blue192;}\n"
          "\\paperw" +
          std::to_string(kPageWidth) + "\\paperh" + std::to_string(kPageHeight) + "\\margl" + std::to_string(kMargin) +
          "\\margr" + std::to_string(kMargin) + "\\margt" + std::to_string(kMargin) + "\\margb" +
          std::to_string(kMargin) + "\n";
  w.Blocks(Body, 0, kTextWidth);
  w.out += "}\n";
  return w.out;
}

}  // namespace zv
