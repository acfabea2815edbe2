#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the libraries without Qt under
# AddressSanitizer and UBSan, then the fuzz programs over their seeds (a clang build), then the whole
# program. Ends with ctest's summary and the time each phase took.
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

# Light optimisation and line tables only: the sanitizers still report file and line, at half the build time.
# Status lines are left out; warnings and errors stay visible.
cmake -S . -B build-sanitize -G Ninja -DZV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  --log-level=WARNING
phase "build (sanitizers)" cmake --build build-sanitize -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  phase "ctest (sanitizers)" ctest --test-dir build-sanitize --output-on-failure -j "$JOBS" --timeout 600

# The fuzz programs need clang's libFuzzer: a build of their own, where every library carries the fuzzer's
# coverage and the sanitizers, and each program replays its seeds. Fuzzing longer is done by hand, e.g.
# build-fuzz/tests/document/fuzz/fuzz_quiz_xml -max_total_time=600 COPY_OF_ITS_CORPUS
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZV_FUZZ=ON -DZV_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" --log-level=WARNING
phase "build (fuzz)" cmake --build build-fuzz -j "$JOBS" --target zv_fuzz_targets
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  phase "ctest (fuzz seeds)" ctest --test-dir build-fuzz --output-on-failure -j "$JOBS" --timeout 600 -R 'fuzz_seeds'

cmake -S . -B build -G Ninja -DZV_FUZZ=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" --log-level=WARNING
phase "build (program)" cmake --build build -j "$JOBS"
phase "ctest (program)" ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
