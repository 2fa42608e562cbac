#!/usr/bin/env bash
# Checks every Windows module the win32 build made: a PE32 DLL for i386 that exports Linkage and
# ImportTable (the version-800 push-button also as _Linkage and _ImportTable), imports nothing but
# Windows system DLLs (a simulator user has no mingw runtime), does not read ZT84_BLOCK_NAME,
# carries every bitmap that its elements draw with (as the native build of the same module lists
# them), carries exactly the bitmaps its artwork recipe declares, each at the size and depth
# declared (8-bit palette or 24 bits per pixel), and carries them byte for byte as the native build
# of the module does. Then the host core built for Windows, panelhost.exe, and the stand-in second-ADF receiver
# beside it, adf2mod.dll: 32-bit, importing only system DLLs, with their exports.
set -euo pipefail
cd "$(dirname "$0")/.."

win=build/win32/gauges
native=build/native/gauges
pecheck=build/native/tools/pecheck/pecheck
panelhost=build/native/host/panelhost
artgen=build/native/tools/artgen/artgen
extracted=$(mktemp -d)
trap 'rm -rf "$extracted"' EXIT
# Exports that a module has beyond Linkage and ImportTable.
declare -A more_exports=([zt84mrkbtn]="_Linkage _ImportTable")
system_dlls='^(kernel32|user32|gdi32|advapi32|msvcrt|ntdll|shell32|ole32|oleaut32|winmm|ws2_32|comdlg32|version)\.dll$'

shopt -s nullglob
modules=("$win"/*.gau)
if ((${#modules[@]} == 0)); then
  echo "check-win32: no modules in $win" >&2
  exit 1
fi
failed=0
for dll in "${modules[@]}"; do
  name=$(basename "$dll" .gau)
  mkdir -p "$extracted/$name"
  report=$("$pecheck" "$dll" --extract "$extracted/$name") || { echo "FAIL $name: not a PE32 image"; failed=1; continue; }
  problems=()
  grep -qx 'machine i386' <<<"$report" || problems+=("not built for i386")
  grep -qx 'dll' <<<"$report" || problems+=("not a DLL")
  for export in Linkage ImportTable ${more_exports[$name]:-}; do
    grep -qx "export $export" <<<"$report" || problems+=("does not export $export")
  done
  # The Windows modules open the block by its one name; the environment override is the Linux host's.
  if grep -qa ZT84_BLOCK_NAME "$dll"; then problems+=("reads ZT84_BLOCK_NAME (the block is Zt84V600 on Windows)"); fi
  while read -r import; do
    [[ -z "$import" ]] && continue
    tr '[:upper:]' '[:lower:]' <<<"$import" | grep -Eq "$system_dlls" || problems+=("imports $import")
  done < <(sed -n 's/^import //p' <<<"$report")
  # Each bitmap as "ID WxH BITS": the DLL's, and the recipe's declarations.
  declare -A carried=() declared=()
  while read -r id size bits; do [[ -n $id ]] && carried[$id]="$size $bits"; done < <(sed -n 's/^bitmap //p' <<<"$report")
  if recipe=$("$artgen" --declared "$name"); then
    while read -r id size bits; do [[ -n $id ]] && declared[$id]="$size $bits"; done <<<"$recipe"
  else
    problems+=("has no artwork recipe")
  fi
  for id in "${!declared[@]}"; do
    if [[ -z ${carried[$id]:-} ]]; then
      problems+=("lacks bitmap $id that its recipe declares")
    elif [[ ${carried[$id]} != "${declared[$id]}" ]]; then
      problems+=("bitmap $id is ${carried[$id]/ / at } bits per pixel, its recipe declares ${declared[$id]/ / at }")
    fi
  done
  for id in "${!carried[@]}"; do
    [[ -n ${declared[$id]:-} ]] || problems+=("carries bitmap $id that its recipe does not declare")
  done
  if [[ -f "$native/$name.gau" ]]; then
    while read -r id _; do
      [[ -z "$id" ]] && continue
      [[ -n ${carried[$((id))]:-} ]] || problems+=("lacks bitmap $id")
    done < <(ZT84_BLOCK_NAME="zt84check-$$" "$panelhost" bitmaps "$native/$name.gau")
    # The same bytes as the native build's: its artwork files, after their 14-byte file header.
    for id in "${!carried[@]}"; do
      bmp="$native/$name/art/$name/bmp_$id.bmp"
      if [[ ! -f $bmp ]] || ! cmp -s <(tail -c +15 "$bmp") "$extracted/$name/$id.dib"; then
        problems+=("carries bitmap $id otherwise than the native build")
      fi
    done
  else
    problems+=("has no native build to compare its bitmaps with")
  fi
  if ((${#problems[@]})); then
    printf 'FAIL %s: %s\n' "$name" "$(IFS=';'; echo "${problems[*]}")"
    failed=1
  else
    echo "ok   $name ($(grep -c '^bitmap' <<<"$report") bitmaps)"
  fi
done

# check_program FILE KIND EXPORT...: a PE32 image for i386 of KIND (dll or exe) that imports only
# system DLLs and exports the names given.
check_program() {
  local file=$1 kind=$2 report problems=()
  shift 2
  [[ -f $file ]] || { echo "FAIL $(basename "$file"): not built"; failed=1; return; }
  report=$("$pecheck" "$file") || { echo "FAIL $(basename "$file"): not a PE32 image"; failed=1; return; }
  grep -qx 'machine i386' <<<"$report" || problems+=("not built for i386")
  if [[ $kind == dll ]]; then
    grep -qx 'dll' <<<"$report" || problems+=("not a DLL")
  else
    grep -qx 'dll' <<<"$report" && problems+=("a DLL, not a program")
  fi
  for export in "$@"; do
    grep -qx "export $export" <<<"$report" || problems+=("does not export $export")
  done
  while read -r import; do
    [[ -z "$import" ]] && continue
    tr '[:upper:]' '[:lower:]' <<<"$import" | grep -Eq "$system_dlls" || problems+=("imports $import")
  done < <(sed -n 's/^import //p' <<<"$report")
  if ((${#problems[@]})); then
    printf 'FAIL %s: %s\n' "$(basename "$file")" "$(IFS=';'; echo "${problems[*]}")"
    failed=1
  else
    echo "ok   $(basename "$file")"
  fi
}

check_program build/win32/host/panelhost.exe exe zt84_host_clock
check_program build/win32/host/adf2mod.dll dll Adf2Activate Adf2Deactivate Adf2SetFrequency Adf2IsActive Adf2Failure \
  Adf2Frequency Adf2Signal Adf2BearingMagRelative Adf2BearingMag Adf2BearingTrue Adf2Id Adf2Distance Adf2StandInReset
exit $failed
