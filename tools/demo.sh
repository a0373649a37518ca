#!/usr/bin/env bash
# Starts the host program on the demo database (called by ./run demo, with BUILD set, the
# cluster up and NEMRA_SETTINGS exported). With a display it runs interactively. Without
# one it runs the host under a virtual X server and leaves in $BUILD/demo/ what a user would
# have seen, one function below per group:
#   window.png, preview-<report>.png   the report window, and each of the four reports in
#                                      the preview (nemra-host demo-tour)
#   <report>.pdf                       the four reports as PDF files (nemra-host print)
#   inconsistencias.png                the server's online accounting refuses the report:
#                                      the module's list of inconsistencies (nemra-host refusal)
#   erro.png                           an ordinary error, translated by the server, in the
#                                      module's error box (nemra-host refusal --error)
#   pesquisa-<lookup>.png              the module's search windows after a search, opened as
#                                      the host's "Pesquisas" menu opens them (nemra-host lookup)
set -Eeuo pipefail

BUILD=${BUILD:?BUILD must name the build tree}
HOST=$BUILD/bin/nemra-host
[ -x "$HOST" ] || { echo "[demo] $HOST is missing; build first" >&2; exit 1; }
: "${NEMRA_SETTINGS:?NEMRA_SETTINGS must name the module settings}"
# The arguments of ./run demo are nemra-host's own options (--settings, --module): they go
# before each command word.
HOST_OPTIONS=("$@")

DEMO=$BUILD/demo
# The demo documents are of 2024; company 1 is the current company of the demo settings.
DEMO_YEAR=2024
DEMO_COMPANY=1

say() { printf '[demo] %s\n' "$*" >&2; }

# The host under a virtual X server (a fresh one per call).
headless() {
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$HOST" "$@"
}

# One picture of the host program under the virtual X server; the command's own checks
# (the refusal reached the module, nothing left in the session) decide the status.
shoot() {
  local shot=$1; shift
  rm -f "$shot"
  headless --screenshot "$shot" "${HOST_OPTIONS[@]}" "$@"
  [ -s "$shot" ] || { say "no screenshot was saved: $shot"; exit 1; }
  say "screenshot: $shot"
}

# The report window, then each report in the preview, as a user opens them.
demo_report_window() {
  say "report window and the four previews"
  headless "${HOST_OPTIONS[@]}" demo-tour --output-dir "$DEMO" --year "$DEMO_YEAR"
}

# The four reports as PDF files, made by the same layouts and header the window prints.
demo_report_pdfs() {
  say "the four reports as PDF files"
  local report type detail name
  for report in sintetico:consumo:RB_RelatorioSintetico analitico:consumo:RB_RelatorioAnaliticos \
              analitico:credito:RB_RelatorioAnaliticosEstornoCredito \
              sintetico:credito:RB_RelatorioSinteticoEstornoCredito; do
    IFS=: read -r detail type name <<<"$report"
    "$HOST" "${HOST_OPTIONS[@]}" print --type "$type" --detail "$detail" --company "$DEMO_COMPANY" --year "$DEMO_YEAR" \
      --month 00 --output "$DEMO/$name.pdf"
  done
}

# The module's error windows: the accounting refusal's list and an ordinary error.
demo_error_windows() {
  say "the module's error windows"
  shoot "$DEMO/inconsistencias.png" refusal --findings 5
  shoot "$DEMO/erro.png" refusal --error
}

# The module's four search windows, each after a search typed as a user types it.
demo_lookups() {
  say "the module's search windows"
  shoot "$DEMO/pesquisa-empresas.png" lookup empresas --word nemra
  shoot "$DEMO/pesquisa-materiais.png" lookup materiais --word farinha
  shoot "$DEMO/pesquisa-notas.png" lookup notas --word RJ
  shoot "$DEMO/pesquisa-ativos.png" lookup ativos
  shoot "$DEMO/pesquisa-marcados.png" lookup marcados --word de
}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  say "starting nemra-host (Relatórios > Estornos de ICMS, or Ctrl+R, opens the report;" \
      "Simulações makes the server refuse it; Pesquisas opens the search windows)"
  exec "$HOST" "$@"
fi

say "no display: running nemra-host under Xvfb"
# The machine may run as root without a runtime dir; Qt only warns about it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
rm -rf "$DEMO"
mkdir -p "$DEMO"

demo_report_window
demo_report_pdfs
demo_error_windows
demo_lookups

say "saved in $DEMO:"
(cd "$DEMO" && ls -1) | sed 's/^/[demo]   /' >&2
