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
cmake -S . -B build -G Ninja --log-level=WARNING
cmake --build build -j "$(nproc)" --target zentrova
exec ./build/app/zentrova "$@"
