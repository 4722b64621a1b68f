#!/usr/bin/env bash
# Sets up, builds the program alone (not the tests) and starts the console.
set -euo pipefail
cd "$(dirname "$0")/.."
# A window needs a display server, unless Qt is told to use a platform that has none
# (offscreen, minimal, vnc, a framebuffer).
case "${QT_QPA_PLATFORM:-}" in
  "" | xcb* | wayland*)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "velto2000 needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set" \
        "(start it from a desktop, or under xvfb-run)" >&2
      exit 1
    fi
    ;;
esac
./scripts/setup.sh velto2000
exec ./build/velto2000 "$@"
