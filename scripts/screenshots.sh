#!/usr/bin/env bash
# Makes PNG pictures of the real desktop program under a virtual X display
# (Xvfb): main-script.png and main-output.png (the bundled example after a
# run), error-marker.png (the editor after a double-click on the example's
# compile error, the failed command marked in the margin), changed.png, dependent.png and sorted.png (a table change with its
# dependants after Refresh, then sorted by "Объект"), invalid.png (two
# objects that do not compile, with their errors), logon.png, password.png
# and warning.png, the journal page (journal-text.png, journal-table.png
# with the time filter on) and its filter dialogs (time-filter.png,
# simple-filter.png), the object picker (picker.png), every page of the
# preferences (preferences-general.png, preferences-interface.png,
# preferences-script.png, preferences-output.png, preferences-journal.png,
# preferences-security.png), the critical-objects list
# (critical-objects.png), the help window (help.png) and the About box
# (about.png), in OUTDIR.
#   scripts/screenshots.sh OUTDIR
# QM_BUILD_DIR names a build folder that has the picture program already
# (default: the release build, set up and built first).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: scripts/screenshots.sh OUTDIR" >&2
  exit 2
fi
outdir=$1
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
build=${QM_BUILD_DIR:-}
if [ -z "$build" ]; then
  scripts/setup.sh
  scripts/build.sh release
  build=build
fi
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
# Settings of the pictures' run stay out of the user's own.
# A sanitizer build would report the display library's own leaks.
ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
  "$build/tests/gui/qm_gui_screenshots" "$outdir"
