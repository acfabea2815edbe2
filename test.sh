#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the libraries without Qt and the fuzz programs'
# seeds under AddressSanitizer and UBSan (a clang build), then the whole program with the windows' tests. Ends
# with ctest's summary and the time each phase took.
set -euo pipefail
cd "$(dirname "$0")"

# Each phase prints its time when it ends; the list of all of them closes the run, also one that failed.
PHASE_TIMES=()
phase() {
  local name="$1" start=$SECONDS status=0
  shift
  "$@" || status=$?
  local took=$((SECONDS - start))
  PHASE_TIMES+=("$(printf '%-30s %4dm%02ds%s' "$name" $((took / 60)) $((took % 60)) \
                   "$([ "$status" = 0 ] || echo "  (failed, status $status)")")")
  echo "test.sh: $name took $((took / 60))m$((took % 60))s"
  return "$status"
}
print_phase_times() {
  echo "test.sh: time by phase"
  printf '  %s\n' "${PHASE_TIMES[@]}"
}
trap print_phase_times EXIT

phase "install" ./scripts/install-deps.sh --tests

JOBS="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Compiler cache entries name files relative to the checkout, so another clone of the project on the same
# machine reuses them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# The libraries without Qt and their tests, built once by clang under AddressSanitizer and UBSan with light
# optimisation and line tables only (the sanitizers still report file and line). The same build makes the
# libFuzzer programs (every library carries the fuzzer's coverage), which replay their seeds as tests. Fuzzing
# longer is done by hand, e.g.
# build-sanitize/tests/document/fuzz/fuzz_quiz_xml -max_total_time=600 COPY_OF_ITS_CORPUS
# Status lines are left out; warnings and errors stay visible. A folder an older test.sh configured with
# another compiler is configured afresh.
if [ -f build-sanitize/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' build-sanitize/CMakeCache.txt; then
  rm -rf build-sanitize
fi
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DZV_SANITIZE=ON -DZV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" --log-level=WARNING
phase "build (sanitizers)" cmake --build build-sanitize -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  phase "ctest (sanitizers)" ctest --test-dir build-sanitize --output-on-failure -j "$JOBS" --timeout 600

# The whole program with the windows' tests, and the tests that play movies in the program's emulator runner
# (the sanitizer build has none); the libraries' other tests ran above.
cmake -S . -B build -G Ninja -DZV_FUZZ=OFF -DZV_CORE_TESTS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  --log-level=WARNING
phase "build (program)" cmake --build build -j "$JOBS"
phase "ctest (program)" ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
