#!/usr/bin/env bash
# Starts the host program on the demo database (called by ./run demo, with BUILD set, the
# cluster up and NEMRA_SETTINGS exported). With a display it runs interactively; without
# one it runs under a virtual X server, opens the report window, saves a screenshot to
# $BUILD/demo-screenshot.png and quits, then saves more pictures into $BUILD/demo/:
#   inconsistencias.png  the server's online accounting refuses the report: the module's
#                        list of inconsistencies (nemra-host refusal)
#   erro.png             an ordinary error, translated by the server, in the module's
#                        error box (nemra-host refusal --error)
set -Eeuo pipefail

BUILD=${BUILD:?BUILD must name the build tree}
HOST=$BUILD/bin/nemra-host
[ -x "$HOST" ] || { echo "[demo] $HOST is missing; build first" >&2; exit 1; }
: "${NEMRA_SETTINGS:?NEMRA_SETTINGS must name the module settings}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "[demo] starting nemra-host (Relatórios > Estornos de ICMS, or Ctrl+R, opens the report;" \
       "Simulações makes the server refuse it)" >&2
  exec "$HOST" "$@"
fi

SHOT=$BUILD/demo-screenshot.png
rm -f "$SHOT"
echo "[demo] no display: running nemra-host under Xvfb" >&2
# The machine may run as root without a runtime dir; Qt only warns about it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$HOST" --screenshot "$SHOT" report --modeless "$@"
[ -s "$SHOT" ] || { echo "[demo] no screenshot was saved" >&2; exit 1; }
echo "[demo] screenshot of the report window: $SHOT" >&2

# One picture of the host program under the virtual X server; the command's own checks
# (the refusal reached the module, nothing left in the session) decide the status.
shoot() {
  local shot=$1; shift
  rm -f "$shot"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$HOST" --screenshot "$shot" "$@"
  [ -s "$shot" ] || { echo "[demo] no screenshot was saved: $shot" >&2; exit 1; }
  echo "[demo] screenshot: $shot" >&2
}

mkdir -p "$BUILD/demo"
shoot "$BUILD/demo/inconsistencias.png" refusal --findings 5 "$@"
shoot "$BUILD/demo/erro.png" refusal --error "$@"
