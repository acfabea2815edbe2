#pragma once
// How long tests wait. Every limit a test or a shared helper gives is one generous enough for an idle machine;
// ZV_TEST_TIME_SCALE (a positive number, 1 when unset) multiplies them all for slow or loaded machines. Each wait
// is measured from the event before it, and one that runs out says what it waited for and where.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>

namespace zv_test {

// Where a wait was asked for. clang 14 over libstdc++ 12 (the sanitizer build) has no std::source_location;
// there the compiler's own builtins give the same two facts.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
class SourcePlace {
 public:
  static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return SourcePlace(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr SourcePlace(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};
#endif

inline double TimeScale() {
  static const double scale = [] {
    const char* text = std::getenv("ZV_TEST_TIME_SCALE");
    const double value = text ? std::strtod(text, nullptr) : 0.0;
    return value > 0.0 ? value : 1.0;
  }();
  return scale;
}

// `ms` milliseconds under the machine's scale.
inline int ScaledMs(int ms) {
  const double scaled = ms * TimeScale();
  return scaled >= INT_MAX ? INT_MAX : static_cast<int>(scaled);
}

// Tells on the test's error output that a wait ran out: for what, for how long, and from where it was asked.
inline void ReportTimeout(const std::string& what, int ms, const SourcePlace& where) {
  std::fprintf(stderr, "%s:%u: gave up after %d ms waiting for %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), ms, what.empty() ? "the condition given here" : what.c_str());
  std::fflush(stderr);
}

}  // namespace zv_test
