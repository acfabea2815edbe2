// Publishing a 2,000-question quiz with 200 click-map pictures as a zipped Flash set, against the
// parts of that work that cannot be avoided, measured in the same run: zlib at level 9 over the
// two movie bodies, each picture as the movie carries it (read as it is when the movie holds the
// file's own bytes, else decoded and re-encoded at quality 80), and zipping the same files.
// Half the pictures are the program's own (quality 100), half come from elsewhere at quality 75.
// Five runs; prints the medians of wall and CPU time and their ratios (goal: at most 1.3).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bench/bench_size.h"
#include "bench/cpu_span.h"
#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "publish/export_quiz.h"
#include "publish/picture_io.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

// Full and reduced sizes both give ten questions per picture; kPictures must stay at most
// kQuestions, since Setup divides one by the other.
const int kQuestions = zv::bench::Sized(2000, 20);
const int kPictures = zv::bench::Sized(200, 2);

// Reads the whole file as binary bytes, used both to copy files and to search a movie body for a
// picture's bytes.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so media and template files can land in a tree that does not
// exist yet.
void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Accepts every confirmation, declines the results server and the upload, and prints errors, so
// the export runs without waiting on anyone.
class QuietHost : public zv::ExportHost {
 public:
  bool CheckSyntax() override { return true; }
  void ShowError(const std::string& text, const std::string& detail) override {
    std::fprintf(stderr, "%s: %s\n", text.c_str(), detail.c_str());
  }
  bool Confirm(const std::string&) override { return true; }
  void ShowNotice(const std::string&) override {}
  void BeginWait(const std::string&) override {}
  void EndWait() override {}
  void OpenExportOptions() override {}
  bool AskResultsServer(std::string&) override { return false; }
  bool Upload(zv::TQuiz&, const zv::TExportData&) override { return false; }
  void ExportToWord(zv::TQuiz&, const fs::path&) override { throw zv::Error(zv::Msg::DocumentNotWritten); }
  void OpenOutput(const std::string&) override {}
  void RevealOutput(const std::string&) override {}
  void ExportFinished(const Written&) override {}
  void StoreQuizRevision() override {}
  void SaveRevisionFiles(const fs::path&) override {}
};

// A photo-like picture: smooth gradients with noise, so JPEG and zlib work as on real pictures.
zv::Bitmap32 Picture(int w, int h, unsigned seed) {
  // Seeding with the question index makes each picture differ, yet come out the same in every run.
  std::mt19937 rng(seed);
  zv::Bitmap32 b;
  b.width = w;
  b.height = h;
  b.pixels.resize(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each channel is masked to 8 bits: at x = 200 of w = 400, red is 127 plus noise from 0 to
      // 23, while blue is a diagonal ramp shifted by the seed. Alpha is always opaque.
      const unsigned r = (x * 255 / w + rng() % 24) & 0xFF, g = (y * 255 / h + rng() % 24) & 0xFF,
                     bl = ((x + y + seed * 7) & 0xFF);
      b.pixels[std::size_t(y) * w + x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
    }
  }
  return b;
}

// Builds the scratch data tree and the quiz once, before any measured span starts.
struct Setup {
  fs::path scratch, out;
  std::unique_ptr<zv::TQuiz> quiz;
  std::vector<fs::path> pictures;

  Setup() {
    // AppFolders is pointed at the copied depot only after InitCommonFolders, so the copy's paths
    // are the ones left in place.
    zv::InitCommonFolders();
    zv::SetSwfMessageSink([](const std::string&, const std::string&) {});
    // A folder of this run's own: two runs at once (or a run and a test) never share or delete it.
    std::random_device rd;
    scratch = fs::path(zv::AppFolders().TempRootFolder) /
              ("publish-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    const fs::path depot = scratch / "Depot";
    fs::create_directories(scratch);
    // The fixture depot is copied so the templates and button pictures written below never touch
    // the fixtures.
    fs::copy(std::string(ZV_FIXTURES) + "publish/Depot", depot, fs::copy_options::recursive);
    const std::string d = depot.string() + "/";
    zv::AppFolders().DepotFolder = d;
    zv::AppFolders().TemplatesFolder = d + "Templates/";
    zv::AppFolders().RadioButtonsFolder = d + "Objects/Radio Buttons/";
    zv::AppFolders().CheckBoxesFolder = d + "Objects/Check Boxes/";
    zv::AppFolders().HtmlFolder = d + "Html/";
    zv::AppFolders().AiccFolder = zv::AppFolders().HtmlFolder + "AICC/";
    zv::AppFolders().Scorm12Folder = zv::AppFolders().HtmlFolder + "Scorm12/";
    zv::AppFolders().Scorm13Folder = zv::AppFolders().HtmlFolder + "Scorm13/";
    zv::AppFolders().PhpFolder = d + "PHP/";
    zv::AppFolders().MiscFolder = d + "Misc/";
    zv::AppFolders().FontsFolder = d + "Fonts/";
    zv::SetDataTreeRoots(d, (scratch / "overlay").string() + "/");
    zv::FObjCollection m;
    m.Add(std::make_unique<zv::FCTShowFrame>());
    // One movie with a single frame, written under all three template names.
    const std::string movie = m.BuildFile(200, 200, 30, false);
    for (const char* name : {"preloader.swf", "classic.swf", "zvinfo.swf"}) WriteAll(depot / "Templates" / name, movie);
    const std::string png = ReadAll(std::string(ZV_FIXTURES) + "publish/pixel.png");
    for (const char* f : {"Radio Buttons", "Check Boxes"}) {
      WriteAll(depot / "Objects" / f / "classic_checked.png", png);
      WriteAll(depot / "Objects" / f / "classic_unchecked.png", png);
    }
    quiz = std::make_unique<zv::TQuiz>();
    quiz->FileTitle = "Bench";
    quiz->Settings.Title = "Bench";
    quiz->Settings.PlayerStyle = "classic";
    quiz->Design.RadioButtonStyle = quiz->Design.CheckBoxStyle = "classic";
    quiz->Design.EmbedFont = false;
    quiz->Design.Player.FillType = quiz->Design.Slide.FillType = zv::TDesignFillType::Solid;
    quiz->Design.Player.EnableTexture = quiz->Design.Slide.EnableTexture = false;
    quiz->Settings.ReportingEnabled = false;
    quiz->Settings.ZipFlash = true;
    quiz->Settings.ViewOutput = quiz->Settings.OpenFolder = false;
    out = scratch / "out";
    fs::create_directories(out);
    quiz->Settings.OutputFolder = out.string() + "/";
    // A new category opens every 50 questions: 40 categories for 2,000 questions.
    zv::TCategory* category = nullptr;
    for (int i = 0; i < kQuestions; ++i) {
      if (i % 50 == 0) category = quiz->AddCategory();
      zv::TQuestion* q = category->AddQuestion();
      // At full size every tenth question (0, 10, ..., 1990) becomes a picture question, giving
      // exactly kPictures pictures.
      if (i % (kQuestions / kPictures) == 0) {
        q->SetType(8);
        q->MediaType = zv::TMediaType::Picture;
        // Quality alternates with the number of pictures so far: the first is 100, the second 75,
        // and so on.
        const int quality = pictures.size() % 2 == 0 ? 100 : 75;
        const auto bytes = zv::EncodeJpeg(Picture(400, 300, static_cast<unsigned>(i)), quality);
        // The JPEG goes where the question reports its media file, which is where the export reads
        // it from.
        WriteAll(q->GetMediaFileName(), std::string(bytes.begin(), bytes.end()));
        pictures.push_back(q->GetMediaFileName());
      } else {
        // The remaining questions cycle through types 1 to 5.
        q->SetType(1 + i % 5);
      }
    }
  }
  ~Setup() {
    quiz.reset();
    fs::remove_all(scratch);
  }
};

// Inflates a compressed SWF. Bytes 4 to 7 hold the little-endian length of the whole uncompressed
// file, header included, and the zlib stream starts after the 8-byte header. A length of 1,000,008
// gives a body of 1,000,000 bytes.
std::string Inflated(const std::string& swf) {
  const std::uint32_t length = static_cast<unsigned char>(swf[4]) | (static_cast<unsigned char>(swf[5]) << 8) |
                               (static_cast<unsigned char>(swf[6]) << 16) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(swf[7])) << 24);
  std::string body(length - 8, '\0');
  uLongf size = body.size();
  uncompress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(swf.data() + 8),
             swf.size() - 8);
  return body;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Takes the middle element after sorting: index 2 of five runs. An empty list gives 0.
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ZippedFlashExportRatio(benchmark::State& state) {
  // Setup is built before the loop, so its folder copying and picture encoding fall in no measured
  // span.
  Setup s;
  QuietHost host;
  std::vector<double> export_wall, export_cpu, anchor_wall, anchor_cpu;
  for (auto _ : state) {
    zv::bench::Span exporting;
    if (!zv::ExportQuiz(*s.quiz, host)) state.SkipWithError("export failed");
    export_wall.push_back(exporting.Wall());
    export_cpu.push_back(exporting.Cpu());

    // The same work done directly: deflate of the movie bodies, each picture as the movie holds it,
    // the zip. Which pictures the movie carries unchanged is read from the movie, outside the timing.
    const fs::path build = s.quiz->QuizFolder / "build";
    const fs::path main_movie = zv::MainMovieFile(*s.quiz), data_movie = zv::DataMovieFile(*s.quiz);
    std::vector<std::string> bodies = {Inflated(ReadAll(main_movie)), Inflated(ReadAll(data_movie))};
    std::vector<bool> carried_as_is;
    // A picture counts as carried unchanged when its file bytes appear verbatim in the main movie
    // body.
    for (const auto& p : s.pictures) carried_as_is.push_back(bodies[0].find(ReadAll(p)) != std::string::npos);
    zv::bench::Span anchor;
    for (const auto& body : bodies) {
      // compressBound gives the worst-case output size; compress2 then lowers size to what it
      // actually wrote.
      uLongf size = compressBound(body.size());
      std::string z(size, '\0');
      compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(body.data()), body.size(), 9);
      benchmark::DoNotOptimize(z);
    }
    // Unchanged pictures cost only a read. The others are decoded and re-encoded at quality 80, as
    // the movie carries them.
    for (std::size_t i = 0; i < s.pictures.size(); ++i) {
      if (carried_as_is[i]) {
        benchmark::DoNotOptimize(ReadAll(s.pictures[i]));
        continue;
      }
      zv::Bitmap32 b;
      zv::LoadJpegIntoBitmap(b, s.pictures[i].string());
      benchmark::DoNotOptimize(zv::EncodeJpeg(b, 80));
    }
    const fs::path zip_path = s.scratch / "same.zip";
    int error = 0;
    // ZIP_TRUNCATE starts the archive afresh in each run instead of adding to the previous one.
    zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& file : {main_movie, data_movie, build / "Bench.html", build / "ieupdate.js"}) {
      zip_file_add(z, file.filename().c_str(), zip_source_file(z, file.c_str(), 0, -1), ZIP_FL_OVERWRITE);
    }
    // Pictures go under Bench/, while the two movies and the page sit at the archive's root.
    for (const auto& p : s.pictures) {
      zip_file_add(z, ("Bench/" + p.filename().string()).c_str(), zip_source_file(z, p.c_str(), 0, -1),
                   ZIP_FL_OVERWRITE);
    }
    // libzip reads and compresses the added sources only when the archive is closed, so the close
    // must stay inside the span.
    zip_close(z);
    anchor_wall.push_back(anchor.Wall());
    anchor_cpu.push_back(anchor.Cpu());
    // Overwritten in each run; the reported value is the last run's count.
    state.counters["pictures_as_is"] =
        static_cast<double>(std::count(carried_as_is.begin(), carried_as_is.end(), true));
  }
  const double ew = Median(export_wall), ec = Median(export_cpu), aw = Median(anchor_wall), ac = Median(anchor_cpu);
  state.counters["export_s"] = ew;
  state.counters["unavoidable_s"] = aw;
  // This is the wall ratio of the medians: an export of 1.3 s against 1.0 s of unavoidable work
  // gives 1.3, the goal's limit.
  state.counters["ratio"] = ew / aw;
  state.counters["cpu_ratio"] = ec / ac;
  std::printf(
      "export %.3f s wall %.3f s CPU, unavoidable %.3f s wall %.3f s CPU: ratio %.2f wall, %.2f CPU "
      "(medians of %zu runs)\n",
      ew, ec, aw, ac, ew / aw, ec / ac, export_wall.size());
}
// Exactly five iterations, so each median is the third of five runs.
BENCHMARK(BM_ZippedFlashExportRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
