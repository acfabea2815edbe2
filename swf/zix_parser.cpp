/*
 * Turns a movie file's bytes into header fields and a list of tag objects, and writes those tags
 * back out. LoadFromFile checks that the file exists and hands its bytes to LoadFromMemory.
 * LoadFromMemory recognises a zlib-compressed "CWS" or plain "FWS" header (anything else is read
 * as four 16-bit values), inflates the body when needed, reads the frame rectangle and counts,
 * then calls ParseTags. A sprite tag also calls ParseTags on its own body, so frame and
 * dropped-tag counts roll up from nested sprites.
 */
#include "swf/zix_parser.h"

#include <zlib.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "swf/swf_messages.h"

namespace zv {

namespace {

// A short header and any inflate failure both end here. Both throws happen before LoadFromMemory's
// try block, so they reach the caller instead of being reported as damage.
[[noreturn]] void Damaged(const std::string& name) {
  throw Error(Msg::SwfCannotInflate, TextF(Msg::SwfCannotInflate, {name}));
}

// The body of a "CWS" file, at most the length its header declares (as players read it).
std::string InflateBody(const std::string& file, std::uint32_t declared_length, const std::string& name) {
  // The declared length counts the 8 header bytes, so a smaller value cannot describe a body. A
  // declared 1000 allows at most 992 inflated bytes.
  if (declared_length < 8) Damaged(name);
  const std::size_t limit = declared_length - 8;
  std::string out;
  // The first allocation is capped at 4 MiB (1 << 22), so a huge declared length does not allocate
  // up front; the loop grows the buffer as output arrives.
  out.resize(std::min<std::size_t>(limit, std::size_t{1} << 22));
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Damaged(name);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + 8));
  z.avail_in = static_cast<uInt>(file.size() - 8);
  std::size_t produced = 0;
  int rc = Z_OK;
  while (produced < limit) {
    // When the buffer is full it doubles plus one, never past limit: 4194304 grows to 8388609, or
    // to limit if that is smaller.
    if (produced == out.size()) out.resize(std::min(limit, out.size() * 2 + 1));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    // zlib's avail_out is an unsigned int, so a single call is never offered more than UINT32_MAX
    // bytes.
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT32_MAX));
    const uInt before = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    produced += before - z.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with input still left only means no progress this round, so the loop goes on.
    // Any other error, or Z_BUF_ERROR once the input is used up, stops it.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in > 0)) break;
  }
  inflateEnd(&z);
  // Reaching the declared length counts as success even without the stream end, so a longer stream
  // is cut there. Stopping short without Z_STREAM_END is damage. A declared length of 8 skips the
  // loop and yields an empty body.
  if (produced < limit && rc != Z_STREAM_END) Damaged(name);
  out.resize(produced);
  return out;
}

}  // namespace

bool Zix_Parser::LoadFromFile(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) {
    ReportSwfMessage(Text(Msg::SwfMessageCaption), std::string(Text(Msg::SwfFileNotFound)) + "\r" + file_name);
    return false;
  }
  LoadFromMemory(ReadFileBytes(file_name), file_name);
  return true;
}

void Zix_Parser::LoadFromMemory(const std::string& file, const std::string& name) {
  // Everything is reset first, so a second load on the same parser keeps nothing from the first.
  FrameRate = FrameCount = 0;
  for (auto& v : AltHeader) v = 0;
  Tags.clear();
  ShowFrameCount = UnknownTags = 0;
  if (file.size() < 8) Damaged(name);
  for (int i = 0; i < 8; ++i) Header[i] = static_cast<std::uint8_t>(file[static_cast<std::size_t>(i)]);
  const bool compressed = Header[0] == 'C' && Header[1] == 'W' && Header[2] == 'S';
  const bool plain = Header[0] == 'F' && Header[1] == 'W' && Header[2] == 'S';
  std::string inflated;
  if (compressed) {
    // The length is little-endian. The top byte is widened to 32 bits before the shift by 24, so
    // the high bit does not shift into the sign of an int.
    const std::uint32_t length = Header[4] | (Header[5] << 8) | (Header[6] << 16) | (std::uint32_t{Header[7]} << 24);
    inflated = InflateBody(file, length, name);
  }
  // The inflated body carries no header and is read from offset 0; a plain file is read in place,
  // past its 8 header bytes.
  const std::string& data = compressed ? inflated : file;
  Zix_Reader reader(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  try {
    if (compressed || plain) {
      if (plain) reader.SetPosition(8);
      Rect = reader.ReadRect();
      // The frame rate is 8.8 fixed point; dropping the low byte keeps the integer part, so 0x1800
      // gives 24.
      FrameRate = reader.ReadUI16() >> 8;
      FrameCount = reader.ReadUI16();
    } else {
      // Without a known signature, four 16-bit values follow the three signature bytes, and the
      // second is taken as the frame count.
      reader.SetPosition(3);
      for (auto& v : AltHeader) v = reader.ReadUI16();
      FrameCount = AltHeader[1];
    }
    ParseTags(reader);
  } catch (const Error&) {
    // Tags read before the damage stay in Tags, and the message gives their count.
    ReportSwfMessage(Text(Msg::SwfMessageCaption), TextF(Msg::SwfDamaged, {name, std::to_string(Tags.size())}));
  }
}

void Zix_Parser::ParseTags(Zix_Reader& reader) {
  Tags.clear();
  ShowFrameCount = UnknownTags = 0;
  while (reader.Position() < reader.Size()) {
    const std::uint16_t header = reader.ReadUI16();
    // The low 6 bits hold the length, and 63 means a 32-bit length follows. For example, header
    // 0x0040 is code 1 with length 0.
    std::size_t length = header & 63u;
    if (length == 63) length = reader.ReadUI32();
    const int code = header >> 6;
    // The length is checked before any tag is made, so SetData never copies past the end of the
    // data.
    if (length > reader.Size() - reader.Position()) throw Error(Msg::SwfTruncated);
    std::unique_ptr<Zix_Tag> tag = CreateZixTag(code);
    if (tag) {
      auto* sprite = dynamic_cast<Zix_TagDefineSprite*>(tag.get());
      // Depth must be set before SetData, because SetData parses the nested tags and refuses them
      // past the maximum depth.
      if (sprite != nullptr) sprite->Depth = Depth + 1;
      tag->SetData(code, reader.CurrentPointer(), length);
      if (tag->IsShowFrame()) ++ShowFrameCount;
      // This is read after SetData, which is what builds the nested parser.
      if (sprite != nullptr && sprite->NestedParser) UnknownTags += sprite->NestedParser->UnknownTags;
      Tags.push_back(std::move(tag));
    } else {
      // Codes for which CreateZixTag returns nullptr are only counted; their bytes are skipped
      // below.
      ++UnknownTags;
    }
    reader.Skip(length);
  }
}

void Zix_Parser::WriteToStream(FSWFStream& stream) {
  for (const auto& tag : Tags) tag->WriteToStream(stream);
}

}  // namespace zv
