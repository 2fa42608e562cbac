#!/usr/bin/env bash
# Compares two outputs of "panelhost probe" (a JSON dump a line), the Linux host's and the Windows
# host core's, as the differential test needs them compared:
#
# - everything the modules produce is compared exactly, as text: element values, positions, texts
#   and colours, images chosen, whether each element is drawn, mouse areas, key events and every
#   byte of the shared block;
# - the needles' "angle", which the host itself works out from the module's value (atan2 over the
#   calibration rows, in each build's own C runtime: the Windows build's x87 arithmetic and the
#   Linux build's SSE2 differ in the last bit or two), within a relative 1e-12; null (not finite)
#   only against null;
# - line ends as Linux writes them, and the addresses of the engine's GPS records (wherever each
#   process placed them) as whether they are set.
#
#   scripts/compare-dumps.sh A B        exit 0 when A and B agree; else 1, printing what differs
#   scripts/compare-dumps.sh --self-test   plants one difference of each kind in a small dump and
#                                        checks that each is found, and that angles within the
#                                        tolerance pass
set -uo pipefail
tolerance=1e-12

# A dump as compared.
normalise() {
  tr -d '\r' <"$1" | sed -E 's/"(gps_nav_record|gps_waypoint_table)": *[1-9][0-9]*/"\1": "set"/g'
}

number='-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?'

# Everything but the angles' numbers.
exact_part() { normalise "$1" | sed -E "s/\"angle\": *$number/\"angle\":\"~\"/g"; }
# The angles' numbers, one a line, in order.
angles() { normalise "$1" | grep -oE "\"angle\": *$number" | sed -E 's/^"angle": *//'; }

compare() {
  local a=$1 b=$2
  if ! diff -q <(exact_part "$a") <(exact_part "$b") >/dev/null; then
    echo "values differ:"
    # Field by field: the paths of the first values that differ.
    diff <(exact_part "$a" | jq -c 'paths(type != "object" and type != "array") as $p | [$p, getpath($p)]' 2>/dev/null) \
         <(exact_part "$b" | jq -c 'paths(type != "object" and type != "array") as $p | [$p, getpath($p)]' 2>/dev/null) | head -8
    # Not JSON (a crash's text, say): the lines that differ.
    if ! exact_part "$a" | jq -e . >/dev/null 2>&1 || ! exact_part "$b" | jq -e . >/dev/null 2>&1; then
      diff <(exact_part "$a") <(exact_part "$b") | head -8
    fi
    return 1
  fi
  # Same text but for the angles, so the same number of angles in the same places.
  paste -d ' ' <(angles "$a") <(angles "$b") | awk -v tol="$tolerance" '
    function abs(x) { return x < 0 ? -x : x }
    {
      x = $1 + 0; y = $2 + 0
      if (x == y) next
      m = abs(x) > abs(y) ? abs(x) : abs(y)
      if (abs(x - y) > tol * m) {
        printf "angle %d differs beyond a relative %s: %s against %s\n", NR, tol, $1, $2
        bad = 1
      }
    }
    END { exit bad }'
}

# ---- self-test ----------------------------------------------------------------------------------

self_test() {
  local dir
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  # A small dump of the kind the host writes, two frames.
  local dump='{"block":{"bus_powered":1,"gps_nav_record":4096,"nav1_freq":[1,2,255]},"frame":1,"gauges":[{"areas":[{"box":[0,0,10,10],"type":"child"}],"elements":[{"angle":245.55604521958347,"drawn":true,"image":2,"value":0.1},{"angle":null,"drawn":false,"text":"1013","text_colour":65280,"value":-3}],"events":[[65538,-1]],"installed":true,"module":"m"}]}'
  printf '%s\r\n%s\r\n' "$dump" "${dump/\"frame\":1/\"frame\":2}" >"$dir/a"

  local failed=0 kind from to
  # Each planted difference: KIND FROM TO (in the second frame's text, the first place it occurs).
  local plants=(
    "element-value|\"value\":0.1|\"value\":0.10000000000000002"
    "text|\"text\":\"1013\"|\"text\":\"1012\""
    "text-colour|\"text_colour\":65280|\"text_colour\":65281"
    "image|\"image\":2|\"image\":3"
    "visibility|\"drawn\":false|\"drawn\":true"
    "key-event|[[65538,-1]]|[[65538,1]]"
    "key-event-missing|[[65538,-1]]|[]"
    "block-byte|\"nav1_freq\":[1,2,255]|\"nav1_freq\":[1,2,254]"
    "gps-record-unset|\"gps_nav_record\":4096|\"gps_nav_record\":0"
    "mouse-area|\"box\":[0,0,10,10]|\"box\":[0,0,10,11]"
    "angle-beyond-tolerance|\"angle\":245.55604521958347|\"angle\":245.55604521"
    "angle-not-finite|\"angle\":245.55604521958347|\"angle\":null"
    "angle-finite|\"angle\":null|\"angle\":0"
    "not-json|}]}|}]}x"
  )
  compare "$dir/a" "$dir/a" >/dev/null || { echo "self-test: a dump differs from itself"; failed=1; }
  for p in "${plants[@]}"; do
    IFS='|' read -r kind from to <<<"$p"
    { head -1 "$dir/a"; tail -1 "$dir/a" | awk -v f="$from" -v t="$to" '{ i = index($0, f); print substr($0, 1, i - 1) t substr($0, i + length(f)) }'; } >"$dir/b"
    if cmp -s "$dir/a" "$dir/b"; then
      echo "self-test: could not plant $kind"; failed=1
    elif compare "$dir/a" "$dir/b" >"$dir/why"; then
      echo "self-test: a planted $kind difference was not found"; failed=1
    else
      echo "self-test: planted $kind found: $(grep -m1 -E "^[<>]|^angle" "$dir/why")"
    fi
  done
  # Within the tolerance: the last bits of an angle, a GPS record elsewhere, Windows line ends.
  sed -E 's/245\.55604521958347/245.55604521958344/; s/"gps_nav_record":4096/"gps_nav_record":8192/' "$dir/a" | tr -d '\r' >"$dir/b"
  if ! compare "$dir/a" "$dir/b" >"$dir/why"; then
    echo "self-test: an angle within the tolerance was reported:"; cat "$dir/why"; failed=1
  else
    echo "self-test: an angle 1 ulp apart, another GPS address and other line ends agree"
  fi
  ((failed == 0)) && echo "compare-dumps self-test: passed"
  return "$failed"
}

case ${1:-} in
  --self-test) self_test ;;
  *)
    [[ $# -eq 2 ]] || { echo "usage: $0 A B | --self-test" >&2; exit 2; }
    compare "$1" "$2"
    ;;
esac
