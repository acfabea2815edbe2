#pragma once
// The benches' sizes. Each bench also runs as a short test (ctest sets ZV_BENCH_SMOKE=1): one pass at small
// sizes, so that a bench that fails or crashes anywhere, its exit included, fails the test suite. Its figures
// mean nothing then.

#include <cstdlib>
#include <string_view>

namespace zv::bench {

inline bool SmokeRun() {
  const char* v = std::getenv("ZV_BENCH_SMOKE");
  return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

// `full`, or `small` in a smoke run.
template <class T>
T Sized(T full, T small) {
  return SmokeRun() ? small : full;
}

}  // namespace zv::bench
