// The installed data tree: design presets, captions, page and course templates, certificate and pictures hold
// what the program's readers and the export expect of them.
#include "platform/data_tree.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/build_paths.h"

namespace fs = std::filesystem;

namespace {

// Read once when the test program starts, so running it outside a build tree ends the run with
// exit status 2 before any test. Relative paths below are appended to this text as they are, with
// no separator added between them.
const std::string kDepot = ZV_SOURCE_DEPOT;

// Each char is cast to unsigned char before std::tolower, because passing a negative char value is
// undefined. Only single bytes are folded, so the bytes of a multibyte UTF-8 character are never
// combined.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The file the program reaches when it builds `relative` from listed or stored names.
std::string Find(std::string_view relative) { return zv::FindIgnoringCase(kDepot, relative); }

// Parse failures are reported with EXPECT, not ASSERT, so the caller still gets a document back.
// An empty document gives null nodes whose names, attributes and text read as empty strings, so
// later checks fail instead of crashing. The encoding is always UTF-8, whatever the file declares.
pugi::xml_document Load(const std::string& relative) {
  pugi::xml_document doc;
  const auto parsed = doc.load_file((kDepot + relative).c_str(), pugi::parse_default, pugi::encoding_utf8);
  EXPECT_TRUE(parsed) << relative << ": " << parsed.description();
  return doc;
}

// The whole file as raw bytes, with no line-ending conversion, so checks for CR LF and signature
// bytes see exactly what is on disk.
std::string Read(const std::string& relative) { return zv::ReadFileBytes(kDepot + relative); }

// Names of a folder's files with that extension, lower case and without it (the Design page's listing).
std::vector<std::string> Listed(const std::string& folder, const std::string& extension) {
  // Not recursive: only direct children of the folder are listed, and subfolders and files with
  // other extensions are skipped. `extension` must be given lower case and include its dot, such
  // as ".jpg".
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kDepot + folder)) {
    // The file's extension is lowered before it is compared, so "Wood.JPG" is listed as "wood".
    if (entry.is_regular_file() && Lower(entry.path().extension().string()) == extension) {
      names.push_back(Lower(entry.path().stem().string()));
    }
  }
  // Sorted so failures and traces come in a fixed order, whatever order the directory iterator
  // uses.
  std::sort(names.begin(), names.end());
  return names;
}

// Standard output and standard error are thrown away; the caller's failure message shows the input
// instead. A command ended by a signal gives -1, so it never passes as exit code 0.
int RunQuietly(const std::string& command) {
  const int status = std::system((command + " > /dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One expected field of a design preset. Colour fields are only checked for presence, because each
// preset has its own palette.
struct Field {
  const char* element;
  const char* attribute;  // empty: the element's text
  const char* value;
};

// Every field of the player design with the default a new quiz gets; colours as decimal 0xRRGGBB.
const Field kDesignDefaults[] = {
    {"zvdisplay", "title", "1"},
    {"zvdisplay", "numbering", "1"},
    {"zvdisplay", "numberingstyle", "3"},
    {"zvdisplay", "points", "1"},
    {"zvdisplay", "cscore", "1"},
    {"zvdisplay", "audio", "1"},
    {"zvdisplay", "info", "1"},
    {"zvdisplay", "infoemail", ""},
    {"zvdisplay", "infoweb", ""},
    {"defaultfont", "name", "Tahoma"},
    {"defaultfont", "embed", "1"},
    {"html", "pagecolor", "16777215"},
    {"player", "roundedcorners", "0"},
    {"player", "dropshadow", "1"},
    {"player", "enableborder", "1"},
    {"player", "bordercolor", "0"},
    {"player", "borderwidth", "5"},
    {"player", "backgroundfilltype", "0"},
    {"player", "solidcolor", "16777215"},
    {"player", "gradientlinearcolor1", "16776960"},
    {"player", "gradientlinearcolor2", "16711680"},
    {"player", "gradientlinearangle", "45"},
    {"player", "patternfile", "Wood"},
    {"player", "enabletexture", "0"},
    {"player", "texturefile", "Grass"},
    {"player", "textureamount", "30"},
    {"scenariobackground", "backgroundenable", "0"},
    {"scenariobackground", "borderwidth", "2"},
    {"scenariobackground", "bordercolor", "0"},
    {"scenariobackground", "fillcolor1", "16711680"},
    {"scenariobackground", "fillcolor2", "16777215"},
    {"questionbackground", "backgroundenable", "0"},
    {"questionbackground", "borderwidth", "2"},
    {"questionbackground", "bordercolor", "0"},
    {"questionbackground", "fillcolor1", "16711680"},
    {"questionbackground", "fillcolor2", "16777215"},
    {"answerbackground", "backgroundenable", "1"},
    {"answerbackground", "borderwidth", "2"},
    {"answerbackground", "bordercolor", "8388608"},
    {"answerbackground", "fillcolor1", "16711680"},
    {"answerbackground", "fillcolor2", "16777215"},
    {"topbutton", "fontsize", "11"},
    {"topbutton", "fontcolor", "16777215"},
    {"topbutton", "fontbold", "1"},
    {"topbutton", "bordercolor1", "0"},
    {"topbutton", "bordercolor2", "16777215"},
    {"topbutton", "fillcolor1", "16711680"},
    {"topbutton", "fillcolor2", "16777215"},
    {"topbutton", "fillcolor3", "16711680"},
    {"topbutton", "fillcolor4", "16711680"},
    {"navigationbutton", "fontsize", "10"},
    {"navigationbutton", "fontcolor", "16777215"},
    {"navigationbutton", "fontbold", "0"},
    {"navigationbutton", "bordercolor1", "0"},
    {"navigationbutton", "bordercolor2", "16777215"},
    {"navigationbutton", "fillcolor1", "16711680"},
    {"navigationbutton", "fillcolor2", "16777215"},
    {"navigationbutton", "fillcolor3", "16711680"},
    {"navigationbutton", "fillcolor4", "16711680"},
    {"soundeffects", "", "1"},
    {"rollover", "", "1"},
    {"rollover", "color", "8421504"},
    {"toc", "display", "1"},
    {"toc", "points", "1"},
    {"toc", "icons", "0"},
    {"tocbackground", "enable", "1"},
    {"tocbackground", "border", "0"},
    {"tocbackground", "fill", "8421504"},
    {"tocbackground", "shadow", "1"},
    {"slide", "type", "0"},
    {"slide", "linecolor", "0"},
    {"slide", "linewidth", "4"},
    {"slide", "dropshadow", "0"},
    {"slide", "transparency", "0"},
    {"slide", "enableborder", "1"},
    {"slide", "bordercolor", "16776960"},
    {"slide", "borderwidth", "3"},
    {"slide", "backgroundfilltype", "0"},
    {"slide", "solidcolor", "16777215"},
    {"slide", "gradientlinearcolor1", "16777215"},
    {"slide", "gradientlinearcolor2", "16711680"},
    {"slide", "gradientlinearangle", "45"},
    {"slide", "patternfile", "Wood"},
    {"slide", "enabletexture", "1"},
    {"slide", "texturefile", "Grass"},
    {"slide", "textureamount", "30"},
    {"transition", "name", "none"},
    {"transition", "duration", "0"},
    {"transition", "enter_from", "0"},
    {"animationquestion", "name", "Fly In"},
    {"animationquestion", "duration", "0"},
    {"animationquestion", "enter_from", "2"},
    {"animationanswer", "name", "Fly In"},
    {"animationanswer", "duration", "0"},
    {"animationanswer", "enter_from", "0"},
    {"animationanswer", "cascade", "1"},
    {"rbstyle", "", "Classic"},
    {"cbstyle", "", "Classic"},
    {"wordbank", "textcolor", "16777215"},
    {"wordbank", "backcolor", "8421376"},
    {"wordbank", "destbackcolor", "8388608"},
    {"order", "linecolor", "255"},
    {"order", "draglinecolor", "16711680"},
    {"match", "matchtextcolor", "16777215"},
    {"match", "choicetextcolor", "16777215"},
    {"match", "matchbackcolor", "8388608"},
    {"match", "choicebackcolor", "8421376"},
    {"finishdisplay", "status", "1"},
    {"finishdisplay", "userscore", "1"},
    {"finishdisplay", "passingscore", "1"},
    {"finishdisplay", "feedback", "1"},
    {"finishdisplay", "categories", "0"},
    {"finishdisplay", "finishbtn", "1"},
    {"finishdisplay", "reviewbtn", "1"},
    {"finishdisplay", "reviewresponses", "1"},
    {"finishdisplay", "savebtn", "0"},
    {"finishdisplay", "savepreset", "1"},
    {"finishdisplay", "saveurl", "savetodisk.php"},
    {"finishdisplay", "printbtn", "1"},
};

// One font element's expected attributes. The booleans are compared as "1" or "0". backenable and
// backcolor are expected to be "0" for every font, so they are left out of the struct.
struct FontDefault {
  const char* element;
  const char* size;
  const char* color;
  bool bold, italic, dropshadow, glow;
  const char* glowcolor;
};

// Twenty font elements. Their order here does not matter, because each one is looked up by name;
// the order a preset must follow is kDesignOrder.
const FontDefault kFontDefaults[] = {
    {"titlefont", "32", "16711680", true, false, false, true, "16777215"},
    {"questioninfofont", "12", "8421504", false, true, false, false, "0"},
    {"introductionfont", "15", "0", false, false, false, false, "0"},
    {"scenariofont", "15", "8388608", false, false, true, false, "0"},
    {"questionfont", "15", "0", false, false, true, false, "0"},
    {"answerfont", "15", "0", false, false, true, false, "0"},
    {"statusfont", "16", "8421376", false, false, false, false, "0"},
    {"oninfofont", "15", "0", false, false, false, false, "0"},
    {"onpassfont", "15", "32768", true, false, false, false, "0"},
    {"onfailfont", "15", "16711680", true, false, false, false, "0"},
    {"ongradefont", "15", "0", false, false, false, false, "0"},
    {"categoriesfont", "15", "0", false, false, false, false, "0"},
    {"takecheckfont", "12", "0", false, false, false, false, "0"},
    {"takemessagefont", "15", "0", false, false, true, false, "0"},
    {"messagefont", "15", "16711680", false, false, false, false, "0"},
    {"reviewfont", "15", "0", false, false, false, false, "0"},
    {"loginfont", "15", "0", false, false, false, false, "0"},
    {"timerquizfont", "15", "16711680", false, false, false, false, "0"},
    {"tocitemfont", "12", "0", false, false, false, false, "0"},
    {"wordbankdestfont", "12", "16776960", false, false, false, false, "0"},
};

// The order in which the design writer puts the elements; a preset saved by the program has this form.
const char* const kDesignOrder[] = {"zvdisplay",
                                    "defaultfont",
                                    "html",
                                    "player",
                                    "titlefont",
                                    "questioninfofont",
                                    "introductionfont",
                                    "scenariofont",
                                    "questionfont",
                                    "answerfont",
                                    "statusfont",
                                    "onpassfont",
                                    "onfailfont",
                                    "oninfofont",
                                    "ongradefont",
                                    "categoriesfont",
                                    "takecheckfont",
                                    "takemessagefont",
                                    "messagefont",
                                    "reviewfont",
                                    "loginfont",
                                    "timerquizfont",
                                    "scenariobackground",
                                    "questionbackground",
                                    "answerbackground",
                                    "topbutton",
                                    "navigationbutton",
                                    "soundeffects",
                                    "rollover",
                                    "toc",
                                    "tocbackground",
                                    "tocitemfont",
                                    "slide",
                                    "transition",
                                    "animationquestion",
                                    "animationanswer",
                                    "rbstyle",
                                    "cbstyle",
                                    "wordbank",
                                    "wordbankdestfont",
                                    "order",
                                    "match",
                                    "finishdisplay"};

// The "design" element a preset's reader takes: the first child of the root.
pugi::xml_node DesignOf(const pugi::xml_document& doc) { return doc.document_element().first_child(); }

// Returns the attribute's value, or the element's text when `attribute` is empty. A missing
// element or attribute reads as "", which is why presence is checked separately with HasField.
std::string ValueOf(pugi::xml_node design, const char* element, const char* attribute) {
  const auto node = design.child(element);
  return *attribute ? node.attribute(attribute).value() : node.text().get();
}

// When `attribute` is empty, only the element has to exist. A text field such as rbstyle with no
// text still passes here.
bool HasField(pugi::xml_node design, const char* element, const char* attribute) {
  const auto node = design.child(element);
  return node && (!*attribute || node.attribute(attribute));
}

// A colour attribute: the presets, the default one too, carry a palette of their own.
bool IsColour(const std::string& attribute) {
  // Matches "color" anywhere in the name, so bordercolor1, glowcolor, linecolor and
  // gradientlinearcolor1 all count. fill and border count only as whole names, so tocbackground's
  // fill and border are skipped while borderwidth and enableborder are still compared.
  return attribute.find("color") != std::string::npos || attribute == "fill" || attribute == "border";
}

}  // namespace

// The preset's root element is "design" and contains a second "design" element. Every field must
// be present. Every non-colour field must equal the value a new quiz gets.
TEST(DepotDesignPresets, DefaultHoldsEveryFieldButItsPaletteAtItsDefault) {
  const auto doc = Load("Design/default.zvdesign");
  ASSERT_STREQ(doc.document_element().name(), "design");
  const auto design = DesignOf(doc);
  ASSERT_STREQ(design.name(), "design");
  EXPECT_STREQ(design.attribute("version").value(), "2000");
  // Presence is checked before the colour skip, so a preset's palette can differ but cannot be
  // missing.
  for (const auto& f : kDesignDefaults) {
    EXPECT_TRUE(HasField(design, f.element, f.attribute)) << f.element << " " << f.attribute;
    if (IsColour(f.attribute)) continue;
    EXPECT_EQ(ValueOf(design, f.element, f.attribute), f.value) << f.element << " " << f.attribute;
  }
  for (const auto& f : kFontDefaults) {
    const auto node = design.child(f.element);
    ASSERT_TRUE(node) << f.element;
    // Nine attributes per font. glow and glowcolor are both here, but IsColour skips the value
    // comparison for color, glowcolor and backcolor.
    const std::map<std::string, std::string> expected = {{"size", f.size},
                                                         {"color", f.color},
                                                         {"bold", f.bold ? "1" : "0"},
                                                         {"italic", f.italic ? "1" : "0"},
                                                         {"dropshadow", f.dropshadow ? "1" : "0"},
                                                         {"glow", f.glow ? "1" : "0"},
                                                         {"glowcolor", f.glowcolor},
                                                         {"backenable", "0"},
                                                         {"backcolor", "0"}};
    for (const auto& [name, value] : expected) {
      EXPECT_TRUE(node.attribute(name.c_str())) << f.element << " " << name;
      if (IsColour(name)) continue;
      EXPECT_EQ(node.attribute(name.c_str()).value(), value) << f.element << " " << name;
    }
  }
  // The reader takes the current key set only when a "defaultfont" is present.
  EXPECT_TRUE(design.child("defaultfont"));
}

// Every listed preset must have exactly kDesignOrder's 43 child elements in that order, with
// nothing extra or repeated, because that is the shape a preset saved by the program has.
TEST(DepotDesignPresets, EveryPresetIsCompleteInWriterOrderAndNamesExistingPictures) {
  // Names come back in lower case, so "default" is what must appear, whatever case the file on
  // disk uses.
  const auto names = Listed("Design", ".zvdesign");
  ASSERT_GE(names.size(), 4u) << "the default and a few presets";
  EXPECT_TRUE(std::count(names.begin(), names.end(), "default"));
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const auto doc = Load("Design/" + name + ".zvdesign");
    const auto design = DesignOf(doc);
    ASSERT_STREQ(design.name(), "design");
    std::vector<std::string> order;
    // Comments are not parsed under parse_default, so a comment in a preset cannot add an entry
    // here; any stray element would.
    for (const auto& child : design.children()) order.push_back(child.name());
    EXPECT_EQ(order, std::vector<std::string>(std::begin(kDesignOrder), std::end(kDesignOrder)));
    // Whole-group elements give 0 for a missing attribute, so a preset must carry every field.
    for (const auto& f : kDesignDefaults) EXPECT_TRUE(HasField(design, f.element, f.attribute)) << f.element;
    // Every preset, not just the default, must carry all nine attributes on every font element.
    for (const auto& f : kFontDefaults) {
      for (const char* a :
           {"size", "color", "bold", "italic", "dropshadow", "glow", "glowcolor", "backenable", "backcolor"}) {
        EXPECT_TRUE(design.child(f.element).attribute(a)) << f.element << " " << a;
      }
    }
    // Pattern, texture and glyph names become data-tree paths.
    for (const char* group : {"player", "slide"}) {
      const std::string pattern = ValueOf(design, group, "patternfile");
      const std::string texture = ValueOf(design, group, "texturefile");
      EXPECT_FALSE(Find("Patterns/" + pattern + ".jpg").empty()) << pattern;
      EXPECT_FALSE(Find("Textures/" + texture + ".jpg").empty()) << texture;
    }
    // The element's text is the style name. With the default "Classic", both "Objects/Radio
    // Buttons/Classic_checked.png" and "Classic_unchecked.png" must be found, and the same holds
    // for check boxes.
    for (const auto& [element, folder] :
         {std::pair{"rbstyle", "Objects/Radio Buttons/"}, std::pair{"cbstyle", "Objects/Check Boxes/"}}) {
      const std::string style = ValueOf(design, element, "");
      EXPECT_FALSE(Find(folder + style + "_checked.png").empty()) << style;
      EXPECT_FALSE(Find(folder + style + "_unchecked.png").empty()) << style;
    }
  }
}

// Each picture must begin with its format's signature bytes and stay under a size cap: 16 KiB for
// patterns and textures, 4 KiB for glyphs. The default names are given in lower case to match
// Listed.
TEST(DepotPictures, PatternsTexturesAndGlyphsArePresentSmallAndOfTheirFormat) {
  const std::string jpeg = "\xFF\xD8\xFF";
  const std::string png = "\x89PNG\r\n\x1A\n";
  // Each folder needs at least three pictures, and its default must be among them.
  for (const auto& [folder, default_name] : {std::pair{"Patterns", "wood"}, std::pair{"Textures", "grass"}}) {
    const auto names = Listed(folder, ".jpg");
    EXPECT_GE(names.size(), 3u) << folder;
    EXPECT_TRUE(std::count(names.begin(), names.end(), default_name)) << folder;
    for (const auto& name : names) {
      const std::string bytes = Read(std::string(folder) + "/" + name + ".jpg");
      EXPECT_EQ(bytes.substr(0, 3), jpeg) << name;
      EXPECT_LE(bytes.size(), 16u * 1024) << name;
    }
  }
  // Every PNG in the folder is checked for format and size, whether it is a checked or an
  // unchecked picture.
  for (const std::string folder : {"Objects/Radio Buttons", "Objects/Check Boxes"}) {
    // The Design page lists the styles by their "_checked" pictures; each needs its "_unchecked" twin.
    std::set<std::string> styles;
    for (const auto& name : Listed(folder, ".png")) {
      // "classic_checked" gives the style "classic". "classic_unchecked" does not contain
      // "_checked", so only checked pictures name styles.
      const size_t at = name.find("_checked");
      if (at != std::string::npos) styles.insert(name.substr(0, at));
      const std::string bytes = Read(folder + "/" + name + ".png");
      EXPECT_EQ(bytes.substr(0, 8), png) << name;
      EXPECT_LE(bytes.size(), 4u * 1024) << name;
    }
    EXPECT_GE(styles.size(), 3u) << folder;
    EXPECT_TRUE(styles.count("classic")) << folder;
    // Style names are lower case here, so the twin is found through Find, which ignores case.
    for (const auto& style : styles) EXPECT_FALSE(Find(folder + "/" + style + "_unchecked.png").empty()) << style;
  }
}

// Every group's item needs a non-empty id that is unique within its group, ignoring case. It also
// needs a description and non-empty text, and there must be at least five groups.
TEST(DepotCaptions, DefaultCaptionsAreGroupsOfDescribedItems) {
  const auto doc = Load("Captions/default.xml");
  const auto root = doc.document_element();
  ASSERT_STREQ(root.name(), "language");
  // The quiz reader searches its document depth first for these names, and the captions sit inside it.
  const std::set<std::string> reserved = {"categories", "items", "general", "quizrevision", "design", "language"};
  int groups = 0;
  for (const auto& group : root.children()) {
    ++groups;
    // Reserved names are compared in lower case, so "Items" is refused the same as "items".
    EXPECT_FALSE(reserved.count(Lower(group.name()))) << group.name();
    std::set<std::string> ids;
    for (const auto& item : group.children()) {
      EXPECT_FALSE(reserved.count(Lower(item.name()))) << item.name();
      const std::string id = item.attribute("id").value();
      EXPECT_FALSE(id.empty()) << group.name();
      EXPECT_TRUE(ids.insert(Lower(id)).second) << group.name() << "/" << id << " twice";
      EXPECT_FALSE(std::string(item.attribute("description").value()).empty()) << group.name() << "/" << id;
      EXPECT_FALSE(std::string(item.text().get()).empty()) << group.name() << "/" << id;
      // An item's first child must not be an element, so an item whose content opens with a nested
      // element fails.
      EXPECT_FALSE(item.first_child().type() == pugi::node_element) << group.name() << "/" << id;
    }
    EXPECT_FALSE(ids.empty()) << group.name();
  }
  EXPECT_GE(groups, 5);
  // The items the properties dialog and the Reports page read by name.
  for (const char* id : {"loginlabel", "customfieldlabel"}) {
    // The id is matched exactly, including case, within the "login" group.
    EXPECT_TRUE(root.child("login").find_child_by_attribute("id", id)) << id;
  }
}

// Each of the three pages must hold all six placeholders, the tag that loads ieupdate.js from the
// content folder, and the marker of its own bridge: zvLmsKind, APIWrapper.js or zvcomm.
TEST(DepotPageTemplates, EveryPageCarriesThePlaceholdersAndItsBridge) {
  struct Page {
    std::string path;
    std::string needs;
  };
  for (const Page& page : {Page{"Html/template.html", "zvLmsKind"}, Page{"Html/Scorm/template.html", "APIWrapper.js"},
                           Page{"Html/AICC/template.html", "zvcomm"}}) {
    const std::string text = Read(page.path);
    for (const char* placeholder : {"<%QUIZ NAME%>", "<%QUIZ WIDTH%>", "<%QUIZ HEIGHT%>", "<%QUIZ BGCOLOR%>",
                                    "<%QUIZ SWF FILENAME%>", "<%QUIZ CONTENT%>"}) {
      EXPECT_NE(text.find(placeholder), std::string::npos) << page.path << " " << placeholder;
    }
    EXPECT_NE(text.find("src=\"<%QUIZ CONTENT%>ieupdate.js\""), std::string::npos) << page.path;
    EXPECT_NE(text.find(page.needs), std::string::npos) << page.path;
    // The text is matched with a bare LF between the two tags, so a page saved with CR LF line
    // endings fails here.
    EXPECT_NE(text.find("<head>\n<meta charset=\"utf-8\">"), std::string::npos) << page.path;
  }
  // One page serves both SCORM versions: the writer names the version whose run-time it starts.
  EXPECT_NE(Read("Html/Scorm/template.html").find("zvScormRuntime(\"<%QUIZ SCORM VERSION%>\");"), std::string::npos);
  // After filling, the AICC frameset names its three frames from the SWF name, for example "My
  // Quiz/My Quiz.swf_comm.html".
  const std::string main_page = Read("Html/AICC/main.html");
  for (const char* frame :
       {"<%QUIZ SWF FILENAME%>.html", "<%QUIZ SWF FILENAME%>_comm.html", "<%QUIZ SWF FILENAME%>_results.html"}) {
    EXPECT_NE(main_page.find(frame), std::string::npos) << frame;
  }
  // These two are copied unchanged, so a placeholder in them would reach the course as it stands.
  for (const char* page : {"Html/AICC/comm.html", "Html/AICC/results.html"}) {
    EXPECT_EQ(Read(page).find("<%"), std::string::npos) << page;
  }
}

// node --check parses each script without running it, so node must be on the PATH. Whole script
// files are checked as they are, while page scripts are checked only after the placeholders have
// been filled.
TEST(DepotPageTemplates, ScriptsParseOnceThePlaceholdersAreFilled) {
  // Values as the page writer puts them in for an export of a quiz file "My Quiz".
  const std::vector<std::pair<std::string, std::string>> values = {{"<%QUIZ NAME%>", "Capitals"},
                                                                   {"<%QUIZ WIDTH%>", "650"},
                                                                   {"<%QUIZ HEIGHT%>", "480"},
                                                                   {"<%QUIZ BGCOLOR%>", "#ab0cde"},
                                                                   {"<%QUIZ SWF FILENAME%>", "My Quiz/My Quiz.swf"},
                                                                   {"<%QUIZ CONTENT%>", "My Quiz/"},
                                                                   {"<%QUIZ SCORM VERSION%>", "scorm2004"}};
  // The process id in the folder name keeps test runs going at the same time from writing into
  // each other's files.
  const fs::path work = fs::temp_directory_path() / ("zv-depot-js-" + std::to_string(getpid()));
  fs::create_directories(work);
  int checked = 0;
  // Each piece of code goes to its own numbered file. The page name and the code are printed when
  // node rejects it.
  auto check = [&](const std::string& name, const std::string& code) {
    const fs::path file = work / (std::to_string(checked++) + ".js");
    zv::WriteFileAtomic(file, code);
    EXPECT_EQ(RunQuietly("node --check '" + file.string() + "'"), 0) << name << "\n" << code;
  };
  for (const char* script : {"Html/ieupdate.js", "Html/APIWrapper.js"}) {
    check(script, Read(script));
  }
  // Found by search: a regular expression over a long script exhausts the stack of libstdc++'s matcher.
  const std::string open_tag = "<script type=\"text/javascript\">", close_tag = "</script>";
  for (const char* page : {"Html/template.html", "Html/Scorm/template.html", "Html/AICC/template.html",
                           "Html/AICC/main.html", "Html/AICC/comm.html"}) {
    std::string text = Read(page);
    for (const auto& [placeholder, value] : values) {
      // Every occurrence is replaced, searching from the start each time. This ends only because
      // no value contains its own placeholder.
      for (size_t at; (at = text.find(placeholder)) != std::string::npos;) text.replace(at, placeholder.size(), value);
    }
    int blocks = 0;
    // Only this exact opening tag counts, so a <script src=...> tag is not extracted. Each search
    // starts after the previous opening tag, and blocks is counted in the loop's step.
    for (size_t at = text.find(open_tag); at != std::string::npos; at = text.find(open_tag, at), ++blocks) {
      at += open_tag.size();
      const size_t end = text.find(close_tag, at);
      ASSERT_NE(end, std::string::npos) << page;
      check(page, text.substr(at, end - at));
    }
    // A page must contain at least one inline script, so a page whose tag text changed cannot pass
    // by being skipped.
    EXPECT_GT(blocks, 0) << page;
  }
  fs::remove_all(work);
}

// Both manifest templates are checked. The element and attribute names that differ between them,
// such as langstring or string and scormtype or scormType, come from each entry.
TEST(DepotCourseTemplates, ManifestsHaveTheShapeTheWriterFills) {
  struct Manifest {
    std::string path;
    const char* text;       // language text element
    const char* entry;      // element of general holding "entry"
    const char* scormtype;  // resource attribute
  };
  for (const Manifest& m : {Manifest{"Html/Scorm12/imsmanifest.xml", "langstring", "catalogentry", "adlcp:scormtype"},
                            Manifest{"Html/Scorm13/imsmanifest.xml", "string", "identifier", "adlcp:scormType"}}) {
    SCOPED_TRACE(m.path);
    const std::string bytes = Read(m.path);
    // The file must not begin with these three bytes; the check is made on the raw text before it
    // is parsed.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const auto doc = Load(m.path);
    const auto root = doc.document_element();
    ASSERT_STREQ(root.name(), "manifest");
    EXPECT_TRUE(root.attribute("identifier"));
    // The writer adds "adlcp:masteryscore" by that literal name.
    EXPECT_TRUE(root.attribute("xmlns:adlcp"));
    const auto general = root.child("metadata").child("lom").child("general");
    for (const char* part : {"title", "description", "keyword"}) {
      EXPECT_TRUE(general.child(part).child(m.text)) << part;
    }
    EXPECT_TRUE(general.child(m.entry).child("entry")) << m.entry;
    // Lifecycle version, classification description and keyword each need a text element, the same
    // as the general fields.
    EXPECT_TRUE(root.child("metadata").child("lom").child("lifecycle").child("version").child(m.text));
    for (const char* part : {"description", "keyword"}) {
      EXPECT_TRUE(root.child("metadata").child("lom").child("classification").child(part).child(m.text)) << part;
    }
    const auto organizations = root.child("organizations");
    EXPECT_TRUE(organizations.attribute("default"));
    const auto organization = organizations.child("organization");
    EXPECT_TRUE(organization.attribute("identifier"));
    EXPECT_TRUE(organization.child("title"));
    const auto item = organization.child("item");
    EXPECT_TRUE(item.attribute("identifier") && item.attribute("identifierref"));
    EXPECT_TRUE(item.child("title"));
    const auto resource = root.child("resources").child("resource");
    EXPECT_TRUE(resource.attribute("identifier") && resource.attribute("href"));
    // The scormtype attribute's name is matched exactly, including case, so each template must
    // spell it the way its entry gives.
    EXPECT_STREQ(resource.attribute(m.scormtype).value(), "sco");
    EXPECT_STREQ(resource.attribute("type").value(), "webcontent");
    // The writer appends the file entries; the template has none.
    EXPECT_FALSE(resource.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
  }
}

TEST(DepotMisc, AutorunTemplateNamesTheProgram) {
  const std::string text = Read("Misc/autorun.inf");
  // rfind starting at position 0 can only match at the start, so the file must open with the
  // section header and CR LF.
  EXPECT_EQ(text.rfind("[autorun]\r\n", 0), 0u);
  EXPECT_NE(text.find("open=<%FILENAME%>\r\n"), std::string::npos);
  // Every line ends in CR LF, as the system that reads it expects.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    EXPECT_EQ(text[at - 1], '\r');
  }
}

TEST(DepotCertificate, LayoutFitsThePictureAndHasEveryField) {
  // The picture must begin with JPEG signature bytes and be at most 48 KiB.
  const std::string jpeg = Read("Certificates/certificate.jpg");
  ASSERT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_LE(jpeg.size(), 48u * 1024);
  // Size from the JPEG frame header.
  int width = 0, height = 0;
  // Walks the JPEG segments after the start marker. Each segment is 0xFF, a marker byte and a
  // big-endian length that counts its own two bytes. A length of 16 moves `at` on by 18. The
  // condition keeps at + 8 readable.
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    // A byte that is not a marker ends the walk. Width then stays 0, and the assertion below stops
    // the test.
    if (byte(at) != 0xFF) break;
    const int marker = byte(at + 1);
    const size_t length = (byte(at + 2) << 8) | byte(at + 3);
    // In a frame header, one precision byte follows the length, then height and width as two
    // big-endian bytes each.
    if (marker >= 0xC0 && marker <= 0xC3) {
      height = (byte(at + 5) << 8) | byte(at + 6);
      width = (byte(at + 7) << 8) | byte(at + 8);
      break;
    }
    at += 2 + length;
  }
  ASSERT_GT(width, 0);

  const auto doc = Load("Certificates/certificate.xml");
  const auto root = doc.document_element();
  ASSERT_STREQ(root.name(), "certificate");
  std::vector<std::string> fields;
  // Missing coordinates read as -1 and fail the range checks. Each box must lie inside the picture
  // with a positive width and height, for example left 40 and right 600 with a width of at least
  // 600.
  for (const auto& field : root.children()) {
    fields.push_back(field.name());
    // The designer and the player read the five attributes by position.
    std::vector<std::string> attributes;
    for (const auto& a : field.attributes()) attributes.push_back(a.name());
    // The attributes must be exactly these five, in this order, with no others.
    EXPECT_EQ(attributes, (std::vector<std::string>{"visible", "left", "top", "right", "bottom"})) << field.name();
    const int left = field.attribute("left").as_int(-1), top = field.attribute("top").as_int(-1);
    const int right = field.attribute("right").as_int(-1), bottom = field.attribute("bottom").as_int(-1);
    EXPECT_TRUE(0 <= left && left < right && right <= width) << field.name();
    EXPECT_TRUE(0 <= top && top < bottom && bottom <= height) << field.name();
    const auto font = field.child("font");
    EXPECT_FALSE(std::string(font.child("name").text().get()).empty()) << field.name();
    EXPECT_GT(font.child("size").text().as_int(), 0) << field.name();
    // The style holds b, i and u in that order, each at most once, or nothing. "ib" fails. The
    // colour must be a decimal number.
    EXPECT_TRUE(std::regex_match(std::string(font.child("style").text().get()), std::regex("b?i?u?"))) << field.name();
    EXPECT_TRUE(std::regex_match(std::string(font.child("color").text().get()), std::regex("[0-9]+"))) << field.name();
  }
  // Exactly four fields, in this order.
  EXPECT_EQ(fields, (std::vector<std::string>{"QuizTitle", "UserID", "UserScore", "CurrentDate"}));
}
