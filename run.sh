#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zentrova. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
# Zentrova is a desktop program: without a graphical session Qt could only abort with a puzzling message.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: Zentrova needs a graphical session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or over ssh with X forwarding (ssh -X)." >&2
  exit 1
fi
./scripts/install-deps.sh
# cmake's and ninja's status lines stay out of sight: a build with nothing to do prints nothing, one with work
# to do shows its progress, and a failed configuration shows all it printed.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! cmake -S . -B build -G Ninja --log-level=WARNING > "$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: configuring the build failed (see above)." >&2
  exit 1
fi
if ! cmake --build build -j "$(nproc)" --target zentrova 2>&1 |
     sed -u -e '/^-- /d' -e '/^ninja: no work to do/d' -e '/^\[[0-9]*\/[0-9]*\] Re-checking globbed directories/d' \
            -e '/^\[[0-9]*\/[0-9]*\] Re-running CMake/d'; then
  echo "run.sh: building Zentrova failed (see above)." >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec ./build/app/zentrova "$@"
