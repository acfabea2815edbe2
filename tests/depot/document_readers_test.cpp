// The data tree's design presets and default captions, read by the document's own readers: every field and
// every caption arrives, so nothing falls back to a value the file did not mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/environment/folders.h"
#include "document/model/design.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "platform/text_codec.h"
#include "tests/build_paths.h"
#include "tests/document/folders_sandbox.h"

namespace fs = std::filesystem;

namespace {

const std::string kDepot = ZV_SOURCE_DEPOT;

// The program's folders in a sandbox, with the data tree being the repository's.
class DepotReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::InitCommonFolders();
    zv::AppFolders().DesignFolder = kDepot + "Design/";
    zv::AppFolders().CaptionsFolder = kDepot + "Captions/";
    zv::SetDataTreeRoots(kDepot, zv::DefaultDataOverlayRoot());
  }

  zv_test::FoldersSandbox sandbox_;
};

std::string DesignText(const zv::TQDesign& d) { return zv::GetDesignXml(d, {}); }

zv::TQDesign Defaults() {
  zv::TQDesign d;
  zv::TDesignQuizTexts texts;
  zv::SetDefaultDesign(d, texts);
  return d;
}

// The preset read over two different starting records: an element the file lacks leaves its fields as they
// were, so the two results differ. (A missing attribute of a whole-group element reads as 0 either way; the
// default preset's comparison with the defaults catches that.)
void ExpectLoadsWhole(const std::string& file, zv::TQDesign& read) {
  zv::TQDesign from_zero;
  zv::TDesignQuizTexts texts;
  ASSERT_TRUE(zv::LoadDesignPreset(file, from_zero, texts));
  read = Defaults();
  ASSERT_TRUE(zv::LoadDesignPreset(file, read, texts));
  EXPECT_EQ(DesignText(from_zero), DesignText(read));
}

// WCAG 2 contrast ratio of two 0xRRGGBB colours: (L1 + 0.05) / (L2 + 0.05) over relative luminances.
double Luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t v) {
    const double c = static_cast<double>(v & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST_F(DepotReaders, NewQuizTakesTheDefaultPresetOverTheBuiltInDesign) {
  zv::TQDesign read;
  ExpectLoadsWhole(kDepot + "Design/default.zvdesign", read);
  // The preset gives its own palette; the built-in design underneath stays what it is.
  EXPECT_FALSE(read == Defaults());
  zv::TQuiz quiz;
  EXPECT_TRUE(quiz.Design == read);
}

TEST_F(DepotReaders, EveryPresetLoadsWhole) {
  int presets = 0;
  for (const auto& entry : fs::directory_iterator(kDepot + "Design")) {
    if (entry.path().extension() != ".zvdesign") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++presets;
    zv::TQDesign read;
    ExpectLoadsWhole(entry.path().string(), read);
    if (entry.path().stem() != "default") {
      EXPECT_FALSE(read == Defaults()) << "a preset that changes nothing";
    }
  }
  EXPECT_GE(presets, 4);
}

TEST_F(DepotReaders, EveryPresetKeepsItsTextsLegible) {
  for (const auto& entry : fs::directory_iterator(kDepot + "Design")) {
    if (entry.path().extension() != ".zvdesign") continue;
    SCOPED_TRACE(entry.path().filename().string());
    zv::TQDesign d = Defaults();
    zv::TDesignQuizTexts texts;
    ASSERT_TRUE(zv::LoadDesignPreset(entry.path().string(), d, texts));
    // Texts over the fills they are drawn on (a panel is a gradient of its two fill colours, a button's
    // face one of its first two colours, or of the other two under the pointer). 4.5 is the ratio for
    // body text, 3 for large text such as the title.
    struct Pair {
      const char* what;
      std::uint32_t text;
      std::vector<std::uint32_t> backs;
      double least;
    };
    const auto panel = [](const zv::TQDesignBackground& b) {
      return std::vector<std::uint32_t>{b.FillColor1, b.FillColor2};
    };
    const auto faces = [](const zv::TQDesignButton& b) {
      return std::vector<std::uint32_t>{b.FillColor1, b.FillColor2, b.FillColor3, b.FillColor4};
    };
    const Pair pairs[] = {
        {"answers on their panel", d.AnswerFont.Color, panel(d.AnswerBackground), 4.5},
        {"feedback on the answer panel", d.MessageFont.Color, panel(d.AnswerBackground), 4.5},
        {"question on its panel", d.QuestionFont.Color, panel(d.QuestionBackground), 4.5},
        {"scenario on its panel", d.ScenarioFont.Color, panel(d.ScenarioBackground), 4.5},
        {"question on the player", d.QuestionFont.Color, {d.Player.SolidColor}, 4.5},
        {"title on the player", d.TitleFont.Color, {d.Player.SolidColor}, 3},
        {"top buttons", d.TopButton.FontColor, faces(d.TopButton), 4.5},
        {"navigation buttons", d.NavigationButton.FontColor, faces(d.NavigationButton), 4.5},
        {"contents items", d.TocItemFont.Color, {d.TocBackFill}, 4.5},
        {"word bank words", d.WordBankTextColor, {d.WordBankBackColor}, 4.5},
        {"placed words", d.WordBankDestFont.Color, {d.WordBankDestBackColor}, 4.5},
        {"matches", d.MatchTextColor, {d.MatchBackColor}, 4.5},
        {"choices", d.ChoiceTextColor, {d.ChoiceBackColor}, 4.5},
    };
    for (const Pair& p : pairs) {
      for (const std::uint32_t back : p.backs) EXPECT_GE(Contrast(p.text, back), p.least) << p.what << " " << back;
    }
    // Feedback shows for right answers as well: it must not wear the colour of the failure message.
    EXPECT_NE(d.MessageFont.Color, d.OnFailFont.Color);
  }
}

TEST_F(DepotReaders, EveryDefaultCaptionIsFoundByGroupAndId) {
  pugi::xml_document file;
  ASSERT_TRUE(file.load_file((kDepot + "Captions/default.xml").c_str()));
  zv::TQuiz quiz;  // loads the default captions
  int items = 0;
  for (const auto& group : file.document_element().children()) {
    for (const auto& item : group.children()) {
      ++items;
      const std::string id = item.attribute("id").value();
      const std::string text = item.text().get();
      SCOPED_TRACE(std::string(group.name()) + "/" + id);
      // The 8-bit form the player and the dialogs get, and nothing lost on the way.
      const std::string caption = quiz.GetCaption(group.name(), id);
      EXPECT_EQ(caption, zv::Utf8ToCp1252(text));
      EXPECT_EQ(zv::Cp1252ToUtf8(caption), text);
      // The lookup ignores the case of the id.
      std::string upper = id;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      EXPECT_EQ(quiz.GetCaption(group.name(), upper), caption);
    }
  }
  EXPECT_GT(items, 20);
  // The items the properties dialog and the Reports page read by name.
  EXPECT_FALSE(quiz.GetCaption("login", "loginlabel").empty());
  EXPECT_FALSE(quiz.GetCaption("login", "customfieldlabel").empty());
}
