#pragma once
// Shared pieces of the audio tests: a temporary folder, hand-built WAV files and test signals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/sample_engine.h"

namespace zvtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

// A RIFF WAVE file built field by field, so broken files can be made on purpose.
struct WavSpec {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  std::uint32_t fmtSize = 16;  // the size field of "fmt "
  std::string fmtOverride;     // when set, the bytes of "fmt " as they stand (size still fmtSize)
  bool withFmt = true;
  bool withData = true;
  std::string data;                     // raw sample bytes
  std::string before;                   // whole chunks between "fmt " and "data"
  std::string after;                    // whole chunks after "data"
  bool truncateAfterFmtHeader = false;  // the file ends right after the "fmt " chunk header
};
WavSpec Wav(const std::function<void(WavSpec&)>& set);
std::string WavBytes(const WavSpec& spec);
std::string Le16(const std::vector<std::int16_t>& samples);

// One shared table: a file and what every WAV reader must answer for it (0 or -1 .. -8).
struct WavFixture {
  const char* name;
  std::string bytes;  // empty with missing: the file is not there
  bool missing;
  int status;
};
std::vector<WavFixture> WavFixtures();

// Runs a program with an argument vector (no shell); its exit code, stdout in out. -1 when it cannot start.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);
bool HaveProgram(const std::string& name);

// A sparse WAV file whose "data" chunk claims data_bytes (of zeros, taking no disk space).
void WriteSparseWav(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t data_bytes);

// A clip holding exactly these samples, and the samples of a clip up to its count.
zv::AudioClip ClipOf(std::vector<std::int16_t> samples);
std::vector<std::int16_t> Samples(const zv::AudioClip& clip);

// Speech-like test signal: a few harmonics under a syllable envelope, deterministic.
std::vector<std::int16_t> SpeechLike(std::size_t n, int rate);

}  // namespace zvtest
