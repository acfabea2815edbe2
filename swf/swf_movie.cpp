#include "swf/swf_movie.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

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

namespace {

// Output buffer of the compressor: packed bytes leave in pieces of this size.
constexpr std::size_t kPackedPiece = std::size_t{1} << 18;

// zlib at level 9 over the body as it is written. The packed stream does not depend on how the
// input is cut into pieces, so it is the one a single call over the whole body would give.
class BodyDeflater {
 public:
  explicit BodyDeflater(const std::function<void(const std::uint8_t*, std::size_t)>& sink)
      : sink_(sink), out_(std::make_unique_for_overwrite<std::uint8_t[]>(kPackedPiece)) {
    if (deflateInit(&z_, 9) != Z_OK) SwfValueError("compression");
  }
  ~BodyDeflater() { deflateEnd(&z_); }
  BodyDeflater(const BodyDeflater&) = delete;
  BodyDeflater& operator=(const BodyDeflater&) = delete;

  void Write(const std::uint8_t* data, std::size_t length) {
    while (length > 0) {  // avail_in is 32-bit
      const std::size_t part = std::min<std::size_t>(length, std::size_t{1} << 30);
      z_.next_in = const_cast<Bytef*>(data);
      z_.avail_in = static_cast<uInt>(part);
      Run(Z_NO_FLUSH);
      data += part;
      length -= part;
    }
  }
  void Finish() { Run(Z_FINISH); }

 private:
  void Run(int flush) {
    int result = Z_OK;
    do {
      z_.next_out = out_.get();
      z_.avail_out = static_cast<uInt>(kPackedPiece);
      result = deflate(&z_, flush);
      if (result == Z_STREAM_ERROR) SwfValueError("compression");
      if (const std::size_t n = kPackedPiece - z_.avail_out; n > 0) sink_(out_.get(), n);
    } while (z_.avail_out == 0);
    if (z_.avail_in != 0 || (flush == Z_FINISH && result != Z_STREAM_END)) SwfValueError("compression");
  }

  const std::function<void(const std::uint8_t*, std::size_t)>& sink_;
  z_stream z_{};
  std::unique_ptr<std::uint8_t[]> out_;
};

// The part file being written, closed when it goes out of scope.
class PartFile {
 public:
  PartFile(const std::filesystem::path& part, const std::filesystem::path& target) : target_(target) {
    fd_ = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(errno);
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void WriteAt(const void* data, std::size_t length, std::optional<off_t> offset = std::nullopt) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
      const ssize_t n = offset ? ::pwrite(fd_, p, length, *offset) : ::write(fd_, p, length);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(errno);
      }
      p += n;
      length -= static_cast<std::size_t>(n);
      if (offset) *offset += n;
    }
  }
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
  }

 private:
  [[noreturn]] void Fail(int err) const {
    throw Error(Msg::CannotWriteFile,
                TextF(Msg::CannotWriteFile, {target_.string()}) + " (" + std::strerror(err) + ")");
  }
  const std::filesystem::path& target_;
  int fd_ = -1;
};

}  // namespace

std::uint32_t FObjCollection::WriteBody(std::int32_t width_twips, std::int32_t height_twips, int frame_rate,
                                        bool compressed, const ByteSink& sink) {
  std::optional<BodyDeflater> deflater;
  if (compressed) deflater.emplace(sink);
  std::uint64_t body_size = 0;
  auto out = [&](const std::uint8_t* data, std::size_t length) {
    body_size += length;
    if (deflater) {
      deflater->Write(data, length);
    } else {
      sink(data, length);
    }
  };
  // One stream takes each tag in turn and passes it on at once, so the body is never held whole;
  // payloads registered as chunks go to the output from where their tags keep them.
  FSWFStream stream;
  stream.WriteBits(18, 5);  // the header RECT always uses 18-bit fields
  for (const std::int64_t v : {std::int64_t{20} * OriginX, std::int64_t{width_twips} + 20 * std::int64_t{OriginX},
                               std::int64_t{20} * OriginY, std::int64_t{height_twips} + 20 * std::int64_t{OriginY}}) {
    // Signed 18-bit fields: beyond 131071 twips (6553 pixels) the stage would read back negative.
    if (v < -131072 || v > 131071) SwfValueError("stage size");
    stream.WriteBits(v, 18);
  }
  stream.FlushBits();
  stream.WriteUI8(0);
  stream.WriteUI8(frame_rate);
  stream.WriteUI16(FrameCount);
  for (const auto& object : objects_) {
    object->WriteToStream(stream);
    stream.WritePieces(out);
    stream.Clear();
  }
  stream.WriteTagHeader(0, 0, nullptr);
  stream.WritePieces(out);
  if (deflater) deflater->Finish();
  if (body_size + 8 > UINT32_MAX) SwfValueError("movie length");
  return static_cast<std::uint32_t>(body_size + 8);
}

std::string FObjCollection::FileHeader(bool compressed, std::uint32_t length) const {
  std::string header = {compressed ? 'C' : 'F', 'W', 'S', static_cast<char>(Version)};
  for (int i = 0; i < 4; ++i) header += static_cast<char>((length >> (8 * i)) & 0xFF);
  return header;
}

std::string FObjCollection::BuildFile(std::int32_t width_twips, std::int32_t height_twips, int frame_rate,
                                      bool compressed) {
  // The body is gathered in a buffer kept from the movies before (ReusedBytes), so a movie of megabytes is
  // neither written into fresh memory nor moved as it grows, and copied once behind the header when its
  // length is known.
  std::vector<std::uint8_t> body = ReusedBytes(std::numeric_limits<std::size_t>::max());  // the largest kept
  const std::uint32_t length =
      WriteBody(width_twips, height_twips, frame_rate, compressed,
                [&body](const std::uint8_t* data, std::size_t n) { body.insert(body.end(), data, data + n); });
  std::string file = FileHeader(compressed, length);
  file.reserve(file.size() + body.size());
  file.append(reinterpret_cast<const char*>(body.data()), body.size());
  KeepBytes(std::move(body));
  return file;
}

void FObjCollection::SaveToFile(const std::filesystem::path& file_name, std::int32_t width_twips,
                                std::int32_t height_twips, int frame_rate, bool compressed) {
  FileReplacement replacement(file_name);
  {
    PartFile part(replacement.PartPath(), file_name);
    // The header's length is known once the body is written: room for it first, the header last.
    const std::string placeholder(8, '\0');
    part.WriteAt(placeholder.data(), placeholder.size());
    const std::uint32_t length = WriteBody(width_twips, height_twips, frame_rate, compressed,
                                           [&part](const std::uint8_t* data, std::size_t n) { part.WriteAt(data, n); });
    const std::string header = FileHeader(compressed, length);
    part.WriteAt(header.data(), header.size(), 0);
    part.Close();
  }
  replacement.Commit();
}

}  // namespace zv
