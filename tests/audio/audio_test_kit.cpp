/*
 * Builds inputs for the audio tests. WavBytes assembles a RIFF WAVE image chunk by chunk from a
 * WavSpec, which Wav fills through a callback, and WavFixtures turns such images into a table of
 * broken and good files with the status each reader must return. WriteSparseWav reuses WavBytes
 * with an empty data chunk, then patches that chunk's size and lengthens the file. RunProgram
 * spawns a child with its stdout captured through a pipe, and HaveProgram uses it to ask a shell
 * for a program. TempDir gives each test a folder that is removed on destruction, and SpeechLike
 * makes a seeded, repeatable signal.
 */
#include "audio/audio_test_kit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace zvtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // The pid keeps the folders of parallel test processes apart, and the random number keeps
  // several TempDirs within one process apart.
  path_ = fs::temp_directory_path() / ("zv-audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload of remove_all reports failure in ec instead of throwing, so the
  // destructor cannot throw.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // trunc empties an existing file first, so a shorter fixture never keeps the tail of an older,
  // longer one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
// Appends the low 16 bits of v, least significant byte first, as RIFF fields are little-endian;
// 0x1234 appends 0x34 then 0x12, and higher bits are dropped.
void U16(std::string& s, std::uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
// Low half first, then high half, so 88200 (0x00015888) is written as 88 58 01 00.
void U32(std::string& s, std::uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}
// Builds one RIFF chunk: a four-character id, the body size, the body, and a pad byte when the
// size is odd. The size field keeps the unpadded length, so a 15-byte body gets size 15 and takes
// 24 bytes in all.
std::string Chunk(const char* id, const std::string& body) {
  std::string c = id;
  U32(c, static_cast<std::uint32_t>(body.size()));
  c += body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}
}  // namespace

void WriteSparseWav(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t data_bytes) {
  std::string bytes = WavBytes(Wav([&](WavSpec& w) {
    w.channels = 1;
    w.rate = rate;
    w.bits = bits;
    w.data.clear();
  }));
  // The file ends with the empty "data" chunk's header: its size field is the last four bytes.
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>((data_bytes >> (8 * i)) & 0xFF);
  WriteBytes(path, bytes);
  // Grows the file with zero bytes up to header plus data_bytes, so the data chunk's claimed size
  // matches the file.
  std::filesystem::resize_file(path, bytes.size() + data_bytes);
}

// Each sample is cast to uint16 so a negative value keeps its two's-complement bits; -200 becomes
// 0xFF38 and is written 38 FF.
std::string Le16(const std::vector<std::int16_t>& samples) {
  std::string s;
  for (auto v : samples) U16(s, static_cast<std::uint16_t>(v));
  return s;
}

// Starts from WavSpec's defaults (mono 16-bit PCM at 22050 Hz, with fmt and data chunks) so each
// fixture sets only what it breaks.
WavSpec Wav(const std::function<void(WavSpec&)>& set) {
  WavSpec w;
  set(w);
  return w;
}

// The body is built first and the RIFF header last, because the RIFF size field counts everything
// after itself: "WAVE" and all the chunks.
std::string WavBytes(const WavSpec& w) {
  std::string body = "WAVE";
  if (w.withFmt) {
    std::string fmt = w.fmtOverride;
    if (fmt.empty()) {
      U16(fmt, w.tag);
      U16(fmt, w.channels);
      U32(fmt, w.rate);
      // Byte rate and block align are derived from the spec's own fields, so even a spec that is
      // not allowed still gets consistent fmt numbers; the defaults give 22050*1*16/8 = 44100.
      U32(fmt, w.rate * w.channels * w.bits / 8);
      U16(fmt, w.channels * w.bits / 8);
      U16(fmt, w.bits);
      while (fmt.size() < w.fmtSize) fmt.push_back('\0');
      // After the zero padding, resize also cuts: fmtSize 14 drops the bits-per-sample field, and
      // fmtSize 18 adds two zero bytes.
      fmt.resize(w.fmtSize);
    }
    body += "fmt ";
    U32(body, w.fmtSize);
    // Ends the image right after the "fmt " id and its size field, while the RIFF size still
    // counts the fmt body that is absent, so the file is shorter than it declares.
    if (w.truncateAfterFmtHeader) {
      std::string file = "RIFF";
      U32(file, static_cast<std::uint32_t>(body.size()) + w.fmtSize);
      return file + body;
    }
    body += fmt;
    // An odd fmt body gets a pad byte so the following chunks stay word-aligned; the size field
    // stays fmtSize.
    if (fmt.size() & 1) body.push_back('\0');
  }
  // before and after are inserted as given, so they must already be whole chunks (see Chunk).
  body += w.before;
  if (w.withData) body += Chunk("data", w.data);
  body += w.after;
  std::string file = "RIFF";
  U32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

// Wraps any body in a RIFF header, for layouts WavBytes cannot produce, such as data placed before
// fmt.
std::string Riff(const std::string& body) {
  std::string file = "RIFF";
  U32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::vector<WavFixture> WavFixtures() {
  // Four 16-bit samples, 8 data bytes, shared by most fixtures.
  const std::string samples = Le16({100, -200, 300, -400});
  std::string notRiff = "This is a text file, not a sound.";
  std::string rifx = WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = samples; }));
  // Only the first magic byte changes, so everything after it is still a valid WAVE image.
  rifx[0] = 'X';
  std::string avi = WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = samples; }));
  // Bytes 8..11 hold the RIFF form type; "WAVE" is replaced there.
  avi.replace(8, 4, "AVI ");
  return {
      {"missing", "", true, -1},
      {"text", notRiff, false, -2},
      {"not RIFF", rifx, false, -2},
      {"RIFF of another form", avi, false, -2},
      {"no fmt", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.withFmt = false;
         w.data = samples;
       })),
       false, -3},
      {"fmt of 14 bytes", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.fmtSize = 14;
         w.data = samples;
       })),
       false, -4},
      {"file ends inside fmt", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.truncateAfterFmtHeader = true; })),
       false, -5},
      {"float format tag 3", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.tag = 3;
         w.bits = 32;
         w.data = samples;
       })),
       false, -6},
      {"24 bits", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.bits = 24;
         w.data = samples + std::string(2, '\0');
       })),
       false, -6},
      {"3 channels", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.channels = 3;
         w.data = samples + std::string(2, '\0');
       })),
       false, -6},
      {"rate 0", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.rate = 0;
         w.data = samples;
       })),
       false, -6},
      {"rate 999 is below any sound's", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.rate = 999;
         w.data = samples;
       })),
       false, -6},
      {"rate 96000 does not fit 16 bits", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.rate = 96000;
         w.data = samples;
       })),
       false, -6},
      {"no data", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.withData = false; })), false, -8},
      {"data only before fmt", Riff("WAVE" + Chunk("data", samples) + WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                                                                        w.withData = false;
                                                                      })).substr(12)),
       false, -8},
      {"good 16-bit mono", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = samples; })), false, 0},
      {"good with LIST after data", WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
         w.data = samples;
         // The explicit length keeps the embedded zero bytes; the body is 15 bytes, an odd size,
         // so Chunk adds a pad byte.
         w.after = Chunk("LIST", std::string("INFOISFT\x04\0\0\0abc", 15));
       })),
       false, 0},
  };
}

int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // In the child, descriptor 1 becomes the pipe's write end, the read end is closed, and
  // descriptor 2 is opened on /dev/null, so the child's error output does not reach the test log.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 0, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  // Reads until end of file (0) or an error (-1). The output is drained before waitpid, so a child
  // that writes more than the pipe holds cannot block forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Checked only after both pipe ends are closed, so a failed start leaves no descriptor open;
  // there is then no child to wait for.
  if (r != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = text;
  // A normal exit gives its code, 0..255; death by a signal gives -1, the same value as a failed
  // start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script reads the name as "$0", the first argument after it, so the name is passed as data
// and never parsed as shell code; command -v exits 0 only when the name is found.
bool HaveProgram(const std::string& name) { return RunProgram({"sh", "-c", "command -v \"$0\"", name}) == 0; }

zv::AudioClip ClipOf(std::vector<std::int16_t> samples) {
  zv::AudioClip c;
  // Count equals the vector's size, so Samples(ClipOf(v)) gives back v.
  c.Count = static_cast<std::int32_t>(samples.size());
  c.Samples = std::move(samples);
  return c;
}

std::vector<std::int16_t> Samples(const zv::AudioClip& clip) {
  // Copies only the first Count samples; the vector may hold more than Count.
  return {clip.Samples.begin(), clip.Samples.begin() + clip.Count};
}

std::vector<std::int16_t> SpeechLike(std::size_t n, int rate) {
  std::vector<std::int16_t> s(n);
  // The fixed seed 7 makes the noise, and so the whole signal, the same on every run.
  std::mt19937 gen(7);
  std::normal_distribution<double> noise(0.0, 300.0);
  const double pi = std::acos(-1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    // The pitch glides between 90 and 150 Hz, 0.7 times a second.
    const double pitch = 120.0 + 30.0 * std::sin(2 * pi * 0.7 * t);
    // The negative halves of the 2.5 Hz sine are clipped to zero, so each 0.4 s period has a 0.2 s
    // burst and a 0.2 s silence.
    const double env = std::pow(std::max(0.0, std::sin(2 * pi * 2.5 * t)), 2.0);  // syllables, with pauses
    double v = 0;
    // Six harmonics with amplitudes 1/h; their sum never exceeds 1+1/2+...+1/6, about 2.45.
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * pi * pitch * h * t) / h;
    // The peak is about 9000*2.45, roughly 22000, plus noise with a standard deviation of 300; the
    // clamp keeps rare extremes inside int16.
    s[i] = static_cast<std::int16_t>(std::clamp(env * 9000.0 * v + noise(gen), -32000.0, 32000.0));
  }
  return s;
}

}  // namespace zvtest
