#!/bin/bash
# The installed tree stands on its own: installed into a temporary prefix, the prefix moved, and
# run from another folder, panelhost finds its modules, the stand-in second-ADF library, the
# shipped panel and the gallery's inputs relative to itself, and names no folder of the build or
# the source.
#   tests/install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/installed" > "$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
mv "$work/installed" "$work/moved"
prefix=$work/moved
mkdir "$work/elsewhere"
cd "$work/elsewhere"

for dir in "$build" "$source_dir"; do
  count=$(grep -c -F -- "$dir" "$prefix/bin/panelhost" || true)
  [[ $count == 0 ]] || fail "bin/panelhost names $dir ($count times)"
done
modules=$(find "$prefix/lib/zt84/gauges" -name '*.gau' | wc -l)
[[ $modules -gt 0 ]] || fail "no modules installed in lib/zt84/gauges"
[[ -f $prefix/share/flightgear/Protocol/zt84-panel-out.xml && -f $prefix/share/flightgear/Protocol/zt84-panel-in.xml ]] ||
  fail "FlightGear's protocol files are not installed"

export ZT84_BLOCK_NAME=zt84-install-test-$$
unset ZT84_ADF2_LIBRARY XDG_STATE_HOME
export HOME=$work/home

# The whole shipped panel flies, every module it places loaded from the installed tree.
"$prefix/bin/panelhost" fly --headless --seconds 5 --out "$work/out" --dump "$work/dump.json" > fly.out 2> fly.err ||
  fail "fly failed: $(cat fly.err)"
[[ -s $work/out/panel.png && -s $work/out/flight.png ]] || fail "fly wrote no pictures: $(cat fly.out fly.err)"
loaded=$(grep -o '"module":"' "$work/dump.json" | wc -l)
[[ $loaded == "$modules" ]] || fail "the panel loaded $loaded of the $modules installed modules: $(cat fly.err)"
[[ ! -s fly.err ]] || fail "fly warned: $(cat fly.err)"

# Without --out, the pictures go to the state folder, which the output names.
"$prefix/bin/panelhost" fly --headless --seconds 1 > default.out 2>&1 || fail "fly without --out failed: $(cat default.out)"
grep -q -F "$HOME/.local/state/zt84/flight/panel.png" default.out || fail "fly without --out did not say where: $(cat default.out)"
[[ -s $HOME/.local/state/zt84/flight/panel.png ]] || fail "no panel.png in the default folder"

# The stand-in second-ADF library answers, and the gallery draws every module with its inputs.
printf 'adf2 signal 1\nadf2 id KBOS\n' | "$prefix/bin/panelhost" probe - > probe.out 2>&1 ||
  fail "the stand-in second-ADF library was not found: $(cat probe.out)"
"$prefix/bin/panelhost" gallery -o "$work/gallery.png" > gallery.out 2>&1 || fail "gallery failed: $(cat gallery.out)"
[[ -s $work/gallery.png ]] || fail "gallery wrote no picture"
echo "install_test: $modules modules installed, moved and flown from $prefix"
