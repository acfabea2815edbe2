#include "swf/swf_movie.h"

#include <zlib.h>

#include <memory>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

namespace {
std::uint32_t g_last_character_id = 10000;
}  // namespace

FDT::FDT() : character_id_(FObjCollection::NextCharacterId()) {}

FObjCollection::FObjCollection() { g_last_character_id = 10000; }

std::uint16_t FObjCollection::NextCharacterId() {
  // Wrapping past 65535 would hand out ids that already name other characters.
  if (g_last_character_id >= 65535) throw Error(Msg::SwfTooManyIds);
  return static_cast<std::uint16_t>(++g_last_character_id);
}

void FObjCollection::AddObject(std::unique_ptr<FObj> object) {
  if (object->IsShowFrame()) ++FrameCount;
  objects_.push_back(std::move(object));
}

std::string FObjCollection::BuildFile(std::int32_t width_twips, std::int32_t height_twips, int frame_rate,
                                      bool compressed) {
  // Body: the header fields after the first 8 bytes, the tags, the End tag.
  FSWFStream body;
  FSWFStream head;
  head.WriteBits(18, 5);  // the header RECT always uses 18-bit fields
  for (const std::int64_t v : {std::int64_t{20} * OriginX, std::int64_t{width_twips} + 20 * std::int64_t{OriginX},
                               std::int64_t{20} * OriginY, std::int64_t{height_twips} + 20 * std::int64_t{OriginY}}) {
    // Signed 18-bit fields: beyond 131071 twips (6553 pixels) the stage would read back negative.
    if (v < -131072 || v > 131071) SwfValueError("stage size");
    head.WriteBits(v, 18);
  }
  head.FlushBits();
  head.WriteUI8(0);
  head.WriteUI8(frame_rate);
  head.WriteUI16(FrameCount);
  body.AppendStream(head);
  for (const auto& object : objects_) object->WriteToStream(body);
  body.WriteTagHeader(0, 0, nullptr);

  const std::uint64_t body_size = body.GetSize();
  if (body_size + 8 > UINT32_MAX) SwfValueError("movie length");
  std::string file(8, '\0');
  file[0] = compressed ? 'C' : 'F';
  file[1] = 'W';
  file[2] = 'S';
  file[3] = static_cast<char>(Version);
  const auto length = static_cast<std::uint32_t>(body_size + 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);

  if (!compressed) {
    file.reserve(8 + body_size);
    body.WritePieces([&file](const std::uint8_t* data, std::size_t length) {
      file.append(reinterpret_cast<const char*>(data), length);
    });
    return file;
  }
  // The pieces are deflated where they lie, so the body is never gathered into one block first.
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) SwfValueError("compression");
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(body_size));
  auto packed = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  z.next_out = packed.get();
  z.avail_out = static_cast<uInt>(bound);
  bool ok = true;
  body.WritePieces([&](const std::uint8_t* data, std::size_t length) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    while (ok && z.avail_in > 0) ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
  });
  ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
  const std::size_t packed_size = bound - z.avail_out;
  deflateEnd(&z);
  if (!ok) SwfValueError("compression");
  file.append(reinterpret_cast<const char*>(packed.get()), packed_size);
  return file;
}

void FObjCollection::SaveToFile(const std::filesystem::path& file_name, std::int32_t width_twips,
                                std::int32_t height_twips, int frame_rate, bool compressed) {
  WriteFileAtomic(file_name, BuildFile(width_twips, height_twips, frame_rate, compressed));
}

}  // namespace zv
