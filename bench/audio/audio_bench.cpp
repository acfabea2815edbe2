// Our codec wrappers and resampler against the bare libraries doing the same work on 10 minutes of
// speech-like audio. Prints each pair's time ratio at the end; the goal is at most 1.1.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "audio/lame_coder.h"
#include "audio/resampler.h"
#include "audio/sample_engine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 22050;
constexpr std::size_t kSamples = std::size_t(kRate) * 600;

const std::vector<std::int16_t>& Speech() {
  static const std::vector<std::int16_t> s = [] {
    std::vector<std::int16_t> v(kSamples);
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 300.0);
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double t = double(i) / kRate;
      const double pitch = 120.0 + 30.0 * std::sin(2 * pi * 0.7 * t);
      const double env = std::pow(std::max(0.0, std::sin(2 * pi * 2.5 * t)), 2.0);
      double x = 0;
      for (int h = 1; h <= 6; ++h) x += std::sin(2 * pi * pitch * h * t) / h;
      v[i] = static_cast<std::int16_t>(std::clamp(env * 9000.0 * x + noise(gen), -32000.0, 32000.0));
    }
    return v;
  }();
  return s;
}

fs::path WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zv-bench-audio-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

const fs::path& Mp3File() {
  static const fs::path p = [] {
    zv::AudioClip clip;
    clip.samples = Speech();
    clip.count = static_cast<std::int32_t>(kSamples);
    zv::memSaveMp3(clip, WorkDir() / "speech.mp3", kRate, 64);
    return WorkDir() / "speech.mp3";
  }();
  return p;
}

void EncodeOurs(benchmark::State& state) {
  for (auto _ : state) {
    zv::TLameCoder coder;
    coder.SetSampleRate(kRate);
    coder.SetBitrate(64);
    std::string mp3;
    zv::EncodeMono(coder, Speech(), mp3);
    benchmark::DoNotOptimize(mp3.data());
  }
}

void EncodeLame(benchmark::State& state) {
  const auto& s = Speech();
  for (auto _ : state) {
    lame_t g = lame_init();
    lame_set_num_channels(g, 1);
    lame_set_in_samplerate(g, kRate);
    lame_set_out_samplerate(g, kRate);
    lame_set_mode(g, MONO);
    lame_set_brate(g, 64);
    lame_set_error_protection(g, 1);
    lame_set_original(g, 0);
    lame_set_bWriteVbrTag(g, 1);
    lame_init_params(g);
    const int chunk = lame_get_framesize(g);
    std::vector<unsigned char> buf(static_cast<std::size_t>(1.25 * chunk) + 7200);
    std::string mp3;
    for (std::size_t at = 0; at < s.size(); at += chunk) {
      const int n = static_cast<int>(std::min<std::size_t>(chunk, s.size() - at));
      const int b = lame_encode_buffer(g, s.data() + at, s.data() + at, n, buf.data(), static_cast<int>(buf.size()));
      mp3.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(b));
    }
    const int b = lame_encode_flush(g, buf.data(), static_cast<int>(buf.size()));
    mp3.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(b));
    unsigned char tag[8192];
    const std::size_t t = lame_get_lametag_frame(g, tag, sizeof tag);
    mp3.replace(0, t, reinterpret_cast<char*>(tag), t);
    lame_close(g);
    benchmark::DoNotOptimize(mp3.data());
  }
}

void DecodeOurs(benchmark::State& state) {
  const fs::path& mp3 = Mp3File();
  for (auto _ : state) {
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    zv::memImportMp3(mp3, clip, rate, kRate, true, false, 0);
    benchmark::DoNotOptimize(clip.samples.data());
  }
}

void DecodeMpg123(benchmark::State& state) {
  const fs::path& mp3 = Mp3File();
  mpg123_init();
  for (auto _ : state) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
    mpg123_open(h, mp3.c_str());
    std::vector<std::int16_t> out;
    out.reserve(kSamples + 4096);
    off_t num;
    unsigned char* audio;
    std::size_t bytes;
    for (int r; (r = mpg123_decode_frame(h, &num, &audio, &bytes)) == MPG123_OK || r == MPG123_NEW_FORMAT;) {
      const auto* p = reinterpret_cast<const std::int16_t*>(audio);
      out.insert(out.end(), p, p + bytes / 2);
    }
    mpg123_close(h);
    mpg123_delete(h);
    benchmark::DoNotOptimize(out.data());
  }
}

void ResampleOurs(benchmark::State& state) {
  for (auto _ : state) {
    zv::KResampler r(kRate, 44100);
    r.Reset(0);
    std::vector<std::int16_t> out;
    out.reserve(kSamples * 2 + 16);
    r.Process(Speech(), out);
    benchmark::DoNotOptimize(out.data());
  }
}

// sox's quickest rate conversion, file to file, through its command.
void ResampleSox(benchmark::State& state) {
  const fs::path in = WorkDir() / "speech.raw", out = WorkDir() / "out.raw";
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Speech().data()), static_cast<std::streamsize>(kSamples * 2));
  }
  const std::vector<std::string> args = {"sox",    "-t",  "raw",        "-r",   "22050", "-e",
                                         "signed", "-b",  "16",         "-c",   "1",     in.string(),
                                         "-t",     "raw", out.string(), "rate", "-q",    "44100"};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("sox is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

BENCHMARK(EncodeOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EncodeLame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DecodeOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DecodeMpg123)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ResampleOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ResampleSox)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (auto [ours, bare] :
         {std::pair{"EncodeOurs", "EncodeLame"}, {"DecodeOurs", "DecodeMpg123"}, {"ResampleOurs", "ResampleSox"}}) {
      const auto a = Find(ours), b = Find(bare);
      if (a > 0 && b > 0) std::printf("%-13s / %-13s = %.3f\n", ours, bare, a / b);
    }
  }

 private:
  double Find(const std::string& prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Speech();  // made before any timing
  Mp3File();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  benchmark::Shutdown();
}
