// Movie and font writing against the part of the same work that cannot be avoided: zlib at level 9 over the
// same movie body, and FreeType's outline decomposition of the same glyphs. Prints each as a ratio.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include <jpeglib.h>
#include <zlib.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "platform/text_codec.h"
#include "swf/font_source.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf/swf_font.h"
#include "swf/swf_shapes.h"
#include "swf/zix_fonts_list.h"

namespace {

std::vector<std::uint8_t> Jpeg(int w, int h, int seed) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w * 3; ++x) row[x] = static_cast<unsigned char>((x * 7 + c.next_scanline * 3 + seed) & 0xFF);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// 10,000 picture rectangles (each in a one-frame sprite with an export) over 200 bitmaps, half JPEG, half
// lossless.
struct PictureMovie {
  zv::FObjCollection movie;
  PictureMovie() {
    movie.Version = 8;
    std::vector<std::uint16_t> bitmaps;
    std::vector<std::uint8_t> argb(64 * 64 * 4);
    for (int i = 0, n = zv::bench::Sized(200, 4); i < n; ++i) {
      if (i % 2 == 0) {
        bitmaps.push_back(movie.Add(std::make_unique<zv::FDTDefineBitsJPEG2>(Jpeg(96, 96, i)))->CharacterId());
      } else {
        for (std::size_t p = 0; p < argb.size(); ++p) argb[p] = static_cast<std::uint8_t>((p * 13 + i) & 0xFF);
        bitmaps.push_back(
            movie
                .Add(std::make_unique<zv::FDTDefineBitsLossless2>(5, 64, 64, 0, std::span<const std::uint8_t>{}, argb))
                ->CharacterId());
      }
    }
    for (int i = 0, n = zv::bench::Sized(10000, 20); i < n; ++i) {
      const int w = 20 + i % 300, h = 10 + i % 200;
      auto shape = std::make_unique<zv::FDTDefineShape3>(zv::FRect(0, 0, w * 20, h * 20));
      shape->AddFillStyle(
          std::make_unique<zv::FFillStyleBitmap>(false, bitmaps[static_cast<std::size_t>(i) % bitmaps.size()],
                                                 zv::FMatrix(true, 1310720, 1310720, false, 0, 0, 0, 0)));
      shape->FinishStyles();
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecEdgeStraight>(w * 20, 0));
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecEdgeStraight>(0, h * 20));
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecEdgeStraight>(-w * 20, 0));
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecEdgeStraight>(0, -h * 20));
      shape->AddShapeRecord(std::make_unique<zv::FShapeRecEnd>());
      const auto shape_id = movie.Add(std::move(shape))->CharacterId();
      auto sprite = std::make_unique<zv::FDTSprite>();
      sprite->AddTag(std::make_unique<zv::FCTPlaceObject2>(false, false, true, false, 1, shape_id, std::nullopt,
                                                           nullptr, 0, "", 0));
      sprite->AddTag(std::make_unique<zv::FCTShowFrame>());
      const auto sprite_id = movie.Add(std::move(sprite))->CharacterId();
      movie.Add(std::make_unique<zv::FCTExportAssets>(sprite_id, "img" + std::to_string(sprite_id)));
    }
    movie.Add(std::make_unique<zv::FCTShowFrame>());
  }
};

double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

PictureMovie& Pictures() {
  static PictureMovie m;
  return m;
}

void BM_MoviePlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Pictures().movie.BuildFile(11000, 8000, 30, false));
}
BENCHMARK(BM_MoviePlain)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_MovieCompressed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Pictures().movie.BuildFile(11000, 8000, 30, true));
}
BENCHMARK(BM_MovieCompressed)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ZlibOfBody(benchmark::State& state) {
  const std::string plain = Pictures().movie.BuildFile(11000, 8000, 30, false);
  std::vector<Bytef> out(compressBound(static_cast<uLong>(plain.size() - 8)));
  for (auto _ : state) {
    uLongf size = out.size();
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(plain.data() + 8), plain.size() - 8, 9);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_ZlibOfBody)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_CopyOfBody(benchmark::State& state) {
  const std::string plain = Pictures().movie.BuildFile(11000, 8000, 30, false);
  for (auto _ : state) {
    std::string copy(plain.size(), '\0');
    std::memcpy(copy.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyOfBody)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

std::string Characters() {
  std::string s;
  for (int c = 32; c <= 255; ++c) s.push_back(static_cast<char>(c));
  return s;
}

// One export's fonts: a new fonts list and movie each time, as publishing does. fontconfig's answers and the
// opened faces are kept for the process, so only the first export pays for matching (BM_FontconfigResolve,
// reported with it below) and for opening the faces (about a third of BM_FreeTypeDecompose).
// The movie of DejaVu Sans in four styles, each with the codes 32 to 255 and `letters`.
std::string ExportFonts(const std::u16string& letters) {
  const std::string chars = Characters();
  zv::FObjCollection movie;
  zv::Zix_FontsList list;
  for (int style = 0; style < 4; ++style) {
    list.AddFontUse("DejaVu Sans", style & 1, style & 2, 0);
    list.AddChars("DejaVu Sans", style & 1, style & 2, 0, chars);
    list.AddWideChars("DejaVu Sans", style & 1, style & 2, 0, letters);
    list.GetFontId(movie, "DejaVu Sans", style & 1, style & 2, 0);
  }
  return movie.BuildFile(11000, 8000, 30, false);
}

void BM_FontsFourStyles(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ExportFonts(u""));
}
BENCHMARK(BM_FontsFourStyles)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// FreeType's outline walk with callbacks that only count the segments (into the int the walk is given).
FT_Outline_Funcs SegmentCounter() {
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; };
  funcs.line_to = [](const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; };
  funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) {
    return ++*static_cast<int*>(u), 0;
  };
  return funcs;
}

// FreeType alone: open the same four faces, load and decompose the same 224 glyphs. The library instance is
// made once, as the embedding side keeps one for the process.
void BM_FreeTypeDecompose(benchmark::State& state) {
  std::vector<zv::FontFaceMatch> faces;
  zv::FontconfigResolver resolver;
  for (int style = 0; style < 4; ++style) faces.push_back(*resolver.Resolve("DejaVu Sans", style & 1, style & 2));
  const FT_Outline_Funcs funcs = SegmentCounter();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  for (auto _ : state) {
    int segments = 0;
    for (const auto& f : faces) {
      FT_Face face;
      FT_New_Face(lib, f.file.c_str(), f.index, &face);
      for (int c = 32; c <= 255; ++c) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, zv::Cp1252ToUnicode(static_cast<unsigned char>(c))),
                          FT_LOAD_NO_SCALE) == 0)
          FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
      }
      FT_Done_Face(face);
    }
    benchmark::DoNotOptimize(segments);
  }
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeDecompose)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// A quiz with letters of another alphabet: the four styles each take the codes 32 to 255 and `state.range(0)`
// distinct CJK letters, which DejaVu Sans lacks and another face lends. Two sizes, so that the cost of a
// letter shows apart from the fixed part.
std::u16string CjkLetters(int count) {
  std::u16string letters;
  for (int i = 0; i < count; ++i) letters.push_back(static_cast<char16_t>(0x4E00 + i));
  return letters;
}

void BM_FontsCjk(benchmark::State& state) {
  const std::u16string letters = CjkLetters(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = ExportFonts(letters).size();
  state.counters["movie_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FontsCjk)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// FreeType alone for the same glyphs: the four DejaVu faces' 224 codes and, from the face lending the letters
// in each style, the letters.
void BM_FreeTypeDecomposeCjk(benchmark::State& state) {
  const std::u16string letters = CjkLetters(static_cast<int>(state.range(0)));
  std::vector<std::pair<zv::FontFaceMatch, std::u16string>> faces;
  for (int style = 0; style < 4; ++style) {
    std::u16string codes;
    for (int c = 32; c <= 255; ++c) codes.push_back(zv::Cp1252ToUnicode(static_cast<unsigned char>(c)));
    faces.emplace_back(*zv::FontconfigResolver().Resolve("DejaVu Sans", style & 1, style & 2), codes);
    const auto lender = zv::FallbackFaceFor("DejaVu Sans", style & 1, style & 2, letters.front());
    if (!lender) {
      state.SkipWithError("no face has CJK letters (scripts/install-deps.sh installs one)");
      return;
    }
    faces.emplace_back(*lender, letters);
  }
  const FT_Outline_Funcs funcs = SegmentCounter();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  for (auto _ : state) {
    int segments = 0;
    for (const auto& [f, codes] : faces) {
      FT_Face face;
      FT_New_Face(lib, f.file.c_str(), f.index, &face);
      for (const char16_t c : codes) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE) == 0)
          FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
      }
      FT_Done_Face(face);
    }
    benchmark::DoNotOptimize(segments);
  }
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeDecomposeCjk)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_FontconfigResolve(benchmark::State& state) {
  for (auto _ : state)
    for (int style = 0; style < 4; ++style)
      benchmark::DoNotOptimize(zv::FontconfigResolver().Resolve("DejaVu Sans", style & 1, style & 2));
}
BENCHMARK(BM_FontconfigResolve)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A single run stands for itself; with repetitions (see main), their median and minimum do.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) {
        times[r.run_name.str()] = r.GetAdjustedRealTime();
        times[r.run_name.str() + "/min"] = r.GetAdjustedRealTime();
      } else if (r.aggregate_name == "median" || r.aggregate_name == "min") {
        times[r.run_name.str() + (r.aggregate_name == "min" ? "/min" : "")] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // Each ratio divides two timings taken at different moments; on a shared machine the load shifts between
  // them. Unless told otherwise, repetitions run interleaved in random order and the medians are compared.
  std::vector<char*> args(argv, argv + argc);
  bool repetitions_given = false;
  for (int i = 1; i < argc; ++i) repetitions_given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  std::string reps = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  if (!repetitions_given) {
    args.push_back(reps.data());
    args.push_back(interleave.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* goal) {
    auto of = [&](const std::string& name) {
      const auto t = reporter.times.find(name);
      return t == reporter.times.end() ? 0.0 : t->second;
    };
    if (of(a) > 0 && of(b) > 0)
      std::printf("%-44s %6.2fx  fastest runs %5.2fx  (goal %s)\n", what, of(a) / of(b),
                  of(a + "/min") / of(b + "/min"), goal);
  };
  std::printf("\nmovie: %zu bytes plain\n", Pictures().movie.BuildFile(11000, 8000, 30, false).size());
  ratio("compressed movie / zlib level 9 of its body", "BM_MovieCompressed", "BM_ZlibOfBody", "<= 1.2x");
  ratio("plain movie / zlib level 9 of its body", "BM_MoviePlain", "BM_ZlibOfBody", "-");
  ratio("plain movie / copy of its bytes", "BM_MoviePlain", "BM_CopyOfBody", "-");
  ratio("fonts in four styles / FreeType decomposition", "BM_FontsFourStyles", "BM_FreeTypeDecompose", "<= 2x");
  const auto fonts = reporter.times.find("BM_FontsFourStyles"), match = reporter.times.find("BM_FontconfigResolve"),
             ft = reporter.times.find("BM_FreeTypeDecompose");
  if (fonts != reporter.times.end() && match != reporter.times.end() && ft != reporter.times.end() && ft->second > 0)
    std::printf("%-44s %6.2fx  (with its fontconfig matching)\n", "  the same, first export of a process",
                (fonts->second + match->second) / ft->second);
  ratio("fonts with 2,000 CJK letters / FreeType", "BM_FontsCjk/2000", "BM_FreeTypeDecomposeCjk/2000", "<= 2x");
  const auto cjk1 = reporter.times.find("BM_FontsCjk/1000"), cjk2 = reporter.times.find("BM_FontsCjk/2000");
  if (cjk1 != reporter.times.end() && cjk2 != reporter.times.end() && cjk1->second > 0) {
    // Milliseconds per 1,000 letters are microseconds per letter.
    std::printf("%-44s %6.1f us a letter in four styles; 2,000 letters %.2fx the time of 1,000\n",
                "  the cost of a further letter", cjk2->second - cjk1->second, cjk2->second / cjk1->second);
  }
  return 0;
}
