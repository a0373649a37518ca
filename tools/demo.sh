#!/usr/bin/env bash
# Starts the host program on the demo database (called by ./run demo, with BUILD set, the
# cluster up and NEMRA_SETTINGS exported). With a display it runs interactively; without
# one it runs under a virtual X server, opens the report window, saves a screenshot to
# $BUILD/demo-screenshot.png and quits.
set -Eeuo pipefail

BUILD=${BUILD:?BUILD must name the build tree}
HOST=$BUILD/bin/nemra-host
[ -x "$HOST" ] || { echo "[demo] $HOST is missing; build first" >&2; exit 1; }
: "${NEMRA_SETTINGS:?NEMRA_SETTINGS must name the module settings}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "[demo] starting nemra-host (Relatórios > Estornos de ICMS, or Ctrl+R, opens the report)" >&2
  exec "$HOST" "$@"
fi

SHOT=$BUILD/demo-screenshot.png
rm -f "$SHOT"
echo "[demo] no display: running nemra-host under Xvfb" >&2
# The machine may run as root without a runtime dir; Qt only warns about it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$HOST" report --modeless --screenshot "$SHOT" "$@"
[ -s "$SHOT" ] || { echo "[demo] no screenshot was saved" >&2; exit 1; }
echo "[demo] screenshot of the report window: $SHOT" >&2
