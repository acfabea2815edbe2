// Our codec wrappers and resampler against the bare libraries doing the same work on 10 minutes of
// speech-like audio: LAME, mpg123, and libsamplerate's linear converter (the same quality as ours)
// in this process. The runs of all pairs are interleaved in random order over several repetitions,
// and each pair's ratio is of the medians of its runs; the goal is at most 1.1.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <samplerate.h>
#include <unistd.h>

#include <algorithm>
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
#include "bench/bench_size.h"

namespace {

namespace fs = std::filesystem;
// The rate of the synthetic speech and of every input here: the MP3 round trip and the 22050 →
// 44100 conversion both start from it.
constexpr int kRate = 22050;
// At 600 seconds this is 22050 × 600 = 13,230,000 samples.
const std::size_t kSamples = std::size_t(kRate) * zv::bench::Sized(600, 2);

const std::vector<std::int16_t>& Speech() {
  // Built once on the first call and shared by every benchmark, so both sides of a pair read
  // identical input.
  static const std::vector<std::int16_t> s = [] {
    std::vector<std::int16_t> v(kSamples);
    // A fixed seed makes the noise, and so the input, the same on every run.
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 300.0);
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double t = double(i) / kRate;
      // The pitch glides between 90 and 150 Hz; the envelope, a squared positive half of a 2.5 Hz
      // sine, gives 2.5 bursts a second with silences between them.
      const double pitch = 120.0 + 30.0 * std::sin(2 * pi * 0.7 * t);
      const double env = std::pow(std::max(0.0, std::sin(2 * pi * 2.5 * t)), 2.0);
      double x = 0;
      for (int h = 1; h <= 6; ++h) x += std::sin(2 * pi * pitch * h * t) / h;
      // Six harmonics at 1/h sum to at most about 2.45, so the peak is near 22,050 plus noise;
      // clamping keeps the int16 cast in range.
      v[i] = static_cast<std::int16_t>(std::clamp(env * 9000.0 * x + noise(gen), -32000.0, 32000.0));
    }
    return v;
  }();
  return s;
}

fs::path WorkDir() {
  static const fs::path dir = [] {
    // The process id in the name keeps concurrent runs out of each other's directory.
    fs::path d = fs::temp_directory_path() / ("zv-bench-audio-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

const fs::path& Mp3File() {
  static const fs::path p = [] {
    zv::AudioClip clip;
    clip.Samples = Speech();
    clip.Count = static_cast<std::int32_t>(kSamples);
    // Written once, before any timing, so both decode benchmarks read the same file.
    zv::memSaveMp3(clip, WorkDir() / "speech.mp3", kRate, 64);
    return WorkDir() / "speech.mp3";
  }();
  return p;
}

void EncodeOurs(benchmark::State& state) {
  // The coder is created inside the loop, so its setup is timed, as lame_init is in EncodeLame.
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
    // This is LAME's worst-case output bound per call; with a 576-sample frame it is 720 + 7200 =
    // 7920 bytes.
    std::vector<unsigned char> buf(static_cast<std::size_t>(1.25 * chunk) + 7200);
    std::string mp3;
    // The input is fed one frame at a time, and the last chunk may be shorter.
    for (std::size_t at = 0; at < s.size(); at += chunk) {
      const int n = static_cast<int>(std::min<std::size_t>(chunk, s.size() - at));
      // The same pointer is passed for both channels because the encoder is set to mono.
      const int b = lame_encode_buffer(g, s.data() + at, s.data() + at, n, buf.data(), static_cast<int>(buf.size()));
      mp3.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(b));
    }
    const int b = lame_encode_flush(g, buf.data(), static_cast<int>(buf.size()));
    mp3.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(b));
    unsigned char tag[8192];
    // Called after the flush, since the tag needs the totals; it overwrites the frame that was
    // reserved at the stream's start because bWriteVbrTag is 1.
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
    benchmark::DoNotOptimize(clip.Samples.data());
  }
}

void DecodeMpg123(benchmark::State& state) {
  const fs::path& mp3 = Mp3File();
  // Library initialisation happens once, outside the timed loop.
  mpg123_init();
  for (auto _ : state) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Output is restricted to mono signed 16-bit at kRate, matching what the wrapper is asked for.
    mpg123_format_none(h);
    mpg123_format(h, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
    mpg123_open(h, mp3.c_str());
    std::vector<std::int16_t> out;
    out.reserve(kSamples + 4096);
    off_t num;
    unsigned char* audio;
    std::size_t bytes;
    // MPG123_NEW_FORMAT does not end the loop; MPG123_DONE or any error does.
    for (int r; (r = mpg123_decode_frame(h, &num, &audio, &bytes)) == MPG123_OK || r == MPG123_NEW_FORMAT;) {
      const auto* p = reinterpret_cast<const std::int16_t*>(audio);
      // bytes counts 16-bit samples times 2.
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
    // Doubling the rate needs about 2 × kSamples outputs; the extra 16 leave room at the end.
    out.reserve(kSamples * 2 + 16);
    r.Process(Speech(), out);
    benchmark::DoNotOptimize(out.data());
  }
}

// libsamplerate's linear interpolation over the same samples, with its own conversions to and from float.
void ResampleLibsamplerate(benchmark::State& state) {
  const auto& s = Speech();
  for (auto _ : state) {
    std::vector<float> in(s.size());
    // The float conversions are inside the timed loop, as the wrapper works on int16 directly.
    src_short_to_float_array(s.data(), in.data(), static_cast<int>(s.size()));
    std::vector<float> out(s.size() * 2 + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    // 44100 / 22050 gives a ratio of exactly 2.0.
    data.src_ratio = 44100.0 / kRate;
    // A refused conversion marks the benchmark as failed and leaves the loop.
    if (src_simple(&data, SRC_LINEAR, 1) != 0) {
      state.SkipWithError("libsamplerate refused the conversion");
      break;
    }
    // Only the frames actually generated are converted back.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(data.output_frames_gen));
    src_float_to_short_array(out.data(), samples.data(), static_cast<int>(samples.size()));
    benchmark::DoNotOptimize(samples.data());
  }
}

// Each benchmark runs seven times. For the resample pair each run times two iterations, and the
// reported time is per iteration.
constexpr int kRepetitions = 7;
BENCHMARK(EncodeOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(EncodeLame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(DecodeOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(DecodeMpg123)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(ResampleOurs)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);
BENCHMARK(ResampleLibsamplerate)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(kRepetitions);

// Keeps every single run's time per benchmark and prints each pair's ratio of medians.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // Only single runs are kept, not the aggregate rows; keying by function name pools all
      // repetitions of one benchmark.
      if (r.run_type == Run::RT_Iteration) times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nratios of medians over %d interleaved repetitions (goal <= 1.1):\n", kRepetitions);
    for (auto [ours, bare] : {std::pair{"EncodeOurs", "EncodeLame"},
                              {"DecodeOurs", "DecodeMpg123"},
                              {"ResampleOurs", "ResampleLibsamplerate"}}) {
      const double a = Median(ours), b = Median(bare);
      // For example, 110 ms over 100 ms prints 1.100, just at the goal; a pair missing either side
      // prints no line.
      if (a > 0 && b > 0) std::printf("%-13s / %-22s = %.3f  (%.1f ms / %.1f ms)\n", ours, bare, a / b, a, b);
    }
  }

 private:
  double Median(const std::string& name) const {
    const auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) return 0;
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    // With seven times the median is t[3] after sorting; with four it is the mean of t[1] and
    // t[2].
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Runs of the pairs take turns in random order, so a load change on the shared machine hits both
  // sides of a pair alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Inserted right after the program name, so the user's arguments follow it.
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  // count is passed by pointer because Initialize may remove the flags it consumed.
  benchmark::Initialize(&count, args.data());
  Speech();  // made before any timing
  // Builds the MP3 before timing, so encoding and writing it are never counted in a decode run.
  Mp3File();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing at exit.
  fs::remove_all(WorkDir(), ec);
  benchmark::Shutdown();
}
