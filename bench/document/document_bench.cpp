// Quiz XML and project file of a 2,000-question quiz against anchors doing the work no reader or
// writer can skip: for reading, pugixml's parse plus a generic build of one object per element with
// its strings; for writing, building the same pugixml tree node by node and saving it; for the
// project file, libzip unpacking or packing the same files on top of those. Prints each of ours as a
// ratio to its anchor (medians when run with --benchmark_repetitions), and the memory an open quiz
// takes.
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
#include <set>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "document/sample_quiz.h"
#include "platform/atomic_file.h"

namespace {

namespace fs = std::filesystem;

const int kQuestions = zv::bench::Sized(2000, 20);

struct Fixture {
  Fixture() {
    quiz = std::make_unique<zv::TQuiz>(&host);
    zv_test::BuildLargeQuiz(*quiz, kQuestions);
    quiz->Folder = (sandbox.Depot().parent_path() / "projects").string() + "/";
    quiz->FileTitle = "Large";
    fs::create_directories(quiz->Folder);
    quiz->WriteQuizXml({.For = zv::QuizXmlFor::ProjectSave});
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
  for (auto _ : state) F().quiz->WriteQuizXml({.For = zv::QuizXmlFor::ProjectSave});
}
BENCHMARK(BM_WriteQuizXmlProject)->Unit(benchmark::kMillisecond);

void BM_WriteQuizXmlPlayerStream(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    F().quiz->WriteQuizXml({.For = zv::QuizXmlFor::Player}, &out);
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

// One object per element with its name, attributes and text: what any model of the document must
// at least build from the parsed tree.
struct GenericNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
};

std::size_t GenericBuild(const pugi::xml_document& doc) {
  std::vector<GenericNode> nodes;
  // Room for every element first, so the anchor pays for no regrowth.
  std::size_t count = 0;
  for (pugi::xml_node n = doc.first_child(); n;) {
    count += n.type() == pugi::node_element;
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  nodes.reserve(count);
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.type() == pugi::node_element) {
      GenericNode& g = nodes.emplace_back();
      g.name = n.name();
      for (pugi::xml_attribute a : n.attributes()) g.attributes.emplace_back(a.name(), a.value());
      g.text = n.child_value();
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  return nodes.size();
}

void BM_ParseAndGenericBuild(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
    benchmark::DoNotOptimize(GenericBuild(doc));
  }
}
BENCHMARK(BM_ParseAndGenericBuild)->Unit(benchmark::kMillisecond);

// The same tree built node by node (names, attributes, texts set one by one), as a writer must.
void CopyTree(pugi::xml_node from, pugi::xml_node to) {
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      pugi::xml_node e = to.append_child(c.name());
      for (pugi::xml_attribute a : c.attributes()) e.append_attribute(a.name()).set_value(a.value());
      CopyTree(c, e);
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      to.append_child(c.type()).set_value(c.value());
    }
  }
}

const pugi::xml_document& SourceTree() {
  static pugi::xml_document doc;
  static const bool parsed = doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
  (void)parsed;
  return doc;
}

// A document saved as the quiz writer formats it: tab indentation, byte-order mark, full end tags.
std::string Saved(const pugi::xml_document& doc) {
  StringWriter writer;
  doc.save(writer, "\t", pugi::format_indent | pugi::format_write_bom | pugi::format_no_empty_element_tags);
  return std::move(writer.out);
}

// The anchor of the writers: the same tree built anew and saved as the quiz writer formats it.
std::string BuildAndSave(const pugi::xml_document& source) {
  pugi::xml_document doc;
  CopyTree(source, doc);
  return Saved(doc);
}

void BM_PugiBuildAndSave(benchmark::State& state) {
  const pugi::xml_document& source = SourceTree();
  for (auto _ : state) {
    std::string out = BuildAndSave(source);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PugiBuildAndSave)->Unit(benchmark::kMillisecond);

void BM_PugiBuildAndSaveToFile(benchmark::State& state) {
  const pugi::xml_document& source = SourceTree();
  for (auto _ : state) zv::WriteFileAtomic(F().scratch / "quiz.xml", BuildAndSave(source));
}
BENCHMARK(BM_PugiBuildAndSaveToFile)->Unit(benchmark::kMillisecond);

void BM_PugiSave(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
  for (auto _ : state) {
    std::string out = Saved(doc);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);

// pugixml's save plus the same atomic file write that project mode does.
void BM_PugiSaveToFile(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(F().xml.data(), F().xml.size(), pugi::parse_default & ~pugi::parse_eol);
  for (auto _ : state) {
    zv::WriteFileAtomic(F().scratch / "quiz.xml", Saved(doc));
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

// Keeps each benchmark's time by its name: the median when repetitions are asked for, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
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
  auto sum = [&](std::initializer_list<const char*> names) {
    double total = 0;
    for (const char* n : names) {
      const auto it = reporter.times.find(n);
      if (it == reporter.times.end()) return -1.0;
      total += it->second;
    }
    return total;
  };
  auto against = [&](const char* what, const char* ours, std::initializer_list<const char*> anchor) {
    const double a = sum(anchor), x = sum({ours});
    if (a > 0 && x > 0) std::printf("%-62s %6.2fx  (goal <= 1.3x)\n", what, x / a);
  };
  against("ReadQuizXml / (parse + generic build)", "BM_ReadQuizXml", {"BM_ParseAndGenericBuild"});
  against("OpenProject / (libzip unpack + parse + generic build)", "BM_OpenProject",
          {"BM_LibzipUnpack", "BM_ParseAndGenericBuild"});
  against("WriteQuizXml player mode / (build tree + save)", "BM_WriteQuizXmlPlayerStream", {"BM_PugiBuildAndSave"});
  against("WriteQuizXml project mode / (build tree + save + file)", "BM_WriteQuizXmlProject",
          {"BM_PugiBuildAndSaveToFile"});
  against("SaveProject / (build tree + save + file + libzip pack)", "BM_SaveProject",
          {"BM_PugiBuildAndSaveToFile", "BM_LibzipPack"});
  // The earlier anchors (library work alone, without building or reading a model), for comparison.
  ratio("ReadQuizXml / pugixml parse", "BM_ReadQuizXml", "BM_PugiParse", "none");
  ratio("WriteQuizXml player mode / pugixml save", "BM_WriteQuizXmlPlayerStream", "BM_PugiSave", "none");

  std::fflush(stdout);
  const std::string arg = measure + F().quiz->Folder;
  char* child_argv[] = {argv[0], const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child_argv, environ) == 0) waitpid(pid, nullptr, 0);
  return 0;
}
