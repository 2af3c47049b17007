#!/usr/bin/env bash
# The names the static library puts into a program that links it:
#   checkSymbols.sh LIBYMMUSIC_A
# Every global symbol it defines (strong or weak) must be one of the interface functions (api/ymmusic.map), a
# member of the public YmMusic class, or inside the engine's namespace ym. Left out: the
# standard library's template instantiations and the compiler's DW.ref. helpers, which every
# C++ library defines weakly. Anything else could clash with a name of the caller's.
set -euo pipefail
lib=$1
interface=$(sed -n 's/^ *\(ymMusic[A-Za-z0-9_]*\);$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../api/ymmusic.map")
allowed="^($(echo "$interface" | paste -sd'|'))$"
# Itanium mangling: N2ym / N7YmMusic open a name in ym or in the class (K marks const members,
# ZGV guards, TV/TI/TS vtables and type information, ZZ function-local statics).
allowed+="|^_Z(N|NK|GVZN|ZN|ZNK|GVZNK|TVN|TIN|TSN|THN|TTN)(2ym|7YmMusic)"
allowed+="|^_Z(GV|TV|TI|TS)?7YmMusic"
standard="^(DW\\.ref\\.|_ZNSt|_ZNKSt|_ZSt|_ZNSa|_ZNKSa|_ZN9__gnu_cxx|_ZNK9__gnu_cxx|_ZT[VIS]St|_ZT[VIS]NSt|_ZT[VIS]N9__gnu_cxx|_ZGVZNSt)"
# Read once: grep -q on a pipe from nm ends early, and pipefail would take nm's broken pipe for
# a missing name.
defined=$(nm -g --defined-only "$lib" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u)
offenders=$(echo "$defined" | grep -Ev "$standard" | grep -Ev "$allowed" || true)
if [ -n "$offenders" ]; then
  echo "the static library defines global names outside the interface, YmMusic and namespace ym:"
  echo "$offenders" | c++filt | sed 's/^/  /'
  exit 1
fi
# And the interface is all there.
for name in $interface; do
  grep -qx "$name" <<<"$defined" || { echo "missing: $name"; exit 1; }
done
echo "static library symbols: the interface, YmMusic and namespace ym only"
