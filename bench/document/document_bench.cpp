// Quiz XML and project file of a 2,000-question quiz against the libraries doing the same work
// alone: pugixml parsing and saving the same document, libzip packing and unpacking the same
// files. Prints each of ours as a ratio to its baseline, and the memory an open quiz takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/quiz.h"
#include "document/recording_host.h"
#include "document/sample_quiz.h"
#include "platform/atomic_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuestions = 2000;

struct Fixture {
  Fixture() {
    quiz = std::make_unique<zv::TQuiz>(&host);
    zv_test::BuildLargeQuiz(*quiz, kQuestions);
    quiz->Folder = (sandbox.Depot().parent_path() / "projects").string() + "/";
    quiz->FileTitle = "Large";
    fs::create_directories(quiz->Folder);
    quiz->WriteQuizXml(false, false);
    xml = zv::ReadFileBytes(quiz->QuizFolder / "quiz.xml");
    quiz->SetModified(true);
    quiz->SaveProject();
    files = quiz->GetProjectFileList();
    scratch = sandbox.Depot().parent_path() / "scratch";
    fs::create_directories(scratch);
  }
  zv_test::DocumentSandbox sandbox;
  zv_test::RecordingHost host;
  std::unique_ptr<zv::TQuiz> quiz;
  std::string xml;
  std::vector<fs::path> files;
  fs::path scratch;
};

Fixture& F() {
  static Fixture fixture;
  return fixture;
}

class StringWriter : public pugi::xml_writer {
 public:
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_WriteQuizXmlProject(benchmark::State& state) {
  for (auto _ : state) F().quiz->WriteQuizXml(false, false);
}
BENCHMARK(BM_WriteQuizXmlProject)->Unit(benchmark::kMillisecond);

void BM_WriteQuizXmlPlayerStream(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    F().quiz->WriteQuizXml(true, false, &out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WriteQuizXmlPlayerStream)->Unit(benchmark::kMillisecond);

void BM_ReadQuizXml(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto quiz = std::make_unique<zv::TQuiz>(&F().host);
    state.ResumeTiming();
    quiz->ReadQuizXml(F().xml);
    state.PauseTiming();
    quiz.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadQuizXml)->Unit(benchmark::kMillisecond);

void BM_PugiParse(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
    benchmark::DoNotOptimize(doc.first_child());
  }
}
BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond);

void BM_PugiSave(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
  for (auto _ : state) {
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags);
    benchmark::DoNotOptimize(writer.out);
  }
}
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);

// pugixml's save plus the same atomic file write that project mode does.
void BM_PugiSaveToFile(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
  for (auto _ : state) {
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags);
    zv::WriteFileAtomic(F().scratch / "quiz.xml", writer.out);
  }
}
BENCHMARK(BM_PugiSaveToFile)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
  for (auto _ : state) {
    F().quiz->SetModified(true);
    F().quiz->SaveProject();
  }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LibzipPack(benchmark::State& state) {
  const fs::path archive = F().scratch / "baseline.zip";
  for (auto _ : state) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const fs::path& file : F().files) {
      if (!fs::is_regular_file(file)) continue;
      zip_file_add(zip, file.filename().c_str(), zip_source_file(zip, file.c_str(), 0, 0), ZIP_FL_OVERWRITE);
    }
    zip_close(zip);
  }
}
BENCHMARK(BM_LibzipPack)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto quiz = std::make_unique<zv::TQuiz>(&F().host);
    quiz->Folder = F().quiz->Folder;
    quiz->FileTitle = F().quiz->FileTitle;
    state.ResumeTiming();
    quiz->OpenProject();
    state.PauseTiming();
    quiz.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_LibzipUnpack(benchmark::State& state) {
  const fs::path archive = fs::path(F().quiz->Folder) / "Large.pzv";
  const fs::path out = F().scratch / "unpacked";
  fs::create_directories(out);
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
      zip_file_t* entry = zip_fopen_index(zip, i, 0);
      std::ofstream file(out / zip_get_name(zip, i, 0), std::ios::binary);
      for (zip_int64_t n; (n = zip_fread(entry, buffer.data(), buffer.size())) > 0;) file.write(buffer.data(), n);
      zip_fclose(entry);
    }
    zip_discard(zip);
  }
}
BENCHMARK(BM_LibzipUnpack)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace

// Run as a fresh process: the memory a 2,000-question project takes once opened, and the peak
// while it opens, without the benchmark's own quizzes and buffers.
int MeasureOpen(const std::string& folder) {
  zv_test::DocumentSandbox sandbox;
  zv_test::RecordingHost host;
  zv::TQuiz quiz(&host);
  quiz.Folder = folder;
  quiz.FileTitle = "Large";
  const long before = StatusKb("VmRSS:");
  quiz.OpenProject();
  std::printf("open quiz of %d questions: %.1f MB resident, peak of the process %.1f MB (goal < 60 MB)\n", kQuestions,
              (StatusKb("VmRSS:") - before) / 1024.0, StatusKb("VmHWM:") / 1024.0);
  return 0;
}

int main(int argc, char** argv) {
  const std::string measure = "--measure-open=";
  if (argc == 2 && std::string(argv[1]).rfind(measure, 0) == 0) return MeasureOpen(argv[1] + measure.size());
  // Keep freed memory in the process for all runs alike: otherwise whichever run follows a large
  // free pays the page faults of getting it back, and the ratios measure the allocator.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  F();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* what, const char* a, const char* b, const char* goal) {
    const auto x = reporter.times.find(a), y = reporter.times.find(b);
    if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
      std::printf("%-52s %6.2fx  (goal %s)\n", what, x->second / y->second, goal);
  };
  std::printf("\nquiz of %d questions: quiz.xml %zu bytes, project file %ju bytes\n", kQuestions, F().xml.size(),
              static_cast<std::uintmax_t>(fs::file_size(fs::path(F().quiz->Folder) / "Large.pzv")));
  ratio("WriteQuizXml project mode / pugixml save + file", "BM_WriteQuizXmlProject", "BM_PugiSaveToFile", "<= 2x");
  ratio("WriteQuizXml player mode to memory / pugixml save", "BM_WriteQuizXmlPlayerStream", "BM_PugiSave", "<= 2x");
  ratio("ReadQuizXml / pugixml parse", "BM_ReadQuizXml", "BM_PugiParse", "<= 2x");
  ratio("SaveProject / libzip pack of the same files", "BM_SaveProject", "BM_LibzipPack", "<= 1.3x");
  ratio("OpenProject / libzip unpack of the same archive", "BM_OpenProject", "BM_LibzipUnpack", "<= 1.3x");
  // Save and open also write and read the XML, which the zip baselines leave out: the same
  // figures against the libraries doing all of that work alone.
  auto combined = [&](const char* what, const char* a, const char* b, const char* c) {
    const auto x = reporter.times.find(a), y = reporter.times.find(b), z = reporter.times.find(c);
    if (x != reporter.times.end() && y != reporter.times.end() && z != reporter.times.end() &&
        y->second + z->second > 0)
      std::printf("%-52s %6.2fx  (breakdown, no goal)\n", what, x->second / (y->second + z->second));
  };
  combined("SaveProject / (pugixml save + file + libzip pack)", "BM_SaveProject", "BM_PugiSaveToFile", "BM_LibzipPack");
  combined("OpenProject / (libzip unpack + pugixml parse)", "BM_OpenProject", "BM_LibzipUnpack", "BM_PugiParse");

  std::fflush(stdout);
  const std::string arg = measure + F().quiz->Folder;
  char* child_argv[] = {argv[0], const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child_argv, environ) == 0) waitpid(pid, nullptr, 0);
  return 0;
}
