// The data tree's design presets and default captions, read by the document's own readers: every field and
// every caption arrives, so nothing falls back to a value the file did not mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/design.h"
#include "document/folders.h"
#include "document/quiz.h"
#include "platform/data_tree.h"
#include "platform/text_codec.h"
#include "tests/document/folders_sandbox.h"

namespace fs = std::filesystem;

namespace {

const std::string kDepot = ZV_DEPOT_DIR;

// The program's folders in a sandbox, with the data tree being the repository's.
class DepotReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::InitCommonFolders();
    zv::DesignFolder = kDepot + "Design/";
    zv::CaptionsFolder = kDepot + "Captions/";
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

}  // namespace

TEST_F(DepotReaders, DefaultPresetGivesANewQuizTheDefaultDesign) {
  zv::TQDesign read;
  ExpectLoadsWhole(kDepot + "Design/default.zvdesign", read);
  EXPECT_EQ(DesignText(read), DesignText(Defaults()));
  EXPECT_TRUE(read == Defaults());

  // A new quiz reads the installed preset over its defaults.
  zv::TQuiz quiz;
  EXPECT_TRUE(quiz.Design == Defaults());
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
