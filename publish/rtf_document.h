#pragma once
// A small word-processor document model and its RTF form: paragraphs of styled runs, inline JPEG
// pictures, hyperlinks and tables whose cells hold blocks again (so tables nest). The RTF is what
// the document export saves; word processors open it under a ".doc" name as well.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zv {

// Colours by the word processor's colour index, as the export names them.
enum RtfColor : int { kRtfBlack = 1, kRtfWhite = 8, kRtfGreen = 11, kRtfDarkGrey = 15, kRtfLightGrey = 16 };
enum RtfAlign : int { kRtfLeft = 0, kRtfCenter = 1, kRtfRight = 2 };
enum RtfBorder : int { kRtfNoBorder = 0, kRtfSingle = 1, kRtfDotted = 2 };

struct RtfPicture {
  std::string Jpeg;  // the JPEG file's bytes
  int Width = 0;     // pixels
  int Height = 0;
};

// One piece of a paragraph: text in a font, a picture, or a hyperlink showing its address.
struct RtfRun {
  std::string Text;  // UTF-8
  int Size = 10;     // points
  int Color = kRtfBlack;
  bool Bold = false;
  std::shared_ptr<RtfPicture> Picture;
  std::string Link;
};

struct RtfParagraph {
  int Align = kRtfLeft;
  std::vector<RtfRun> Runs;
};

struct RtfTable;
using RtfBlock = std::variant<RtfParagraph, std::shared_ptr<RtfTable>>;

struct RtfCell {
  std::vector<RtfBlock> Blocks;
  int Shading = 0;  // colour index, 0 none
};

struct RtfColumn {
  bool Points = false;  // width in points, else in percent of the table
  int Width = 0;
};

struct RtfTable {
  RtfTable(int rows, int columns);
  std::vector<RtfColumn> Columns;
  std::vector<std::vector<RtfCell>> Cells;  // [row][column]
  int OuterBorder = kRtfNoBorder;
  int InnerBorder = kRtfNoBorder;
  RtfCell& Cell(int row, int column) { return Cells[row][column]; }
};

class RtfDocument {
 public:
  std::vector<RtfBlock> Body;
  // The whole document as RTF text (ASCII only).
  std::string ToRtf() const;
};

// Text made safe for RTF: "\", "{" and "}" escaped, tabs and line breaks as control words, every
// other character beyond ASCII as "\uN" followed by its byte in the system code page (or "?") for
// readers without Unicode; the document declares that code page. Malformed UTF-8 bytes are taken as
// bytes of the system code page.
std::string RtfEscape(const std::string& utf8);

}  // namespace zv
