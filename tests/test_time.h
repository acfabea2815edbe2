#pragma once
// How long tests wait. Every limit a test or a shared helper gives is one generous enough for an idle machine;
// ZV_TEST_TIME_SCALE (a positive number, 1 when unset) multiplies them all for slow or loaded machines. Each wait
// is measured from the event before it, and one that runs out says what it waited for and where.

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <source_location>
#include <string>
#include <thread>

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

// Waits, outside any event loop, until `done` holds or `ms` milliseconds (under the machine's scale) have
// passed; says whether it holds. For what another process or thread brings about (a file it writes, a state it
// reaches): the short pause between looks only spares the processor, it is no time the test relies on. A wait
// that runs out names `what` it waited for.
inline bool PollUntil(const std::function<bool()>& done, int ms, const std::string& what,
                      const SourcePlace where = SourcePlace::current()) {
  const int limit = ScaledMs(ms);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      if (done()) return true;
      ReportTimeout(what, limit, where);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zv_test
