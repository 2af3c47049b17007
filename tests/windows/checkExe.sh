#!/usr/bin/env bash
# What the Windows program's file promises, read from its PE headers with MinGW's binutils.
#
#   checkExe.sh YMPLAYER_EXE SOURCE_DIR
#
# - a 32-bit x86 desktop (GUI) program;
# - the 19 interface functions exported as _ymMusicCompute ... at ordinals 1 to 19, numbered
#   in the alphabetical order of the exported names, each export leading to its function;
# - system DLLs only, the wave output from winmm, and the start-up's system calls;
# - one resource: the process manifest, byte for byte app/ymplayer.manifest.
# Prints one line per check and a closing count; exits non-zero when a check fails.
set -uo pipefail
exe=$1
src=$2
objdump=i686-w64-mingw32-objdump
nm=i686-w64-mingw32-nm
objcopy=i686-w64-mingw32-objcopy
work=$(mktemp -d /tmp/ymplayer-exe.XXXXXX)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; shift; for line in "$@"; do echo "     $line"; done; failed=$((failed + 1)); }

"$objdump" -p "$exe" >"$work/headers" || { echo "checkExe: cannot read $exe" >&2; exit 2; }
headers=$work/headers
field() { awk -v key="$1" '$1 == key { print $2; exit }' "$headers"; }

# The program's kind.
if grep -q 'file format pei-i386' "$headers" && grep -q '^Magic.*(PE32)' "$headers"; then
  pass "a 32-bit x86 program"
else
  fail "a 32-bit x86 program" "$(grep -m1 'file format' "$headers")"
fi
if grep -q '^Subsystem.*(Windows GUI)' "$headers"; then
  pass "a desktop program without a console"
else
  fail "a desktop program without a console" "$(grep -m1 '^Subsystem' "$headers")"
fi

# Exports. The expected table comes from the program's own module-definition file (the 19 of
# version 1.0: the program exports none of the later additions), sorted.
sed -n 's/^ *\(_ymMusic[A-Za-z]*\) = .*$/\1/p' "$src/api/ymmusic.def" | LC_ALL=C sort |
  awk '{ print NR, $1 }' >"$work/expected"
base=$(awk '/^Export Address Table -- Ordinal Base/ { print $NF; exit }' "$headers")
# "[Ordinal/Name Pointer] Table" lines: [ordinal - base] name
awk -v base="${base:-0}" '
  /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && /^\t\[ *[0-9]+\] / { gsub(/[][]/, " "); print $1 + base, $2; next }
  on && NF == 0 { exit }' "$headers" | sort -n >"$work/exported"
if [ "$(wc -l <"$work/expected")" -eq 19 ] && cmp -s "$work/expected" "$work/exported"; then
  pass "the 19 functions exported at ordinals 1 to 19 in alphabetical order"
else
  fail "the 19 functions exported at ordinals 1 to 19 in alphabetical order" \
    "$(diff "$work/expected" "$work/exported" | head -n 20 | tr '\n' ' ')"
fi
# Each export's address must be that of the function of the same (underscored) C name.
imageBase=$((16#$(field ImageBase)))
awk '/^Export Address Table -- Ordinal Base/ { on = 1; next }
     on && /\+base\[/ { gsub(/[][]/, " "); print $3, $4; next }
     on && NF == 0 { exit }' "$headers" >"$work/addresses" # ordinal RVA
"$nm" "$exe" | awk '$2 == "T" { print $3, $1 }' >"$work/symbols"          # name address
wrong=()
while read -r ordinal name; do
  rva=$(awk -v o="$ordinal" '$1 == o { print $2 }' "$work/addresses")
  symbol=$(awk -v n="$name" '$1 == n { print $2; exit }' "$work/symbols")
  if [ -z "$rva" ] || [ -z "$symbol" ] || [ $((imageBase + 16#$rva)) -ne $((16#$symbol)) ]; then
    wrong+=("$name (ordinal $ordinal): export ${rva:-none}, function ${symbol:-none}")
  fi
done <"$work/exported"
if [ ${#wrong[@]} -eq 0 ] && [ -s "$work/exported" ]; then
  pass "every export leads to its function"
else
  fail "every export leads to its function" "${wrong[@]}"
fi

# Imports: system DLLs only; the wave output is the system's own.
awk '/^\tDLL Name: / { print tolower($3) }' "$headers" | sort -u >"$work/dlls"
allowed="comctl32.dll kernel32.dll msvcrt.dll ole32.dll user32.dll winmm.dll"
others=$(comm -23 "$work/dlls" <(tr ' ' '\n' <<<"$allowed" | sort))
missing=$(comm -13 "$work/dlls" <(tr ' ' '\n' <<<"$allowed" | sort))
if [ -z "$others" ] && [ -z "$missing" ]; then
  pass "imports exactly $allowed"
else
  fail "imports exactly $allowed" "also: ${others:-none}" "missing: ${missing:-none}"
fi
awk '/^\tDLL Name: / { dll = tolower($3); next }
     dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3 }' "$headers" | sort -u >"$work/imports"
needed="winmm.dll waveOutOpen
winmm.dll waveOutPrepareHeader
winmm.dll waveOutWrite
winmm.dll waveOutUnprepareHeader
winmm.dll waveOutReset
winmm.dll waveOutClose
user32.dll MessageBoxW
user32.dll EnumWindows
user32.dll EnableWindow
user32.dll SetWindowPos
comctl32.dll InitCommonControlsEx
ole32.dll CoInitialize
kernel32.dll GetModuleHandleW
kernel32.dll HeapCreate
kernel32.dll HeapDestroy
kernel32.dll ExitProcess"
absent=$(comm -23 <(sort <<<"$needed") "$work/imports" | tr '\n' ',')
if [ -z "$absent" ]; then
  pass "the wave output, message box and start-up calls come from the system"
else
  fail "the wave output, message box and start-up calls come from the system" "not imported: $absent"
fi

# The one resource: type 24 (manifest), name 1 (the process manifest).
resources=$(awk '/^The .rsrc Resource Directory section:/ { on = 1; next }
                 on && /Entry: ID:/ { sub(/,$/, "", $4); printf "%s ", $4 } on && NF == 0 { exit }' "$headers")
leaf=$(awk '/^The .rsrc Resource Directory section:/ { on = 1; next }
            on && /Leaf: Addr:/ { gsub(/,/, ""); print $4, $6; exit }' "$headers")
manifestOk=0
if [ "$resources" = "0x000018 0x000001 0x000409 " ] && [ -n "$leaf" ]; then
  read -r leafRva leafSize <<<"$leaf"
  sectionVma=$("$objdump" -h "$exe" | awk '$2 == ".rsrc" { print $4 }')
  "$objcopy" -O binary --only-section=.rsrc "$exe" "$work/rsrc"
  offset=$((leafRva - (16#$sectionVma - imageBase)))
  tail -c +$((offset + 1)) "$work/rsrc" | head -c $((leafSize)) >"$work/manifest"
  cmp -s "$work/manifest" "$src/app/ymplayer.manifest" && manifestOk=1
fi
if [ "$manifestOk" = 1 ]; then
  pass "the process manifest is the only resource"
else
  fail "the process manifest is the only resource" "resource entries: ${resources:-none}"
fi

echo "windows program file: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
