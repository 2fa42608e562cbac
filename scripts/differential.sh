#!/usr/bin/env bash
# The differential test of the Windows modules: every probe script made here for a module runs
# through the Windows host core under Wine (build/win32/host/panelhost.exe on
# build/win32/gauges/<module>.gau) and through the Linux host (build/native/host/panelhost on
# build/native/gauges/<module>.gau); the two dumps, and the exit statuses, must be the same
# (scripts/compare-dumps.sh: exactly, but for the angles the host itself works out, within a
# relative 1e-12).
#
#   scripts/differential.sh              the Windows run against the Linux run
#   scripts/differential.sh --all        the same with every script (see below)
#   scripts/differential.sh --self-test  the comparison itself: Linux against Linux must agree,
#                                        and a difference planted in one dump must be found
#
# Where Wine here runs 32-bit programs the Windows side runs under it, one script after another.
# Where it cannot (a kernel without 32-bit code segments), every script runs in one boot of a
# 32-bit Debian guest under full-system emulation (scripts/windows-guest.sh, which builds the guest
# on first use); ZT84_DIFFERENTIAL_GUEST=0 turns that off. Under local Wine every script runs; in
# the guest, unless --all is given, a covering set: per module its gallery inputs, every mouse area,
# every failure, kill/install/unload, random block bytes, its bitmaps; the altitude selector's
# clock steps.
#
# Scripts per module (build/differential/scripts/): its gallery inputs; hostile simulator values
# and shared-block bytes; a click, hold and drag on every mouse area; failures; kill, install and
# unload; for the altitude selector, clock steps; the bitmaps its elements draw with (the
# "bitmaps" command: id, size, depth; on Windows loaded from the DLL's resources). Besides: neighbouring modules two at a time
# sharing the block, and every module's gallery inputs with the second-ADF library absent.
#
# Exit status: 0 when every pair of dumps agrees, 1 when any differs (each difference is shown),
# 77 when the Windows run cannot be made here (the reason is printed: "not run: REASON").
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=wine
set_all=
case ${1:-} in
  --self-test) mode=self ;;
  --all) set_all=1 ;;
  "") ;;
  *) echo "usage: $0 [--all | --self-test]" >&2; exit 2 ;;
esac
native=${ZT84_NATIVE_BUILD:-build/native}
win=${ZT84_WIN32_BUILD:-build/win32}
work=${ZT84_DIFFERENTIAL_DIR:-build/differential}
linux_host=$native/host/panelhost

not_run() {
  echo "differential: not run: $1"
  exit 77
}

[[ -x $linux_host ]] || { echo "differential: no Linux host at $linux_host (build the native preset)" >&2; exit 2; }
command -v jq >/dev/null || { echo "differential: needs jq (scripts/setup.sh installs it)" >&2; exit 2; }

shopt -s nullglob
modules=()
for m in "$native"/gauges/*.gau; do modules+=("$(basename "$m" .gau)"); done
# ZT84_DIFFERENTIAL_MODULES="a b": only those modules (the self-test takes a few).
if [[ -n ${ZT84_DIFFERENTIAL_MODULES:-} ]]; then
  read -ra modules <<<"$ZT84_DIFFERENTIAL_MODULES"
fi
((${#modules[@]})) || { echo "differential: no modules in $native/gauges" >&2; exit 2; }

if [[ $mode == wine ]]; then
  [[ -f $win/host/panelhost.exe ]] || not_run "no $win/host/panelhost.exe (build the win32 preset)"
  for m in "${modules[@]}"; do
    [[ -f $win/gauges/$m.gau ]] || { echo "differential: $m has no Windows build in $win/gauges" >&2; exit 1; }
  done
  if ! why=$(scripts/can-run-32bit.sh); then
    [[ ${ZT84_DIFFERENTIAL_GUEST:-1} != 0 ]] || not_run "$why (and the guest is turned off)"
    command -v qemu-system-i386 >/dev/null ||
      not_run "$why, and qemu-system-i386 for the guest is not installed (scripts/setup.sh installs it)"
    echo "differential: $why: the Windows side runs in the i386 guest"
    mode=guest
  fi
fi
if [[ $mode == wine ]]; then
  command -v wine >/dev/null || not_run "Wine is not installed (scripts/setup-wine.sh installs it)"
  export WINEPREFIX=${WINEPREFIX:-$root/$work/wine-prefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || not_run "Wine cannot start here (wineboot failed)"
fi

rm -rf "$work/scripts" "$work/out"
mkdir -p "$work/scripts" "$work/out" "$work/no-adf2"

# ---- the scripts ---------------------------------------------------------------------------------
# Each script loads its modules from @GAUGES@, which each side replaces by its own folder, and
# sets the wall clock that modules read, so that both sides see the same time.

hostile_values=(nan inf -inf 1e300 -1e300 -1 0 2147483648 -2147483649 4.9e-324)
# Every token but those the simulator gives as text (panelhost tokens says which): those get
# hostile texts.
text_tokens=$("$linux_host" tokens | awk '$1 == "token" && $3 == "text" { print $2 }')
[[ -n $text_tokens ]] || { echo "differential: panelhost tokens names no text token" >&2; exit 1; }
tokens=$(seq 0 1000 | grep -vxF "$text_tokens")
long_text=$(printf 'W%.0s' $(seq 300))

gallery_lines() { grep -v '^[[:space:]]*load ' "gauges/$1/gallery.probe" 2>/dev/null || true; }

# The start of a script: the modules loaded at a fixed time.
start() {
  local m
  for m in "$@"; do echo "load @GAUGES@/$m.gau"; done
  echo "clock 1700000000"
}

# The mouse areas of a module as the Linux host lays them out: "x y w h" per child area.
child_boxes() {
  ZT84_BLOCK_NAME="zt84diff-$$" "$linux_host" state "$native/gauges/$1.gau" |
    jq -r '.gauges[0].areas[] | select(.type == "child") | .box | map(tostring) | join(" ")'
}

write_scripts() {
  local m=$1 s="$work/scripts/$m"
  { start "$m"; gallery_lines "$m"; echo "frame"; echo "dump"; } >"$s.gallery.probe"

  local i=0 v
  for v in "${hostile_values[@]}"; do
    {
      start "$m"
      for t in $tokens; do echo "var $t $v"; done
      echo "frame 2"; echo "dump"
    } >"$s.hostile-var-$((i++)).probe"
  done
  for v in 255 128 127; do
    {
      start "$m"
      for ((o = 0; o < 1023; ++o)); do echo "block @$o u8 $v"; done
      echo "frame 2"; echo "dump"
    } >"$s.hostile-block-$v.probe"
  done
  {
    start "$m"
    for t in $text_tokens; do echo "var $t text $long_text"; done
    echo "frame"; echo "dump"
    for t in $text_tokens; do echo "var $t text"; done
    echo "frame"; echo "dump"
    for t in $text_tokens; do echo "var $t text  %s%n%d \\ \" 999.99"; done
    echo "frame"; echo "dump"
  } >"$s.hostile-text.probe"
  {
    start "$m"
    RANDOM=17
    for ((o = 0; o < 1023; ++o)); do echo "block @$o u8 $((RANDOM % 256))"; done
    echo "frame 2"; echo "dump"
  } >"$s.hostile-block-random.probe"

  {
    start "$m"
    gallery_lines "$m"
    echo "frame"; echo "dump"
    while read -r x y w h; do
      [[ -z $x ]] && continue
      local cx=$((x + w / 2)) cy=$((y + h / 2))
      for cmd in click hold drag; do
        for point in "$cx $cy" "$x $y" "$((x + w - 1)) $((y + h - 1))"; do
          echo "$cmd $point"; echo "frame"; echo "dump"
        done
      done
    done < <(child_boxes "$m")
    echo "click -5 -5"; echo "click 100000 100000"; echo "frame"; echo "dump"
  } >"$s.mouse.probe"

  {
    start "$m"
    gallery_lines "$m"
    for k in $(seq 0 64); do echo "fail $k on"; done
    echo "frame 2"; echo "dump"
    for k in $(seq 0 64); do echo "fail $k off"; done
    echo "frame 2"; echo "dump"
  } >"$s.failures.probe"

  {
    start "$m"
    gallery_lines "$m"
    echo "frame"; echo "dump"
    echo "kill"; echo "frame"; echo "dump"
    echo "install"; echo "frame 2"; echo "dump"
    echo "kill"; echo "install"; echo "frame"; echo "dump"
    echo "unload"; echo "frame"; echo "dump"
  } >"$s.lifecycle.probe"

  if [[ $m == altselector ]]; then
    {
      start "$m"
      gallery_lines "$m"
      for t in 1700000000 1700000000 1700000001 1700000002 1700000005 1700000010 1700000011 1700000100; do
        echo "clock $t"; echo "frame"; echo "dump"
        echo "click 10 10"; echo "frame"; echo "dump"
      done
    } >"$s.clock.probe"
  fi
}

for m in "${modules[@]}"; do write_scripts "$m"; done
# The bitmaps each module's elements draw with, as each build loads them (the Windows build from
# its DLL's resources): not a probe script but one "bitmaps" command, its line in the file.
for m in "${modules[@]}"; do echo "bitmaps @GAUGES@/$m.gau" >"$work/scripts/$m.bitmaps.probe"; done
# Two modules sharing the block: each module with the next, with the first one's inputs.
for ((i = 0; i + 1 < ${#modules[@]}; ++i)); do
  a=${modules[i]} b=${modules[i + 1]}
  {
    start "$a" "$b"
    gallery_lines "$a"; gallery_lines "$b"
    echo "block bus_powered 1"; echo "block panel_lights_on 1"
    echo "frame 2"; echo "dump"
    echo "unload $a"; echo "frame"; echo "dump"
  } >"$work/scripts/pair-$a-$b.probe"
done
# The second-ADF library absent: the gallery inputs without the receiver's controls.
for m in "${modules[@]}"; do
  { start "$m"; gallery_lines "$m" | grep -v '^[[:space:]]*adf2 '; echo "frame 2"; echo "dump"; } \
    >"$work/scripts/$m.no-adf2.probe"
done

# ---- the runs ------------------------------------------------------------------------------------

# The scripts to run: all, or the covering set (see the top of this file).
selected=()
for s in "$work"/scripts/*.probe; do
  if [[ $mode == guest && -z $set_all ]]; then
    case $(basename "$s" .probe) in
      *.gallery | *.mouse | *.failures | *.lifecycle | *.hostile-block-random | *.clock | *.bitmaps) ;;
      *) continue ;;
    esac
  fi
  selected+=("$s")
done

# run_linux SCRIPT OUT: the Linux host on the Linux modules.
run_linux() {
  local env=(ZT84_BLOCK_NAME="zt84diff-$$-$2")
  [[ $1 == *.no-adf2.probe ]] && env+=(ZT84_ADF2_LIBRARY=/nonexistent/adf2mod.so)
  if [[ $1 == *.bitmaps.probe ]]; then
    # shellcheck disable=SC2046
    env "${env[@]}" "$linux_host" $(sed "s|@GAUGES@|$native/gauges|" "$1") >"$work/out/$2.out" 2>"$work/out/$2.err"
  else
    sed "s|@GAUGES@|$native/gauges|" "$1" | env "${env[@]}" "$linux_host" probe - >"$work/out/$2.out" 2>"$work/out/$2.err"
  fi
  echo $? >"$work/out/$2.status"
}

# run_windows SCRIPT OUT: the Windows host core on the Windows modules under Wine. Without the
# second-ADF library it runs from a folder that lacks adf2mod.dll. The Windows modules always open
# the block "Zt84V600"; the runs follow one another in a Wine prefix of this build's own, and the
# block goes with the run that made it.
run_windows() {
  local exe=$win/host/panelhost.exe
  if [[ $1 == *.no-adf2.probe ]]; then
    cp "$exe" "$work/no-adf2/panelhost.exe"
    exe=$work/no-adf2/panelhost.exe
  fi
  if [[ $1 == *.bitmaps.probe ]]; then
    # shellcheck disable=SC2046
    wine "$exe" $(sed "s|@GAUGES@|$win/gauges|" "$1") >"$work/out/$2.out" 2>"$work/out/$2.err"
  else
    sed "s|@GAUGES@|$win/gauges|" "$1" | wine "$exe" probe - >"$work/out/$2.out" 2>"$work/out/$2.err"
  fi
  echo $? >"$work/out/$2.status"
}

# run_guest_all: every selected script through the Windows host core in one boot of the guest, as
# run_windows does it, into other-N; run_guest SCRIPT OUT then only checks that its output is there.
run_guest_all() {
  local share=$root/$work/guest n=0 s exe
  rm -rf "$share"
  mkdir -p "$share/host" "$share/no-adf2" "$share/gauges" "$share/scripts" "$share/out"
  cp "$win"/host/*.exe "$win"/host/*.dll "$share/host/"
  cp "$win/host/panelhost.exe" "$share/no-adf2/"
  cp "$win"/gauges/*.gau "$share/gauges/"
  {
    echo "# made by scripts/differential.sh: each script through the Windows host core"
    # Wine maps the programs and modules into memory, which the share does not carry reliably:
    # they run from the guest's own /tmp.
    echo "mkdir -p /tmp/w && cp -r /share/host /share/no-adf2 /share/gauges /tmp/w/ && cd /tmp/w || exit 2"
    for s in "${selected[@]}"; do
      n=$((n + 1))
      sed "s|@GAUGES@|/tmp/w/gauges|" "$s" >"$share/scripts/$n.probe"
      exe=/tmp/w/host/panelhost.exe
      [[ $s == *.no-adf2.probe ]] && exe=/tmp/w/no-adf2/panelhost.exe
      # A command's own arguments relative (the Windows build reads "/word" as an option).
      local o=/share/out/$n
      if [[ $s == *.bitmaps.probe ]]; then
        echo "wine $exe $(sed "s|@GAUGES@|gauges|" "$s") >$o.out 2>$o.err; echo \$? >$o.status"
      else
        echo "wine $exe probe - </share/scripts/$n.probe >$o.out 2>$o.err; echo \$? >$o.status"
      fi
    done
  } >"$share/job.sh"
  echo "differential: ${#selected[@]} scripts in the guest"
  local start=$SECONDS status=0
  scripts/windows-guest.sh run "$share" || status=$?
  if ((status != 0)); then
    echo "differential: the guest run failed (status $status; its serial log: $share/serial.log)"
    [[ -f $share/job.log ]] && tail -5 "$share/job.log"
    exit 1
  fi
  echo "differential: the guest ran ${#selected[@]} scripts in $((SECONDS - start)) s"
  n=0
  for s in "${selected[@]}"; do
    n=$((n + 1))
    for x in out err status; do
      [[ -f $share/out/$n.$x ]] && mv "$share/out/$n.$x" "$work/out/other-$n.$x"
    done
  done
}
run_guest() {
  [[ -f $work/out/$2.status ]] || { echo "no output" >"$work/out/$2.err"; : >"$work/out/$2.out"; echo "none" >"$work/out/$2.status"; }
}

# The same run of the Linux host, standing in for the Windows side in the self-test.
run_other_linux() { run_linux "$@"; }

# compare NAME A B: prints the first difference; true when the runs agree.
compare() {
  local name=$1 a=$2 b=$3
  local sa sb
  sa=$(cat "$work/out/$a.status") sb=$(cat "$work/out/$b.status")
  if [[ $sa != "$sb" ]]; then
    echo "DIFF $name: exit status $sa on Linux, $sb on the other side"
    sed 's/^/  linux: /' "$work/out/$a.err" | head -3
    sed 's/^/  other: /' "$work/out/$b.err" | head -3
    return 1
  fi
  local why
  if ! why=$(scripts/compare-dumps.sh "$work/out/$a.out" "$work/out/$b.out"); then
    echo "DIFF $name: the dumps differ"
    echo "$why" | head -8 | sed 's/^/  /'
    return 1
  fi
  return 0
}

# run_all OTHER: every selected script on Linux and on the other side; prints the summary, true when
# all agree.
run_all() {
  local other=$1 passed=0 failed=0 n=0
  for s in "${selected[@]}"; do
    local name
    name=$(basename "$s" .probe)
    n=$((n + 1))
    run_linux "$s" "linux-$n"
    "$other" "$s" "other-$n"
    if [[ -n ${ZT84_DIFFERENTIAL_PLANT:-} && $name == "$ZT84_DIFFERENTIAL_PLANT" ]]; then
      sed -i -E '0,/"frame":[0-9]+/s/"frame":([0-9]+)/"frame":\19/' "$work/out/other-$n.out"
    fi
    if compare "$name" "linux-$n" "other-$n"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  echo "differential ($2): $passed passed, $failed failed"
  ((failed == 0))
}

if [[ $mode == wine ]]; then
  run_all run_windows "Windows under Wine against Linux"
  exit $?
fi
if [[ $mode == guest ]]; then
  run_guest_all
  run_all run_guest "Windows under Wine in the i386 guest against Linux"
  exit $?
fi

# The self-test: the Linux host against itself agrees on every script...
run_all run_other_linux "Linux against Linux" || { echo "self-test: Linux against Linux differs"; exit 1; }
# ... and a difference planted in one dump is found, in that script alone.
planted=${modules[0]}.gallery
report=$(ZT84_DIFFERENTIAL_PLANT=$planted run_all run_other_linux "planted difference")
if [[ $? -eq 0 ]] || ! grep -q "^DIFF $planted: " <<<"$report" || [[ $(grep -c '^DIFF ' <<<"$report") -ne 1 ]]; then
  echo "self-test: the difference planted in $planted was not found alone"
  echo "$report"
  exit 1
fi
echo "self-test: a difference planted in $planted is found"
echo "2 passed, 0 failed"
