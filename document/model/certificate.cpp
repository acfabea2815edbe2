/*
 * Reads and writes the certificate layout XML for four text fields, finds the files a certificate
 * is built from, and works out where a field is drawn. ReadCertificateXml parses the text with
 * pugixml, looks up each field element by its name in kCertificateFieldNames, and lets ReadField
 * lay that element's values over the matching entry of the fields array. WriteCertificateXml
 * writes the same elements in array order, each with five attributes and a font child. Coordinates
 * pass through ClampCoordinate on reading, on writing and in RenderCertificateField, so every
 * stored rectangle stays within the limit.
 */
#include "document/model/certificate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "document/environment/folders.h"
#include "platform/data_tree.h"
#include "platform/rounding.h"

namespace zv {

namespace {

// Field coordinates are pixels of the certificate picture. A file's numbers are held to this range, so
// every rounding, difference and sum of them stays a valid integer.
constexpr double kCoordinateLimit = 16777216.0;

// std::clamp would return NaN unchanged because every comparison with it is false, so NaN is
// mapped to 0 first; infinities clamp to the limit.
double ClampCoordinate(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// Trims spaces and tabs and drops one leading '+', which from_chars rejects. The whole remaining
// text must be consumed, so " +42\t" gives 42, while "4x", "3.5", an empty string and an
// out-of-range number all fail.
bool ParseInt(std::string_view text, long long& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Any text that is not a whole number reads as 0, so a visibility of "yes" hides the field.
long long IntOrZero(const char* text) {
  long long v = 0;
  return ParseInt(text, v) ? v : 0;
}

// Takes the first element that pugixml's find_node reaches in the subtree whose name matches
// exactly; case counts, so "quiztitle" does not match "QuizTitle".
pugi::xml_node FindDescendant(pugi::xml_node node, const char* name) {
  return node.find_node(
      [name](pugi::xml_node n) { return n.type() == pugi::node_element && !std::strcmp(n.name(), name); });
}

// Attributes are taken by position, not by name: the first sets visibility and the next four set
// left, top, right and bottom. Only an exact 1 makes a field visible, so "2" hides it.
void ReadField(pugi::xml_node e, TCertificateField& f) {
  pugi::xml_attribute a = e.first_attribute();
  if (a) {
    f.visible = IntOrZero(a.value()) == 1;
    a = a.next_attribute();
  }
  // Walks the rectangle in file order. When the element has fewer than five attributes, the
  // coordinates it lacks keep their earlier values.
  double* rect[] = {&f.left, &f.top, &f.right, &f.bottom};
  for (double* v : rect) {
    if (!a) break;
    *v = ClampCoordinate(static_cast<double>(IntOrZero(a.value())));
    a = a.next_attribute();
  }
  pugi::xml_node font = FindDescendant(e, "font");
  if (!font) return;
  // A name child that has no text still replaces the font name, with an empty string.
  if (pugi::xml_node n = FindDescendant(font, "name")) f.font_name = n.child_value();
  long long v = 0;
  // Sizes of 0 or of 10000 and above are ignored, so the size the field already had is kept.
  if (pugi::xml_node n = FindDescendant(font, "size"); n && ParseInt(n.child_value(), v) && v > 0 && v < 10000) {
    f.font_size = static_cast<int>(v);
  }
  // A style child that is present but empty clears every style flag.
  if (pugi::xml_node n = FindDescendant(font, "style")) f.style = CertificateStyleFromText(n.child_value());
  if (pugi::xml_node n = FindDescendant(font, "color");
      n && ParseInt(n.child_value(), v) && v >= 0 && v <= 0xFFFFFFFFLL) {
    f.color = static_cast<std::uint32_t>(v);
  }
}

}  // namespace

// Bits other than the three flags are dropped, so style 5 gives "bu".
std::string CertificateStyleText(std::uint8_t style) {
  std::string s;
  if (style & kCertBold) s += 'b';
  if (style & kCertItalic) s += 'i';
  if (style & kCertUnderline) s += 'u';
  return s;
}

// Each letter counts wherever it appears and any other character is ignored, so "ib" and "bi" both
// give 3.
std::uint8_t CertificateStyleFromText(std::string_view text) {
  std::uint8_t style = 0;
  if (text.find('b') != std::string_view::npos) style |= kCertBold;
  if (text.find('i') != std::string_view::npos) style |= kCertItalic;
  if (text.find('u') != std::string_view::npos) style |= kCertUnderline;
  return style;
}

bool ReadCertificateXml(std::string_view bytes, CertificateFields& fields) {
  pugi::xml_document doc;
  // Returns before touching any field, so a text that does not parse, or has no root element,
  // leaves `fields` unchanged.
  if (!doc.load_buffer(bytes.data(), bytes.size()) || !doc.document_element()) return false;
  const pugi::xml_node root = doc.document_element();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Entry i of the array is paired with name i, so the two arrays must keep the same order.
    pugi::xml_node e = FindDescendant(root, kCertificateFieldNames[i]);
    if (e) ReadField(e, fields[i]);
  }
  return true;
}

std::string WriteCertificateXml(const CertificateFields& fields) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("certificate");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TCertificateField& f = fields[i];
    pugi::xml_node e = root.append_child(kCertificateFieldNames[i]);
    // Written as "1" or "0", because the reader treats only 1 as visible.
    e.append_attribute("visible") = f.visible ? "1" : "0";
    // Clamping before rounding keeps the value inside the range the cast to long long can hold.
    e.append_attribute("left") = static_cast<long long>(RoundHalfEven(ClampCoordinate(f.left)));
    e.append_attribute("top") = static_cast<long long>(RoundHalfEven(ClampCoordinate(f.top)));
    e.append_attribute("right") = static_cast<long long>(RoundHalfEven(ClampCoordinate(f.right)));
    e.append_attribute("bottom") = static_cast<long long>(RoundHalfEven(ClampCoordinate(f.bottom)));
    pugi::xml_node font = e.append_child("font");
    font.append_child("name").text() = f.font_name.c_str();
    // A size outside 1 to 9999 is still written, but the reader ignores it and keeps the size it
    // already had.
    font.append_child("size").text() = f.font_size;
    font.append_child("style").text() = CertificateStyleText(f.style).c_str();
    font.append_child("color").text() = static_cast<unsigned long long>(f.color);
  }
  std::ostringstream out;
  // format_no_empty_element_tags writes an empty font name as <name></name> rather than <name/>.
  doc.save(out, "\t", pugi::format_indent | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
  return out.str();
}

// The error_code overload makes a missing or unreadable quiz file return false instead of
// throwing. The installed path is returned without checking that it exists.
std::filesystem::path CertificateSourceFile(const std::filesystem::path& quiz_folder, const std::string& name) {
  std::error_code ec;
  const std::filesystem::path own = quiz_folder / name;
  if (std::filesystem::is_regular_file(own, ec)) return own;
  return ResolveDataPath(AppFolders().CertificatesFolder + name);
}

// The stored bottom is never used, because the height comes only from text_height. With left 10,
// right 110 and text_width 60, width is 100, the box's right edge is 110 and text_x is 20. With
// text_width 120, width becomes 120, the right edge moves to 130 and text_x is 0. When right is
// less than left, the span is negative, so the box takes the text width.
CertificateFieldBox RenderCertificateField(double left, double top, double right, int text_width, int text_height) {
  left = ClampCoordinate(left);
  top = ClampCoordinate(top);
  right = ClampCoordinate(right);
  const auto width = std::max<std::int64_t>(RoundHalfEven(right - left), text_width);
  CertificateFieldBox box;
  box.left = left;
  box.top = top;
  box.right = left + static_cast<double>(width);
  box.bottom = top + text_height;
  box.text_x = static_cast<int>((width - text_width) / 2);
  return box;
}

}  // namespace zv
