#!/bin/sh
# Publishes the plain and the sample quiz with the build's data tree and measures their pages in headless
# Chromium on 127.0.0.1: bytes fetched and time until the first screen.
# Usage: bench/page_load/page_load.sh [BUILD_FOLDER]   (after: cmake --build BUILD_FOLDER --target zv_bench_page_sets)
set -e
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=${ZV_TEST_TOOLS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zentrova-test-tools}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/app/zv_bench_page_sets" "$out" > /dev/null
node "$here/page_load.js" "$tools" /usr/bin/chromium "$out" "plain=plain/plain.html" "sample=sample/sample.html"
