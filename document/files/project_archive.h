#pragma once
// The checks every reader of a project archive applies to an entry before it takes anything from
// it: a relative name without ".." parts, and no symbolic link; and the reading of an entry's bytes.

#include <zip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// True when entry `index` of `zip` may be read into the working folder.
bool IsSafeProjectEntry(zip_t* zip, zip_uint64_t index);

// One entry's bytes. Stored and deflated entries without encryption (all this program writes) are read
// raw and inflated here, their checksum taken with libdeflate's, which uses the processor's carry-less
// multiply: the one libzip takes as it reads was nearly half the instructions of unpacking a results
// database of hundreds of megabytes. Should such an entry not check out (damaged data, a wrong checksum
// or length), it is read again through libzip from where it stopped, the same bytes up to there, so
// what is unpacked and the error said are libzip's, as for every other entry.
class EntryStream {
 public:
  EntryStream(zip_t* zip, zip_uint64_t index);
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Empty when the entry opened, else libzip's words.
  const std::string& OpenError() const { return open_error_; }
  // Up to `size` bytes into `to`: how many, 0 at the end, or -1 with `error` set.
  zip_int64_t Read(char* to, std::size_t size, std::string& error);

 private:
  zip_int64_t ReadChecked(std::uint8_t* to, std::size_t size);
  bool ReadOnThroughLibzip(std::string& error);
  void Finish();

  zip_t* zip_;
  zip_uint64_t index_;
  zip_file_t* raw_ = nullptr;   // the stored bytes, while they check out
  zip_file_t* file_ = nullptr;  // through libzip otherwise
  std::string open_error_;
  z_stream inflater_{};
  bool inflating_ = false, input_ended_ = false, ended_ = false;
  static constexpr std::size_t kInputSize = std::size_t{1} << 16;
  std::unique_ptr<std::uint8_t[]> input_;  // the deflated bytes being inflated (not cleared first)
  std::uint64_t size_ = 0, delivered_ = 0;
  std::uint32_t crc_ = 0, checked_crc_ = 0;
};

}  // namespace zv
