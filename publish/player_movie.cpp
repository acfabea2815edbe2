/*
 * Builds the published quiz's SWF movies from the quiz model and the template files.
 * BuildPlayerMovie first saves the data movie, whose single DoAction rebuilds the quiz XML in one
 * variable. It then fills the main movie in a fixed order: file attributes, an optional
 * full-screen action, the preloader's two frames, fonts, the SCO version, the overlay, pictures,
 * click-map clips and last the player template. Template movies are read by a Zix_Parser, their
 * used tags renumbered, then moved into the FObjCollection. Each picture becomes a bitmap
 * character drawn by a one-rectangle shape, exported bare or inside a one-frame sprite.
 */
#include "publish/player_movie.h"

// In this file, in order: the player's XML and action helpers; the movie's parts (preloader, fonts and
// their characters, glyph pictures, radio and check box images, background, shapes and clips); the info
// overlay; the data movie with the quiz XML in chunks; bitmap shapes and JPEG clips; BuildPlayerMovie; the
// stand-alone player's config.

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "document/environment/file_helpers.h"
#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/text_codec.h"
#include "publish/device_fonts.h"
#include "publish/picture_io.h"
#include "swf/code_pages.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf/swf_shapes.h"
#include "swf/zix_fonts_list.h"
#include "swf/zix_parser.h"

namespace zv {
namespace {

constexpr std::uint16_t kPreloaderDepth = 60001;
constexpr std::uint16_t kInfoOverlayDepth = 60002;
constexpr int kFrameRate = 30;
constexpr int kDefineFont2 = 48;
constexpr int kClickMapJpegQuality = 80;
const char* const kInfoOverlayFile = "zvinfo.swf";

// The XML is written for the preview or for the published player. When it starts with the
// three-byte UTF-8 byte-order mark, that mark is cut off, so the action strings and the character
// scan begin at the XML itself.
std::string PlayerXml(TQuiz& quiz, bool preview, bool current_only) {
  std::string xml;
  quiz.WriteQuizXml({.For = preview ? QuizXmlFor::Preview : QuizXmlFor::Player, .CurrentQuestionOnly = current_only},
                    &xml);
  if (xml.size() >= 3 && xml.compare(0, 3, "\xEF\xBB\xBF") == 0) xml.erase(0, 3);
  return xml;
}

void PushString(FCTDoAction& action, std::string text) { action.AddAction(FActionPush::CreateString(std::move(text))); }
void PushInteger(FCTDoAction& action, std::int32_t value) { action.AddAction(FActionPush::CreateInteger(value)); }
// Appends a default-constructed action of type A, for actions without operands such as stop, play,
// get or set variable.
template <class A>
void Act(FCTDoAction& action) {
  action.AddAction(std::make_unique<A>());
}

// The name is pushed before the value because SetVariable pops the value first and the name
// second.
void SetIntegerVariable(FCTDoAction& action, const char* name, std::int32_t value) {
  PushString(action, name);
  PushInteger(action, value);
  Act<FActionSetVariable>(action);
}

// Every DefineFont2 tag in the parser is marked unused, so the code that moves or counts used tags
// passes over it.
void SwitchOffFonts(Zix_Parser& parser) {
  for (auto& tag : parser.Tags) {
    if (tag->Code == kDefineFont2) tag->Used = false;
  }
}

// Counts only ShowFrame tags still marked used.
int UsedShowFrames(const Zix_Parser& parser) {
  int n = 0;
  for (const auto& tag : parser.Tags) n += (tag->Used && tag->IsShowFrame()) ? 1 : 0;
  return n;
}

// Moves the parser's used tags into the movie and drops the rest. The closing ShowFrame of the
// merged movie is left out: the frame it closes belongs to the main movie's timeline.
void MoveUsedTags(Zix_Parser& parser, FObjCollection& movie) {
  // Example: tags [DefineShape, PlaceObject2, ShowFrame] give a count of 2, so only the first two
  // can move, and only if used.
  std::size_t count = parser.Tags.size();
  if (count > 0 && parser.Tags.back()->IsShowFrame()) --count;
  for (std::size_t i = 0; i < count; ++i) {
    if (parser.Tags[i]->Used) movie.AddObject(std::move(parser.Tags[i]));
  }
  // Clearing also drops the unused tags, the skipped ShowFrame and the null slots the moves left
  // behind.
  parser.Tags.clear();
}

// One conversion array is passed to every used tag in tag order; unused tags are not renumbered.
void RemapUsed(Zix_Parser& parser) {
  TConversionArray pairs;
  for (auto& tag : parser.Tags) {
    if (tag->Used) tag->RemapIds(pairs);
  }
}

// Plain concatenation: the folder must already end with a separator for the result to name a file
// inside it.
std::string DataFile(const std::string& folder, const std::string& name) { return ResolveDataPath(folder + name); }

// Frame one sets pjw, pjh and pjcolor and stops the timeline, with the preloader clip placed at
// kPreloaderDepth. Frame two removes that clip and plays on.
void AddPreloader(FObjCollection& movie, const TQuiz& quiz) {
  try {
    auto action = std::make_unique<FCTDoAction>();
    SetIntegerVariable(*action, "pjw", quiz.Settings.Width);
    SetIntegerVariable(*action, "pjh", quiz.Settings.Height);
    SetIntegerVariable(*action, "pjcolor", static_cast<std::int32_t>(quiz.Design.PageColor));
    Act<FActionStop>(*action);
    movie.Add(std::move(action));

    auto sprite = std::make_unique<Zix_TagDefineSprite>();
    // When preloader.swf cannot be read, only the clip is missing: the two frames and their
    // actions are still added.
    if (sprite->LoadFromFile(DataFile(AppFolders().TemplatesFolder, "preloader.swf"))) {
      SwitchOffFonts(*sprite->NestedParser);
      TConversionArray pairs;
      sprite->RemapIds(pairs);
      // NewId is read after RemapIds, so it is the sprite's id as renumbered.
      const std::uint16_t id = sprite->NewId;
      movie.AddObject(std::move(sprite));
      movie.Add(std::make_unique<FCTPlaceObject2>(
          false, false, true, false, kPreloaderDepth, id, FMatrix::CreateIdentity(),
          std::make_unique<FCXFormWAlpha>(false, true, 256, 256, 256, 256, 0, 0, 0, 0), 0, std::string(), 0));
    }
    movie.Add(std::make_unique<FCTShowFrame>());
    movie.Add(std::make_unique<FCTRemoveObject2>(kPreloaderDepth));
    auto play = std::make_unique<FCTDoAction>();
    Act<FActionPlay>(*play);
    movie.Add(std::move(play));
    movie.Add(std::make_unique<FCTShowFrame>());
  } catch (const std::exception&) {
    // Safe to drop: the preloader only shows progress while the movie loads. Each tag added before
    // the failure is whole, so the movie plays without (the rest of) its preloader.
  }
}

// When the file cannot be loaded, nothing is added. AddPlayerFonts takes this path only when the
// file exists, so no font is generated in its place.
void MergeFontMovie(FObjCollection& movie, Zix_Parser& reader, const std::string& file) {
  if (!reader.LoadFromFile(file)) return;
  RemapUsed(reader);
  MoveUsedTags(reader, movie);
}

// The font is registered for the system charset with both character sets, and its id is then
// exported by style. Example: bold and italic give "zvfontbi"; neither gives "zvfont".
void EmbedFontStyle(FObjCollection& movie, Zix_FontsList& fonts, const std::string& name, const std::string& chars,
                    const std::u16string& wide_chars, bool bold, bool italic) {
  // The character set of the system code page: codes 32 to 255 are that code page's letters.
  const int charset = CharsetOfCodePage(SystemCodePage());
  fonts.AddFontUse(name, bold, italic, charset);
  fonts.AddChars(name, bold, italic, charset, chars);
  fonts.AddWideChars(name, bold, italic, charset, wide_chars);
  const std::uint16_t id = fonts.GetFontId(movie, name, bold, italic, charset);
  movie.Add(std::make_unique<FCTExportAssets>(id, std::string("zvfont") + (bold ? "b" : "") + (italic ? "i" : "")));
}

// The distinct characters beyond Latin-1 in a UTF-8 text, in order of first appearance: the letters of
// other alphabets the quiz's texts use. Characters outside the font format's 16-bit codes are left out.
std::u16string CharactersBeyondLatin1(std::string_view utf8) {
  std::u16string out;
  // A flag for each of the 65536 16-bit codes records which characters have already been added.
  std::vector<bool> seen(0x10000, false);
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
    // continuation byte, or a byte from 0xF8 up, gives 0.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) {  // not the start of a character
      ++i;
      continue;
    }
    // A sequence cut short by the end of the text ends the scan.
    if (i + length > utf8.size()) break;
    // Keeps the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for
    // 4. Example: D0 96 gives 0x10, then (0x10 << 6) | 0x16 = 0x416, which is kept.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    // Latin-1 codes up to 0xFF, codes above 0xFFFF and surrogate codes are all skipped. Example:
    // C3 A9 decodes to 0xE9 and is left out.
    if (c > 0xFF && c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF) && !seen[c]) {
      seen[c] = true;
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Codes 32 to 255 of the system code page as every quiz needs them, and the quiz's own letters beyond Latin-1.
void EmbedGeneratedFonts(FObjCollection& movie, const BuildContext& context, const std::string& name,
                         const std::u16string& quiz_chars) {
  std::string chars;
  // Bytes 32 to 255 in order; those above 127 are bytes of the system code page.
  for (int c = 32; c <= 255; ++c) chars += static_cast<char>(c);
  // A glyph source set in the build context is used in place of the system one.
  Zix_FontsList fonts(context.Fonts ? context.Fonts : SystemGlyphSourceFactory());
  // All four style combinations receive the same two character sets.
  EmbedFontStyle(movie, fonts, name, chars, quiz_chars, false, false);
  EmbedFontStyle(movie, fonts, name, chars, quiz_chars, true, false);
  EmbedFontStyle(movie, fonts, name, chars, quiz_chars, false, true);
  EmbedFontStyle(movie, fonts, name, chars, quiz_chars, true, true);
}

void AddPlayerFonts(FObjCollection& movie, const TQuiz& quiz, const BuildContext& context, Zix_Parser& reader,
                    std::string_view player_xml) {
  // The prepared font movie is looked up by the UTF-8 font name. The generated fonts use that name
  // converted with Utf8ToAnsi.
  const std::string prepared = DataFile(AppFolders().FontsFolder, quiz.Design.FontName + ".swf");
  if (RegularFileExists(prepared)) {
    MergeFontMovie(movie, reader, prepared);
  } else {
    EmbedGeneratedFonts(movie, context, Utf8ToAnsi(quiz.Design.FontName), CharactersBeyondLatin1(player_xml));
  }
}

// Example: style "round" with prefix "rb" loads round_checked.png and round_unchecked.png and
// exports "round_rbchecked" and "round_rbunchecked". Each is wrapped in a clip and kept at full
// size. A missing file throws from LoadPictureArgb.
void AddGlyphPictures(FObjCollection& movie, const TQuiz& quiz, const std::string& folder, const std::string& style,
                      const char* prefix) {
  AddImageBitmap(movie, quiz, DataFile(folder, style + "_checked.png"), style + "_" + prefix + "checked", true, false);
  AddImageBitmap(movie, quiz, DataFile(folder, style + "_unchecked.png"), style + "_" + prefix + "unchecked", true,
                 false);
}

void AddAllRadioButtonImages(FObjCollection& movie, const TQuiz& quiz) {
  // Every style listed in the folder is added, not only the quiz's chosen style.
  for (const auto& style : ListCheckedImageStyles(AppFolders().RadioButtonsFolder, ListMode::kFiles, ".png", false)) {
    AddGlyphPictures(movie, quiz, AppFolders().RadioButtonsFolder, style, "rb");
  }
}

void AddAllCheckBoxImages(FObjCollection& movie, const TQuiz& quiz) {
  for (const auto& style : ListCheckedImageStyles(AppFolders().CheckBoxesFolder, ListMode::kFiles, ".png", false)) {
    AddGlyphPictures(movie, quiz, AppFolders().CheckBoxesFolder, style, "cb");
  }
}

void AddBackground(FObjCollection& movie, const TQuiz& quiz, bool enabled, const std::filesystem::path& file,
                   const char* name) {
  // A missing file is skipped silently. A present one becomes a bare bitmap cut to the quiz's
  // stage size.
  if (enabled && RegularFileExists(file)) AddImageBitmap(movie, quiz, file.string(), name, false, true);
}

std::uint16_t AddShape(FObjCollection& movie, std::unique_ptr<FDTDefineShape> shape, int x, int y, int w, int h,
                       std::uint16_t bitmap_id, bool repeating) {
  // The bitmap fill is translated to the pixel position (x, y), given in twips.
  shape->AddFillStyle(std::make_unique<FFillStyleBitmap>(
      repeating, bitmap_id, FMatrix(true, 1310720, 1310720, false, 0, 0, x * kTwipsPerPixel, y * kTwipsPerPixel)));
  shape->FinishStyles();
  // The four edges are relative moves: right w, down h, left w and up h. They close where they
  // began.
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(w * kTwipsPerPixel, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, h * kTwipsPerPixel));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-w * kTwipsPerPixel, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, -h * kTwipsPerPixel));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  // The id is read before the shape is moved into the movie.
  const std::uint16_t id = shape->CharacterId();
  movie.AddObject(std::move(shape));
  return id;
}

// Example: x 0, y 0, w 10, h 20 gives the rectangle from (0, 0) to (10, 20) pixels, each scaled by
// kTwipsPerPixel.
FRect ShapeBounds(int x, int y, int w, int h) {
  return FRect(x * kTwipsPerPixel, y * kTwipsPerPixel, (x + w) * kTwipsPerPixel, (y + h) * kTwipsPerPixel);
}

// A one-frame clip showing the shape at depth 1.
std::uint16_t AddClip(FObjCollection& movie, std::unique_ptr<FDTSprite> clip, std::uint16_t shape_id,
                      const std::string& export_name) {
  // The shape is placed at depth 1 with no matrix and no colour transform.
  clip->AddTag(std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, shape_id, std::nullopt, nullptr, 0,
                                                 std::string(), 0));
  clip->AddTag(std::make_unique<FCTShowFrame>());
  const std::uint16_t id = clip->CharacterId();
  movie.AddObject(std::move(clip));
  // The export name is the handle by which the clip's id is reached.
  movie.Add(std::make_unique<FCTExportAssets>(id, export_name));
  return id;
}

}  // namespace

void AddInfoOverlay(FObjCollection& movie, Zix_Parser& reader) {
  // Nothing is added when the file cannot be read or holds no tags.
  if (!reader.LoadFromFile(DataFile(AppFolders().TemplatesFolder, kInfoOverlayFile)) || reader.Tags.empty()) return;
  RemapUsed(reader);
  for (auto& tag : reader.Tags) {
    auto* place = dynamic_cast<Zix_TagPlaceObject2*>(tag.get());
    if (!place || !place->Used) continue;
    std::uint16_t character = 0;
    std::string name;
    // Only the first used PlaceObject2 whose instance name, lowercased, is "zvinfo" is moved to
    // kInfoOverlayDepth; its character is kept.
    place->ReadInstanceName(character, name);
    if (AsciiLower(name) == "zvinfo") {
      place->SetPlacement(character, kInfoOverlayDepth);
      break;
    }
  }
  MoveUsedTags(reader, movie);
}

// An empty XML gives no chunks. Only a chunk with text after it is shortened.
std::vector<std::string_view> SplitQuizXmlChunks(std::string_view xml) {
  std::vector<std::string_view> chunks;
  std::size_t pos = 0;
  while (pos < xml.size()) {
    std::size_t length = std::min(kXmlChunkSize, xml.size() - pos);
    if (pos + length < xml.size()) {
      std::size_t cut = length;
      while (cut > 0 && (static_cast<unsigned char>(xml[pos + cut]) & 0xC0) == 0x80) --cut;
      if (cut > 0) length = cut;  // a run of continuation bytes this long is not UTF-8; cut where asked
    }
    chunks.push_back(xml.substr(pos, length));
    pos += length;
  }
  return chunks;
}

namespace {
// The one action that fills "varXML" with the quiz XML, and the frame that runs it.
void FillQuizDataMovie(FObjCollection& movie, std::string_view xml) {
  movie.Version = 6;
  auto action = std::make_unique<FCTDoAction>();
  PushString(*action, "varXML");
  PushString(*action, "");
  Act<FActionSetVariable>(*action);
  for (std::string_view chunk : SplitQuizXmlChunks(xml)) {
    // Stack trace: [name, name]; GetVariable gives [name, value]; the chunk push gives [name,
    // value, chunk]. Add2 joins the two strings into [name, value+chunk], and SetVariable stores
    // that.
    PushString(*action, "varXML");
    PushString(*action, "varXML");
    Act<FActionGetVariable>(*action);
    PushString(*action, std::string(chunk));
    Act<FActionAdd2>(*action);
    Act<FActionSetVariable>(*action);
  }
  movie.Add(std::move(action));
  movie.Add(std::make_unique<FCTShowFrame>());
}
}  // namespace

std::string BuildQuizDataMovie(std::string_view xml) {
  FObjCollection movie;
  FillQuizDataMovie(movie, xml);
  // Uses the same size, rate and compression flag as the data file that BuildPlayerMovie saves.
  return movie.BuildFile(kTwipsPerPixel, kTwipsPerPixel, kFrameRate, true);
}

// Rows are read with the picture's own width as stride. Width and height must not exceed the
// picture's, and may be smaller to take its top-left part.
std::vector<std::uint8_t> PremultipliedPixels(const Bitmap32& picture, int width, int height) {
  std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * 4);
  std::size_t o = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t alpha = p >> 24;
      // The factor is alpha / 256, not / 255. With alpha 255, red 255 becomes 254. With alpha 128,
      // red 3 gives 1.5, which rounds to 2, and red 1 gives 0.5, which rounds to 0.
      const double f = alpha / 256.0;
      out[o++] = static_cast<std::uint8_t>(alpha);
      out[o++] = static_cast<std::uint8_t>(RoundHalfEven(((p >> 16) & 0xFF) * f));
      out[o++] = static_cast<std::uint8_t>(RoundHalfEven(((p >> 8) & 0xFF) * f));
      out[o++] = static_cast<std::uint8_t>(RoundHalfEven((p & 0xFF) * f));
    }
  }
  return out;
}

std::uint16_t AddBitmapShape(FObjCollection& movie, int x, int y, int w, int h, std::uint16_t bitmap_id,
                             bool repeating) {
  return AddShape(movie, std::make_unique<FDTDefineShape>(ShapeBounds(x, y, w, h)), x, y, w, h, bitmap_id, repeating);
}

std::uint16_t AddBitmapShape3(FObjCollection& movie, int x, int y, int w, int h, std::uint16_t bitmap_id,
                              bool repeating) {
  return AddShape(movie, std::make_unique<FDTDefineShape3>(ShapeBounds(x, y, w, h)), x, y, w, h, bitmap_id, repeating);
}

std::uint16_t AddImageBitmap(FObjCollection& movie, const TQuiz& quiz, const std::string& file,
                             const std::string& export_name, bool wrap_in_clip, bool clip_to_stage) {
  auto clip = std::make_unique<FDTSprite>();
  const Bitmap32 picture = LoadPictureArgb(file);
  int w = picture.width, h = picture.height;
  // Example: a 1200 x 900 picture on an 800 x 600 stage keeps its top-left 800 x 600 pixels.
  if (clip_to_stage) {
    w = std::min(w, static_cast<int>(quiz.Settings.Width));
    h = std::min(h, static_cast<int>(quiz.Settings.Height));
  }
  const std::vector<std::uint8_t> pixels = PremultipliedPixels(picture, w, h);
  auto bitmap = std::make_unique<FDTDefineBitsLossless2>(5, w, h, 0, std::span<const std::uint8_t>(), pixels);
  const std::uint16_t bitmap_id = bitmap->CharacterId();
  movie.AddObject(std::move(bitmap));
  // When bare, the bitmap's id is exported and returned. Otherwise the id returned is the clip's.
  if (!wrap_in_clip) {
    movie.Add(std::make_unique<FCTExportAssets>(bitmap_id, export_name));
    return bitmap_id;
  }
  const std::uint16_t shape_id = AddBitmapShape3(movie, 0, 0, w, h, bitmap_id, false);
  return AddClip(movie, std::move(clip), shape_id, export_name);
}

std::uint16_t AddJpegClip(FObjCollection& movie, const std::string& file, const std::string& export_name) {
  auto clip = std::make_unique<FDTSprite>();
  // Throws when the file cannot be read or decoded.
  MovieJpeg picture = LoadJpegForMovie(file, kClickMapJpegQuality);
  auto jpeg = std::make_unique<FDTDefineBitsJPEG2>(std::move(picture.bytes));
  const std::uint16_t jpeg_id = jpeg->CharacterId();
  movie.AddObject(std::move(jpeg));
  // Only the bytes were moved into the tag, so the width and height are still valid here.
  const std::uint16_t shape_id = AddBitmapShape(movie, 0, 0, picture.width, picture.height, jpeg_id, false);
  return AddClip(movie, std::move(clip), shape_id, export_name);
}

void BuildPlayerMovie(TQuiz& quiz, const BuildContext& context, bool current_question_only) {
  const bool preview = context.PreviewBuild;
  EnsureBuildFolder(quiz);

  const std::string xml = PlayerXml(quiz, preview, current_question_only);
  {
    // The data movie is saved from its own scope and freed before the main movie is built.
    FObjCollection data;
    FillQuizDataMovie(data, xml);
    data.SaveToFile(DataMovieFile(quiz), kTwipsPerPixel, kTwipsPerPixel, kFrameRate, true);
  }
  // The published page's device fonts, before the main movie starts drawing character ids.
  if (!preview) WriteDeviceFontMovie(quiz, CharactersBeyondLatin1(xml));

  FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<FCTFileAttributes>(0));

  // Only a published standalone build in full screen gets this action.
  if (!preview && quiz.Settings.ExportFormat == TExportFormat::Standalone && quiz.Settings.FullScreen) {
    auto action = std::make_unique<FCTDoAction>();
    // Issues the full-screen FSCommand. Then, with [Stage, "scaleMode", "noScale"] on the stack,
    // SetMember sets Stage.scaleMode to "noScale".
    action->AddAction(std::make_unique<FActionGetURL>("FScommand:fullscreen", "true"));
    PushString(*action, "Stage");
    Act<FActionGetVariable>(*action);
    PushString(*action, "scaleMode");
    PushString(*action, "noScale");
    Act<FActionSetMember>(*action);
    movie.Add(std::move(action));
  }

  AddPreloader(movie, quiz);

  // The merged movies' tags move into the main movie; the readers keep what was not used.
  Zix_Parser font_reader;
  // The player's data holds every text the player shows: its letters go into the embedded fonts.
  if (quiz.Design.EmbedFont) AddPlayerFonts(movie, quiz, context, font_reader, xml);

  auto sco = std::make_unique<FCTDoAction>();
  SetIntegerVariable(*sco, "scoversion", static_cast<std::int32_t>(quiz.Settings.ScoVersion));
  movie.Add(std::move(sco));

  Zix_Parser overlay_reader;
  // The preview always gets the overlay; a published build gets it only when DisplayInfo is set.
  if (preview || quiz.Design.DisplayInfo) AddInfoOverlay(movie, overlay_reader);

  // The preview adds every radio and check box style. A published build adds only the quiz's two
  // chosen styles.
  if (preview) {
    AddAllRadioButtonImages(movie, quiz);
    AddAllCheckBoxImages(movie, quiz);
  } else {
    AddGlyphPictures(movie, quiz, AppFolders().RadioButtonsFolder, quiz.Design.RadioButtonStyle, "rb");
    AddGlyphPictures(movie, quiz, AppFolders().CheckBoxesFolder, quiz.Design.CheckBoxStyle, "cb");
  }

  const TQDesign& d = quiz.Design;
  // A pattern is added only for the Wallpaper fill type. The texture flag is separate, so one area
  // can get both a pattern and a texture.
  const bool player_pattern = d.Player.FillType == TDesignFillType::Wallpaper;
  const bool slide_pattern = d.Slide.FillType == TDesignFillType::Wallpaper;
  AddBackground(movie, quiz, player_pattern, quiz.GetBackgroundPatternFileName(), "player_pattern");
  AddBackground(movie, quiz, d.Player.EnableTexture, quiz.GetBackgroundTextureFileName(), "player_texture");
  AddBackground(movie, quiz, slide_pattern, quiz.GetPanelPatternFileName(), "slide_pattern");
  AddBackground(movie, quiz, d.Slide.EnableTexture, quiz.GetPanelTextureFileName(), "slide_texture");

  // Only click-map questions with media are added, exported as "img" plus the question's id: id 17
  // gives "img17". A null current question adds nothing.
  auto add_click_map = [&](const TQuestion* q) {
    if (q && q->Type == kClickMap && q->HasMedia()) {
      AddJpegClip(movie, q->GetMediaFileName().string(), "img" + std::to_string(q->Id));
    }
  };
  if (current_question_only) {
    add_click_map(quiz.GetCurrentQuestion());
  } else {
    for (const auto& category : quiz.Categories) {
      for (const auto& question : category->Questions) add_click_map(question.get());
    }
  }

  auto player = std::make_unique<Zix_Parser>();
  if (player->LoadFromFile(DataFile(AppFolders().TemplatesFolder, quiz.Settings.PlayerStyle + ".swf")))
    SwitchOffFonts(*player);
  // The template's frames are the movie's own; the header counts them too.
  movie.FrameCount += static_cast<std::uint32_t>(UsedShowFrames(*player));
  movie.AddObject(std::move(player));

  // Compressed unless this is the preview or a standalone build for Macintosh. The stage size is
  // the quiz size in twips.
  const bool compressed = !(preview || (quiz.Settings.ExportFormat == TExportFormat::Standalone &&
                                        quiz.Settings.StandalonePlatform == TStandalonePlatform::Macintosh));
  movie.SaveToFile(MainMovieFile(quiz), quiz.Settings.Width * kTwipsPerPixel, quiz.Settings.Height * kTwipsPerPixel,
                   kFrameRate, compressed);
}

void WritePlayerConfig(const TQuiz& quiz, const std::filesystem::path& file) {
  pugi::xml_document doc;
  pugi::xml_node config = doc.append_child("config");
  config.append_child("caption").text().set(quiz.Settings.StandaloneTitle.c_str());
  config.append_child("width").text().set(static_cast<unsigned>(quiz.Settings.Width));
  config.append_child("height").text().set(static_cast<unsigned>(quiz.Settings.Height));
  // The page colour is stored with its red and blue bytes swapped.
  config.append_child("color").text().set(static_cast<unsigned>(RgbToBgr(quiz.Design.PageColor)));
  config.append_child("fullscreen").text().set(quiz.Settings.FullScreen ? "yes" : "no");
  config.append_child("LocalWithNetworking").text().set("yes");
  std::ostringstream out;
  // Indented with tabs and saved as UTF-8. The file is then replaced in one atomic write.
  doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
  WriteFileAtomic(file, out.str());
}

}  // namespace zv
