#pragma once
// The certificate a test-taker who passed can print: a background picture ("certificate.jpg") with
// four text fields laid over it, described by "certificate.xml". Both live in the quiz folder; a
// quiz without them reads the installed defaults. The player finds each field element by name,
// takes its five attributes by position and the font children by name, so the writer keeps that
// order exactly.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

enum CertificateStyle : std::uint8_t { kCertBold = 1, kCertItalic = 2, kCertUnderline = 4 };

struct TCertificateField {
  bool visible = true;
  // Rectangle in pixels of the certificate picture.
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string font_name = "Tahoma";  // UTF-8
  int font_size = 14;                // points
  std::uint8_t style = 0;            // CertificateStyle flags
  std::uint32_t color = 0;           // window order 0x00BBGGRR
  bool operator==(const TCertificateField&) const = default;
};

// Quiz title, user id, user score, current date: the element names in file order.
inline constexpr std::array<const char*, 4> kCertificateFieldNames = {"QuizTitle", "UserID", "UserScore",
                                                                      "CurrentDate"};
using CertificateFields = std::array<TCertificateField, 4>;

// "b", "i", "u" in this order, each present only when set.
std::string CertificateStyleText(std::uint8_t style);
std::uint8_t CertificateStyleFromText(std::string_view text);

// Reads "certificate.xml" over `fields`. Each field element is the first of its name anywhere
// below the root; visibility is its first attribute, the rectangle the next four, whatever their
// names; an attribute value that is not a number reads as 0. A missing element, attribute, font
// child, or a size or colour that is not a whole number keeps what `fields` held. False (fields
// unchanged) when the text is not XML.
bool ReadCertificateXml(std::string_view bytes, CertificateFields& fields);
// The file text: declaration, tab indentation, empty elements with start and end tag.
std::string WriteCertificateXml(const CertificateFields& fields);

// Where the designer reads `name` ("certificate.jpg", "certificate.xml"): the quiz folder's file,
// or the installed one when the quiz has none.
std::filesystem::path CertificateSourceFile(const std::filesystem::path& quiz_folder, const std::string& name);

// A field drawn with its text: at least as wide as the text, exactly one text line high, the text
// centred horizontally at the top.
struct CertificateFieldBox {
  double left, top, right, bottom;
  int text_x;  // offset of the text from the field's left edge
};
CertificateFieldBox RenderCertificateField(double left, double top, double right, int text_width, int text_height);

}  // namespace zv
