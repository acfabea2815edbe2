/*
 * Checks how a quiz design is defaulted, written to XML, read back and kept in preset files.
 * Defaults() gives the baseline from SetDefaultDesign, and Changed() moves many fields off it, so
 * a round trip that drops or mixes up a field shows. Outline turns an XML tree into text of names,
 * attributes and texts, so a written tree can be compared with the golden fixture whatever the
 * whitespace. The reading tests cover several cases: whole and partial groups, bad flags, names
 * that are not plain file names, the older key set and damaged presets.
 */
#include "document/model/design.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

// Builds the design and texts the same way the program sets its defaults, and then drops the
// texts.
TQDesign Defaults() {
  TQDesign d;
  TDesignQuizTexts texts;
  SetDefaultDesign(d, texts);
  return d;
}

// Element names, attribute names and values in order, and element texts, one line each.
std::string Outline(pugi::xml_node node, int depth = 0) {
  std::string out;
  // Comments, declarations and other node kinds are skipped, so only structure and content are
  // compared. Indenting by depth keeps nesting part of the result.
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata) {
      out += std::string(depth, ' ') + "text " + child.value() + "\n";
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    out += std::string(depth, ' ') + child.name();
    for (pugi::xml_attribute a : child.attributes()) out += std::string(" ") + a.name() + "=" + a.value();
    out += "\n" + Outline(child, depth + 1);
  }
  return out;
}

TEST(DesignDefaults, MatchTheGoldenFile) {
  const std::string text = GetDesignXml(Defaults(), {});
  pugi::xml_document written;
  ASSERT_TRUE(written.load_string(text.c_str()));
  pugi::xml_document golden;
  ASSERT_TRUE(golden.load_file((std::string(ZV_FIXTURES) + "document/default_design.xml").c_str()));
  // Comparing outlines lets quoting and whitespace differ from the golden file; the exact layout
  // is checked by the searches below.
  EXPECT_EQ(Outline(written), Outline(golden));
  // A tab per level and full end tags.
  EXPECT_NE(text.find("\n\t<design version=\"2000\">\n\t\t<zvdisplay "), std::string::npos);
  EXPECT_NE(text.find("></html>"), std::string::npos);
  // rfind from position 0 only matches at the very start, so the declaration must open the text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

TEST(DesignDefaults, NewQuizValues) {
  TQDesign d;
  TDesignQuizTexts texts;
  SetDefaultDesign(d, texts);
  EXPECT_TRUE(d.TocDisplay);  // the player defaults switch the table of contents on again
  EXPECT_EQ(d.TitleFont.Color, 16711680u);
  EXPECT_EQ(texts.PassMessage, "Congratulations, you passed.");
  EXPECT_EQ(texts.FailMessage, "You did not pass.");
  EXPECT_EQ(texts.InfoMessage, "Thank you for taking the quiz.");
}

TEST(DesignXml, PicturesGiveExportNames) {
  TQDesign d = Defaults();
  d.Player.EnableTexture = true;
  pugi::xml_document doc;
  // The four flags line up with the player pattern, player texture, slide pattern and slide
  // texture. The false fourth flag gives the empty slide texture below.
  WriteDesignXml(doc.append_child("general"), d, {true, true, true, false});
  pugi::xml_node design = doc.child("general").child("design");
  EXPECT_STREQ(design.child("player").attribute("pattern").value(), "player_pattern");
  EXPECT_STREQ(design.child("player").attribute("texture").value(), "player_texture");
  EXPECT_STREQ(design.child("slide").attribute("pattern").value(), "slide_pattern");
  EXPECT_STREQ(design.child("slide").attribute("texture").value(), "");  // the picture is missing
}

// Each set field differs from its default. InfoWeb holds a lone high byte and FontName a two-byte
// UTF-8 sequence, so bytes above 127 must come back unchanged.
TQDesign Changed() {
  TQDesign d = Defaults();
  d.DisplayTitle = false;
  d.NumberingStyle = 1;
  d.InfoEmail = "a@b.example";
  d.InfoWeb = "http://w.example/caf\xE9";
  d.FontName = "Verdana \xC3\xA9";
  d.EmbedFont = false;
  d.PageColor = 0x123456;
  d.PlayerRoundedCorners = true;
  d.Player.FillType = TDesignFillType::Wallpaper;
  d.Player.GradientAngle = -30;
  d.Player.PatternFile = "Custom";
  d.Player.EnableTexture = true;
  d.Player.TextureFile = "Sand";
  d.Player.TextureAmount = 55;
  d.TitleFont = {40, 0x010203, false, true, true, false, 0x040506, true, 0x070809};
  d.OnInfoFont.Size = 9;
  d.OnPassFont.Color = 0xABCDEF;
  d.TimerQuizFont.BackEnable = true;
  d.AnswerBackground = {false, 7, 1, 2, 3};
  d.TopButton = {8, 1, false, 2, 3, 4, 5, 6, 7};
  d.SoundEffects = false;
  d.Rollover = false;
  d.RolloverColor = 0x111111;
  d.TocDisplay = false;
  d.TocIcons = true;
  d.TocBackFill = 0x222222;
  d.TocItemFont.Italic = true;
  d.SlideType = TSlideType::Rectangle;
  d.SlideLineWidth = 9;
  d.SlideTransparency = 40;
  d.Slide.EnableTexture = false;
  d.Slide.PatternFile = "Stone";
  d.Transition = {"Fade", 3, 1};
  d.QuestionAnimation.EnterFrom = 4;
  d.AnswerCascade = false;
  d.RadioButtonStyle = "Round";
  d.CheckBoxStyle = "Square";
  d.WordBankDestFont.Glow = true;
  d.OrderDragLineColor = 0x333333;
  d.ChoiceBackColor = 0x444444;
  d.FinishCategories = true;
  d.SavePreset = false;
  d.SaveUrl = "http://s.example/save.php";
  d.PrintButton = false;
  return d;
}

TEST(DesignXml, RoundTripOfChangedValues) {
  const TQDesign d = Changed();
  pugi::xml_document doc;
  WriteDesignXml(doc.append_child("general"), d, {});
  TQDesign back;  // all zero: every value must come from the element
  TDesignQuizTexts texts;
  ReadDesignXml(doc.child("general").child("design"), back, texts);
  // The separate checks below print the font and strings that differ when == alone fails.
  EXPECT_TRUE(back == d);
  EXPECT_EQ(back.TitleFont, d.TitleFont);
  EXPECT_EQ(back.FontName, d.FontName);
  EXPECT_EQ(back.InfoWeb, d.InfoWeb);
}

// EXPECT rather than ASSERT lets a bad text be reported while an empty node is still returned to
// the caller.
pugi::xml_node Parse(pugi::xml_document& doc, const char* text) {
  EXPECT_TRUE(doc.load_string(text));
  return doc.document_element();
}

TEST(DesignXml, WholeGroupsResetAndPartialGroupsKeep) {
  TQDesign d = Defaults();
  pugi::xml_document doc;
  TDesignQuizTexts texts;
  // The defaultfont element selects the current key set. player and titlefont are present but
  // empty, slide has one attribute, and questionfont sets only its size.
  ReadDesignXml(Parse(doc,
                      "<design><defaultfont name='Arial'/><player/><titlefont/>"
                      "<slide roundedcorners='1'/><questionfont size='20'/></design>"),
                d, texts);
  EXPECT_EQ(d.FontName, "Arial");
  EXPECT_FALSE(d.EmbedFont);  // missing in a whole group: false
  EXPECT_FALSE(d.Player.DropShadow);
  EXPECT_EQ(d.Player.BorderWidth, 0);
  EXPECT_EQ(d.Player.SolidColor, 0u);
  EXPECT_EQ(d.Player.PatternFile, "");
  EXPECT_EQ(d.TitleFont, Defaults().TitleFont);
  EXPECT_FALSE(d.PlayerRoundedCorners);  // the slide's copy of the flag is not read
  EXPECT_EQ(d.QuestionFont.Size, 20);
  // Attributes missing from a partial group keep their earlier value, so the default shadow stays
  // on.
  EXPECT_TRUE(d.QuestionFont.DropShadow);
  EXPECT_EQ(d.Transition, Defaults().Transition);  // an absent element changes nothing
}

// Text in a flag element that is not a number throws Error instead of being read as false.
TEST(DesignXml, NonNumericEffectFlagFails) {
  for (const char* text : {"<design><defaultfont/><soundeffects>yes</soundeffects></design>",
                           "<design><defaultfont/><rollover>on</rollover></design>"}) {
    TQDesign d = Defaults();
    pugi::xml_document doc;
    TDesignQuizTexts texts;
    EXPECT_THROW(ReadDesignXml(Parse(doc, text), d, texts), Error) << text;
  }
}

TEST(DesignXml, NamesThatAreNotPlainFileNamesFallBack) {
  TQDesign d = Defaults();
  pugi::xml_document doc;
  TDesignQuizTexts texts;
  // Names with "/" or ".." are replaced by fallbacks: the font by "Tahoma", patterns by "Wood",
  // the texture by "Grass" and the radio style by "Classic". Plain names such as "Sand" and
  // "Square" are kept.
  ReadDesignXml(Parse(doc,
                      "<design><defaultfont name='../../etc/x'/>"
                      "<player patternfile='../../../home/u/secret' texturefile='a/b'/>"
                      "<slide patternfile='..' texturefile='Sand'/><rbstyle>/abs</rbstyle>"
                      "<cbstyle>Square</cbstyle></design>"),
                d, texts);
  EXPECT_EQ(d.FontName, "Tahoma");
  EXPECT_EQ(d.Player.PatternFile, "Wood");
  EXPECT_EQ(d.Player.TextureFile, "Grass");
  EXPECT_EQ(d.Slide.PatternFile, "Wood");
  EXPECT_EQ(d.Slide.TextureFile, "Sand");
  EXPECT_EQ(d.RadioButtonStyle, "Classic");
  EXPECT_EQ(d.CheckBoxStyle, "Square");
}

TEST(DesignLegacy, OlderKeySet) {
  TQDesign d = Defaults();
  pugi::xml_document doc;
  // The starting texts show what the older set does to them: the pass message and emails are
  // replaced, the fail message is emptied and the info message is kept.
  TDesignQuizTexts texts{"pass", "fail", "info", "old@example"};
  ReadDesignXml(Parse(doc,
                      "<design><tfont name='Arial' size='30' color='255' bold='1'/>"
                      "<ffont size='11' color='65280' italic='1' backenable='1' backcolor='7'/>"
                      "<bfont size='9' color='5' bold='1'/><backcolor color='4660'/>"
                      "<qback enable='0' border='3' fill='99' round='1' shadow='1'/>"
                      "<toc display='1' icons='1' points='0'/><tocback enable='1' fill='8'/>"
                      "<zvdisplay points='1' numberingstyle='2' infoweb='w'/>"
                      "<finishdisplay passfailmessages='1' passmessage='Well done' emailaddress='a@b'/>"
                      "<rollover color='12'>1</rollover><rbstyle>Round</rbstyle></design>"),
                d, texts);
  // Fields that tfont does not give take fixed values such as a 0xFFFFFF back colour, not the
  // defaults.
  EXPECT_EQ(d.TitleFont, (TQDesignFont{30, 255, true, false, false, false, 0xFFFFFF, false, 0}));
  // The single ffont element is spread over all six of these fonts.
  for (const TQDesignFont* f :
       {&d.StatusFont, &d.OnInfoFont, &d.OnPassFont, &d.OnFailFont, &d.OnGradeFont, &d.CategoriesFont}) {
    EXPECT_EQ(f->Size, 11);
    EXPECT_EQ(f->Color, 65280u);
    EXPECT_TRUE(f->Italic);
    EXPECT_TRUE(f->BackEnable);
    EXPECT_EQ(f->BackColor, 7u);
  }
  EXPECT_EQ(d.QuestionFont.Size, 0);               // no "qfont": zero
  EXPECT_EQ(d.ReviewFont, Defaults().ReviewFont);  // not a target of the older set
  EXPECT_EQ(d.NavigationButton.FontSize, 9);
  EXPECT_TRUE(d.NavigationButton.FontBold);
  EXPECT_EQ(d.TopButton, Defaults().TopButton);
  EXPECT_EQ(d.PageColor, 4660u);
  EXPECT_EQ(d.Player.SolidColor, 4660u);  // not enabled: the page colour
  EXPECT_EQ(d.Player.BorderWidth, 1);
  EXPECT_FALSE(d.Player.EnableBorder);
  EXPECT_TRUE(d.PlayerRoundedCorners);
  EXPECT_TRUE(d.TocDisplay);
  EXPECT_FALSE(d.TocPoints);
  EXPECT_EQ(d.TocBackFill, 8u);
  EXPECT_FALSE(d.TocBackShadow);
  EXPECT_TRUE(d.DisplayPoints);
  EXPECT_FALSE(d.DisplayScore);
  EXPECT_TRUE(d.DisplayTitle);  // not a target
  EXPECT_EQ(d.NumberingStyle, 2);
  EXPECT_EQ(d.InfoWeb, "w");
  EXPECT_TRUE(d.FinishFeedback);
  EXPECT_FALSE(d.ReviewButton);
  EXPECT_EQ(texts.PassMessage, "Well done");
  EXPECT_EQ(texts.FailMessage, "");
  EXPECT_EQ(texts.InfoMessage, "info");
  EXPECT_EQ(texts.Emails, "a@b");
  EXPECT_TRUE(d.Rollover);
  EXPECT_EQ(d.RolloverColor, 12u);
  EXPECT_EQ(d.RadioButtonStyle, "Round");
  EXPECT_EQ(d.CheckBoxStyle, "");  // missing in the older set: empty
}

// A defaultfont nested anywhere below still selects the current set, so the older tfont is
// ignored.
TEST(DesignLegacy, DefaultfontAnywhereBelowSelectsTheCurrentSet) {
  TQDesign d = Defaults();
  pugi::xml_document doc;
  TDesignQuizTexts texts;
  ReadDesignXml(Parse(doc, "<design><tfont size='30'/><wrap><defaultfont/></wrap></design>"), d, texts);
  EXPECT_EQ(d.TitleFont, Defaults().TitleFont);
}

class DesignPresetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests from sharing one
    // file. TearDown removes it.
    path_ = std::filesystem::temp_directory_path() /
            ("zv_preset_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zvdesign");
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(DesignPresetFile, SaveAndLoad) {
  SaveDesignPreset(path_.string(), Changed(), {});
  TQDesign d = Defaults();
  TDesignQuizTexts texts;
  ASSERT_TRUE(LoadDesignPreset(path_.string(), d, texts));
  EXPECT_TRUE(d == Changed());
}

TEST_F(DesignPresetFile, DamagedPresetKeepsWhatWasReadBefore) {
  // The flag "x" stops the load. The font and page colour read before it stay, and the toc element
  // after it is never applied.
  std::ofstream(path_) << "<design><design><defaultfont name='Arial'/><html pagecolor='5'/>"
                          "<soundeffects>x</soundeffects><toc display='0'/></design></design>";
  TQDesign d = Defaults();
  TDesignQuizTexts texts;
  EXPECT_FALSE(LoadDesignPreset(path_.string(), d, texts));
  EXPECT_EQ(d.FontName, "Arial");
  EXPECT_EQ(d.PageColor, 5u);
  EXPECT_TRUE(d.TocDisplay);

  TQDesign untouched = Defaults();
  // A missing file and an unclosed element both return false and leave the design exactly as it
  // was.
  EXPECT_FALSE(LoadDesignPreset((path_.string() + ".missing"), untouched, texts));
  std::ofstream(path_) << "<design><broken";
  EXPECT_FALSE(LoadDesignPreset(path_.string(), untouched, texts));
  EXPECT_TRUE(untouched == Defaults());
}

}  // namespace
}  // namespace zv
