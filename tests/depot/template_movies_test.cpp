// The generated movies of the data tree's Templates folder: each reads back through our reader and an
// independent parser, keeps the contract the player movie build relies on, and survives that merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/environment/folders.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "publish/player_movie.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "swf/zix_parser.h"
#include "swf/zix_tags.h"
#include "tests/build_paths.h"
#include "tests/swf/swf_test_support.h"

namespace {

const std::string kTemplates = std::string(ZV_APP_DEPOT) + "Templates/";
const char* const kMovies[] = {"preloader.swf", "classic.swf", "zvinfo.swf"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Notices of the SWF library (a missing file, a damaged one) collected instead of printed.
class SwfMessages {
 public:
  SwfMessages() {
    zv::SetSwfMessageSink([this](const std::string&, const std::string& text) { texts.push_back(text); });
  }
  ~SwfMessages() { zv::SetSwfMessageSink({}); }
  std::vector<std::string> texts;
};

std::unique_ptr<zv::Zix_Parser> Load(const std::string& name) {
  auto parser = std::make_unique<zv::Zix_Parser>();
  EXPECT_TRUE(parser->LoadFromFile(kTemplates + name)) << name;
  return parser;
}

// Every tag of a movie, those inside its sprites included.
void Walk(const zv::Zix_Parser& parser, const std::function<void(const zv::Zix_Tag&, int depth)>& visit,
          int depth = 0) {
  for (const auto& tag : parser.Tags) {
    visit(*tag, depth);
    if (const auto* sprite = dynamic_cast<const zv::Zix_TagDefineSprite*>(tag.get()); sprite && sprite->NestedParser) {
      Walk(*sprite->NestedParser, visit, depth + 1);
    }
  }
}

std::string InstanceName(const zv::Zix_Tag& tag) {
  const auto* place = dynamic_cast<const zv::Zix_TagPlaceObject2*>(&tag);
  if (!place) return "";
  std::uint16_t id = 0;
  std::string name;
  place->ReadInstanceName(id, name);
  return name;
}

// What the action records of a DoAction body do, decoded by the record layout of the file format: pushed
// strings, GetURL pairs, and whether every branch lands on a record of its own block.
struct ActionSummary {
  std::vector<std::string> pushed;
  std::vector<std::string> pool;  // the constant pool of the DoAction being decoded
  std::vector<std::pair<std::string, std::string>> urls;
  std::vector<std::string> faults;
  std::set<std::uint8_t> codes;
};

std::string CString(const std::uint8_t*& p, const std::uint8_t* end) {
  std::string s;
  while (p < end && *p) s += static_cast<char>(*p++);
  if (p < end) ++p;
  return s;
}

// Decodes the records of [begin, end); a DefineFunction's body is a block of its own.
void DecodeBlock(const std::uint8_t* begin, const std::uint8_t* end, bool top, ActionSummary& out);

// The end of a function header: the body's size, which must be what is left of the header, then the body
// itself, decoded as a block of its own. False after a fault.
bool FunctionBody(const std::uint8_t* data, const std::uint8_t* data_end, const std::uint8_t*& p,
                  const std::uint8_t* end, ActionSummary& out) {
  if (data_end - data != 2) {
    out.faults.push_back("function header");
    return false;
  }
  const std::size_t size = data[0] | (data[1] << 8);
  if (static_cast<std::size_t>(end - p) < size) {
    out.faults.push_back("function body longer than its block");
    return false;
  }
  DecodeBlock(p, p + size, false, out);
  p += size;
  return true;
}

void DecodeBlock(const std::uint8_t* begin, const std::uint8_t* end, bool top, ActionSummary& out) {
  std::set<std::ptrdiff_t> starts;
  std::vector<std::ptrdiff_t> targets;
  const std::uint8_t* p = begin;
  while (p < end) {
    starts.insert(p - begin);
    const std::uint8_t code = *p++;
    if (code == 0 && top) {
      if (p != end) out.faults.push_back("records after the end action");
      break;
    }
    out.codes.insert(code);
    if (code < 0x80) continue;
    if (end - p < 2) {
      out.faults.push_back("truncated record");
      return;
    }
    const std::size_t length = p[0] | (p[1] << 8);
    p += 2;
    if (static_cast<std::size_t>(end - p) < length) {
      out.faults.push_back("record longer than its block");
      return;
    }
    const std::uint8_t* data = p;
    const std::uint8_t* data_end = p + length;
    p = data_end;
    switch (code) {
      case 0x96:  // Push
        while (data < data_end) {
          const std::uint8_t type = *data++;
          static const std::map<std::uint8_t, int> kSizes = {{1, 4}, {2, 0}, {3, 0}, {4, 1}, {5, 1},
                                                             {6, 8}, {7, 4}, {8, 1}, {9, 2}};
          if (type == 0) {
            out.pushed.push_back(CString(data, data_end));
          } else if ((type == 8 || type == 9) && data_end - data >= type - 7) {
            const std::size_t index = type == 8 ? data[0] : data[0] | (data[1] << 8);
            if (index < out.pool.size())
              out.pushed.push_back(out.pool[index]);
            else
              out.faults.push_back("constant beyond the pool");
            data += type - 7;
          } else if (kSizes.count(type)) {
            data += kSizes.at(type);
          } else {
            out.faults.push_back("unknown push type");
            break;
          }
        }
        if (data != data_end) out.faults.push_back("push values overrun their record");
        break;
      case 0x88: {  // ConstantPool: count, then the strings
        out.pool.clear();
        const int count = data[0] | (data[1] << 8);
        data += 2;
        for (int i = 0; i < count && data < data_end; ++i) out.pool.push_back(CString(data, data_end));
        if (static_cast<int>(out.pool.size()) != count || data != data_end) out.faults.push_back("constant pool");
        break;
      }
      case 0x8E: {  // DefineFunction2: name, parameter count, registers, flags, parameters, code size, body
        CString(data, data_end);
        const int parameters = data[0] | (data[1] << 8);
        data += 5;
        for (int i = 0; i < parameters && data < data_end; ++i) {
          ++data;
          CString(data, data_end);
        }
        if (!FunctionBody(data, data_end, p, end, out)) return;
        break;
      }
      case 0x8F: {  // Try: flags, the three block sizes, catch name or register; the blocks follow
        const std::size_t sizes[] = {static_cast<std::size_t>(data[1] | (data[2] << 8)),
                                     static_cast<std::size_t>(data[3] | (data[4] << 8)),
                                     static_cast<std::size_t>(data[5] | (data[6] << 8))};
        for (std::size_t size : sizes) {
          if (static_cast<std::size_t>(end - p) < size) {
            out.faults.push_back("try block longer than its block");
            return;
          }
          DecodeBlock(p, p + size, false, out);
          p += size;
        }
        break;
      }
      case 0x83: {  // GetURL
        std::string url = CString(data, data_end);
        out.urls.emplace_back(url, CString(data, data_end));
        break;
      }
      case 0x99:  // Jump
      case 0x9D:  // If
        if (length != 2) out.faults.push_back("branch of length " + std::to_string(length));
        targets.push_back((p - begin) + static_cast<std::int16_t>(data[0] | (data[1] << 8)));
        break;
      case 0x9B: {  // DefineFunction: name, parameters, code size, then the body
        CString(data, data_end);
        const int parameters = data[0] | (data[1] << 8);
        data += 2;
        for (int i = 0; i < parameters; ++i) CString(data, data_end);
        if (!FunctionBody(data, data_end, p, end, out)) return;
        break;
      }
      default:
        break;
    }
  }
  starts.insert(end - begin - (top ? 1 : 0));  // a branch may go to the end of its block
  for (auto t : targets) {
    if (!starts.count(t)) out.faults.push_back("branch into the middle of a record or out of its block");
  }
}

ActionSummary Actions(const zv::Zix_Parser& parser) {
  ActionSummary summary;
  int blocks = 0;
  Walk(parser, [&](const zv::Zix_Tag& tag, int) {
    if (tag.Code != 12) return;
    ++blocks;
    if (tag.Data.empty() || tag.Data.back() != 0) summary.faults.push_back("DoAction without its end action");
    DecodeBlock(tag.Data.data(), tag.Data.data() + tag.Data.size(), true, summary);
  });
  EXPECT_GT(blocks, 0);
  return summary;
}

bool Pushes(const ActionSummary& s, const std::string& text) {
  return std::count(s.pushed.begin(), s.pushed.end(), text) > 0;
}

}  // namespace

TEST(DepotTemplateMovies, EachReadsBackWholeAndEndsWithShowFrame) {
  for (const char* name : kMovies) {
    SCOPED_TRACE(name);
    SwfMessages messages;
    const std::string bytes = zv::ReadFileBytes(kTemplates + name);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[3], 8) << "SWF version";
    ZV_EXPECT_INDEPENDENT_PARSE(bytes);

    auto parser = Load(name);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    ASSERT_FALSE(parser->Tags.empty());
    // The build drops a merged movie's last tag, taking it for the closing ShowFrame.
    EXPECT_TRUE(parser->Tags.back()->IsShowFrame());
    EXPECT_EQ(parser->ShowFrameCount, parser->FrameCount);
    // No fonts: the build switches off a template's DefineFont2, and the preloader must not need one.
    Walk(*parser, [](const zv::Zix_Tag& tag, int) {
      EXPECT_TRUE(tag.Code != 10 && tag.Code != 48 && tag.Code != 62 && tag.Code != 75) << "font tag " << tag.Code;
    });
    const ActionSummary actions = Actions(*parser);
    EXPECT_TRUE(actions.faults.empty()) << actions.faults.front();
  }
}

TEST(DepotTemplateMovies, PlayerTemplateKeepsItsIdsAndLoadsTheQuizData) {
  auto parser = Load("classic.swf");
  // Merged without renumbering: its ids must stay below the ones the quiz movie draws (10001 on).
  std::set<std::string> names;
  Walk(*parser, [&](const zv::Zix_Tag& tag, int depth) {
    if (const auto* def = dynamic_cast<const zv::Zix_TagDefineChar*>(&tag)) {
      EXPECT_GE(def->OldId, 1);
      EXPECT_LT(def->OldId, 10001);
    }
    if (const auto* sprite = dynamic_cast<const zv::Zix_TagDefineSprite*>(&tag)) {
      EXPECT_LT(sprite->OldId, 10001);
    }
    if (depth == 0 && !InstanceName(tag).empty()) names.insert(InstanceName(tag));
  });
  // The player draws everything from its scripts: nothing placed that could collide with the quiz movie's
  // own placements.
  EXPECT_TRUE(names.empty());

  const ActionSummary actions = Actions(*parser);
  EXPECT_TRUE(actions.faults.empty()) << actions.faults.front();
  // Loads the data movie beside it into a level of its own and reads the quiz XML from its variable.
  EXPECT_EQ(actions.urls, (std::vector<std::pair<std::string, std::string>>{{"data.swf", "_level1"}}));
  // The previews' hosts reach it through the functions it registers.
  for (const char* text : {"_level1", "varXML", "parseXML", "title", "categories", "category", "item", "customize",
                           "getcurrentobject", "zvSetVariable", "zvGetVariable", "nodedesign", "previewoneq"}) {
    EXPECT_TRUE(Pushes(actions, text)) << text;
  }
  EXPECT_TRUE(actions.codes.count(0x07)) << "the timeline stops on the player's frame";
}

TEST(DepotTemplateMovies, PreloaderLetsTheRootGoOnOnceLoaded) {
  auto parser = Load("preloader.swf");
  Walk(*parser, [](const zv::Zix_Tag& tag, int) {
    // Shapes, clips and placements only: no text and no pictures.
    EXPECT_TRUE(tag.Code != 37 && tag.Code != 11 && tag.Code != 33 && tag.Code != 20 && tag.Code != 21 &&
                tag.Code != 35 && tag.Code != 36 && tag.Code != 6)
        << "tag " << tag.Code;
  });
  const ActionSummary actions = Actions(*parser);
  for (const char* text : {"_root", "getBytesLoaded", "getBytesTotal", "play", "pjw", "pjh"}) {
    EXPECT_TRUE(Pushes(actions, text)) << text;
  }
  EXPECT_TRUE(actions.codes.count(0x52)) << "calls _root.play()";
  // More than one frame, so the check runs again while the movie loads.
  EXPECT_GE(parser->ShowFrameCount, 2);
}

TEST(DepotTemplateMovies, InfoOverlayPlacesOnlyZvinfo) {
  auto parser = Load("zvinfo.swf");
  std::vector<std::string> placements;
  for (const auto& tag : parser->Tags) {
    if (tag->Code == 26 || tag->Code == 4 || tag->Code == 70) placements.push_back(Lower(InstanceName(*tag)));
  }
  // Any other placement would land in the quiz movie at its own depth.
  EXPECT_EQ(placements, std::vector<std::string>{"zvinfo"});
}

// The three movies merged as the quiz movie build merges them: the preloader wrapped as a sprite, the overlay's
// tags renumbered with "zvinfo" re-placed at depth 60002, the template added whole after pictures of the
// movie's own ids.
TEST(DepotTemplateMovies, MergeIntoAQuizMovieGivesAReadableMovie) {
  SwfMessages messages;
  zv::FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<zv::FCTFileAttributes>(0));

  auto preloader = std::make_unique<zv::Zix_TagDefineSprite>();
  ASSERT_TRUE(preloader->LoadFromFile(kTemplates + "preloader.swf"));
  zv::TConversionArray preloader_ids;
  preloader->RemapIds(preloader_ids);
  const std::uint16_t preloader_id = preloader->NewId;
  movie.AddObject(std::move(preloader));
  movie.Add(std::make_unique<zv::FCTPlaceObject2>(false, false, true, false, 60001, preloader_id,
                                                  zv::FMatrix::CreateIdentity(), nullptr, 0, "", 0));
  movie.Add(std::make_unique<zv::FCTShowFrame>());
  movie.Add(std::make_unique<zv::FCTRemoveObject2>(60001));
  movie.Add(std::make_unique<zv::FCTShowFrame>());

  // The overlay through the quiz movie build's own step, reading the templates of the build's data tree.
  const std::string saved_templates = zv::AppFolders().TemplatesFolder;
  zv::SetDataTreeRoots(ZV_APP_DEPOT, ::testing::TempDir() + "zv_no_overlay/");
  zv::AppFolders().TemplatesFolder = kTemplates;
  zv::Zix_Parser overlay;
  zv::AddInfoOverlay(movie, overlay);
  zv::AppFolders().TemplatesFolder = saved_templates;

  auto player = Load("classic.swf");
  movie.AddObject(std::move(player));
  const std::string file = movie.BuildFile(640 * 20, 480 * 20, 30, true);
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();

  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(file);
  EXPECT_NE(listing.find("depth=60002"), std::string::npos) << listing;
  // Three frames: the preloader's two and the player's.
  zv::Zix_Parser back;
  back.LoadFromMemory(file, "merged");
  EXPECT_EQ(back.ShowFrameCount, 3);
  // Every character is defined once: the renumbered ones and the template's low ids do not meet.
  std::multiset<std::uint16_t> ids;
  Walk(back, [&](const zv::Zix_Tag& tag, int) {
    if (const auto* def = dynamic_cast<const zv::Zix_TagDefineChar*>(&tag)) ids.insert(def->OldId);
    if (const auto* sprite = dynamic_cast<const zv::Zix_TagDefineSprite*>(&tag)) ids.insert(sprite->OldId);
  });
  for (auto id : ids) EXPECT_EQ(ids.count(id), 1u) << "character " << id;
}
