// certificate.xml: the exact layout the player reads (fields by name, attributes by position, font
// children by name), reading by position, damaged and partial files, the style letters, the field
// geometry and where the designer takes its files from.
#include "document/model/certificate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>

#include "recording_host.h"

namespace zv {
namespace {

CertificateFields Sample() {
  CertificateFields f;
  f[0] = {true, 150, 294, 650, 326, "Tahoma", 20, kCertBold, 7949855};
  f[1] = {true, 150, 198, 650, 234, "DejaVu Sans", 24, kCertBold | kCertItalic | kCertUnderline, 2105376};
  f[2] = {false, 300, 388, 500, 418, "Times New Roman", 9, 0, 0};
  f[3] = {true, 250, 418, 550, 442, "Čeština Font", 14, kCertItalic, 0xFFFFFF};
  return f;
}

TEST(CertificateXml, WritesTheLayoutThePlayerReads) {
  const std::string text = WriteCertificateXml(Sample());
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str()));
  pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "certificate");
  const char* names[] = {"QuizTitle", "UserID", "UserScore", "CurrentDate"};
  int i = 0;
  for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling(), ++i) {
    ASSERT_LT(i, 4);
    EXPECT_STREQ(e.name(), names[i]);
    std::string attrs;
    for (pugi::xml_attribute a : e.attributes()) attrs += std::string(a.name()) + " ";
    EXPECT_EQ(attrs, "visible left top right bottom ");
  }
  EXPECT_EQ(i, 4);
  pugi::xml_node user = root.child("UserID");
  EXPECT_STREQ(user.attribute("visible").value(), "1");
  EXPECT_STREQ(user.child("font").child_value("style"), "biu");
  EXPECT_STREQ(root.child("UserScore").attribute("visible").value(), "0");
  EXPECT_STREQ(root.child("CurrentDate").child("font").child_value("color"), "16777215");
  // Empty elements keep both tags, indentation is by tabs.
  EXPECT_NE(text.find("<style></style>"), std::string::npos);
  EXPECT_NE(text.find("\n\t<QuizTitle"), std::string::npos);

  CertificateFields back;
  ASSERT_TRUE(ReadCertificateXml(text, back));
  EXPECT_EQ(back, Sample());
}

TEST(CertificateXml, RectanglesAreRoundedToWholePixels) {
  CertificateFields f = Sample();
  f[0].left = 10.5;
  f[0].right = 11.5;
  f[0].top = 2.4;
  f[0].bottom = 7.6;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(WriteCertificateXml(f).c_str()));
  pugi::xml_node e = doc.document_element().child("QuizTitle");
  EXPECT_STREQ(e.attribute("left").value(), "10");
  EXPECT_STREQ(e.attribute("right").value(), "12");
  EXPECT_STREQ(e.attribute("top").value(), "2");
  EXPECT_STREQ(e.attribute("bottom").value(), "8");
}

TEST(CertificateXml, AttributesAreReadByPosition) {
  // "left" comes first: its value decides the visibility, and the rest fill the rectangle in order.
  const char* text =
      "<certificate><UserScore left=\"1\" visible=\"0\" top=\"20\" bottom=\"40\" right=\"300\">"
      "<font><style>bu</style><size>18</size><color>255</color><name>Arial</name></font></UserScore></certificate>";
  CertificateFields f;
  ASSERT_TRUE(ReadCertificateXml(text, f));
  EXPECT_TRUE(f[2].visible);
  EXPECT_EQ(f[2].left, 0);
  EXPECT_EQ(f[2].top, 20);
  EXPECT_EQ(f[2].right, 40);
  EXPECT_EQ(f[2].bottom, 300);
  EXPECT_EQ(f[2].style, kCertBold | kCertUnderline);
  EXPECT_EQ(f[2].font_size, 18);
  EXPECT_EQ(f[2].color, 255u);
  EXPECT_EQ(f[2].font_name, "Arial");
}

TEST(CertificateXml, DamagedAndPartialFilesKeepWhatIsMissing) {
  const CertificateFields before = Sample();
  CertificateFields f = before;
  EXPECT_FALSE(ReadCertificateXml("not xml <", f));
  EXPECT_FALSE(ReadCertificateXml("", f));
  EXPECT_EQ(f, before);

  // Found at any depth; the missing fields, font, font children and a size or colour that is not
  // a whole number keep what was there; attribute values that are not numbers read as 0.
  const char* text =
      "<certificate><group><UserID visible=\"1\" left=\"x\" top=\"5\">"
      "<font><size>big</size><color>-3</color><style></style></font></UserID></group>"
      "<CurrentDate visible=\"0\" left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/></certificate>";
  ASSERT_TRUE(ReadCertificateXml(text, f));
  EXPECT_EQ(f[0], before[0]);
  EXPECT_EQ(f[2], before[2]);
  EXPECT_TRUE(f[1].visible);
  EXPECT_EQ(f[1].left, 0);
  EXPECT_EQ(f[1].top, 5);
  EXPECT_EQ(f[1].right, before[1].right);
  EXPECT_EQ(f[1].font_size, before[1].font_size);
  EXPECT_EQ(f[1].color, before[1].color);
  EXPECT_EQ(f[1].font_name, before[1].font_name);
  EXPECT_EQ(f[1].style, 0);
  EXPECT_FALSE(f[3].visible);
  EXPECT_EQ(f[3].bottom, 4);
  EXPECT_EQ(f[3].font_name, before[3].font_name);
}

// Numbers at the ends of the 64-bit range neither overflow the rounding nor the field's width: they are held
// to the picture's coordinate range and written back as whole numbers.
TEST(CertificateXml, ExtremeNumbersStayWholeAndOrdered) {
  const char* text =
      "<certificate><QuizTitle visible=\"1\" left=\"9223372036854775807\" top=\"-9223372036854775808\" "
      "right=\"-9223372036854775807\" bottom=\"9223372036854775807\"/></certificate>";
  CertificateFields f = Sample();
  ASSERT_TRUE(ReadCertificateXml(text, f));
  EXPECT_GT(f[0].left, 0);
  EXPECT_LT(f[0].top, 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(WriteCertificateXml(f).c_str()));
  const pugi::xml_node e = doc.document_element().child("QuizTitle");
  const long long left = e.attribute("left").as_llong();
  const long long right = e.attribute("right").as_llong();
  EXPECT_EQ(left, -right);
  EXPECT_EQ(e.attribute("top").as_llong(), -e.attribute("bottom").as_llong());
  EXPECT_GT(left, 1000000);  // far beyond any picture, yet a sane integer
  EXPECT_LT(left, 1LL << 31);

  const CertificateFieldBox box = RenderCertificateField(f[0].right, f[0].top, f[0].left, 120, 18);
  EXPECT_EQ(box.right - box.left, 2.0 * static_cast<double>(left));
  EXPECT_GE(box.text_x, 0);
}

TEST(CertificateXml, StyleLetters) {
  struct Case {
    const char* text;
    std::uint8_t style;
  } cases[] = {{"", 0},
               {"b", kCertBold},
               {"bu", kCertBold | kCertUnderline},
               {"ui", kCertItalic | kCertUnderline},
               {"biu", kCertBold | kCertItalic | kCertUnderline}};
  for (const Case& c : cases) EXPECT_EQ(CertificateStyleFromText(c.text), c.style) << c.text;
  EXPECT_EQ(CertificateStyleText(kCertUnderline | kCertBold), "bu");
  EXPECT_EQ(CertificateStyleText(0), "");
}

TEST(CertificateField, NeverNarrowerThanItsTextAndOneLineHigh) {
  // Wider than the text: the width stays, the text is centred (rounded towards zero).
  CertificateFieldBox box = RenderCertificateField(100, 50, 301, 100, 18);
  EXPECT_EQ(box.right, 301);
  EXPECT_EQ(box.bottom, 68);
  EXPECT_EQ(box.text_x, 50);
  // Narrower than the text: as wide as the text.
  box = RenderCertificateField(100, 50, 120, 80, 18);
  EXPECT_EQ(box.right, 180);
  EXPECT_EQ(box.text_x, 0);
}

TEST(CertificateFiles, TheQuizFolderFirstThenTheInstalledOnes) {
  zv_test::DocumentSandbox sandbox;
  sandbox.WriteDepotFile("Certificates/certificate.xml", "<certificate/>");
  const std::filesystem::path quiz = sandbox.Depot().parent_path() / "quiz";
  std::filesystem::create_directories(quiz);
  EXPECT_EQ(CertificateSourceFile(quiz, "certificate.xml"), sandbox.Depot() / "Certificates/certificate.xml");
  std::ofstream(quiz / "certificate.xml") << "<certificate/>";
  EXPECT_EQ(CertificateSourceFile(quiz, "certificate.xml"), quiz / "certificate.xml");
}

}  // namespace
}  // namespace zv
