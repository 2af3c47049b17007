#!/usr/bin/env bash
# Installs the Debian packages that are missing for a profile: "run" (build and play) or "test"
# (everything the test suite, the sanitizer and cross builds need). The lists live in
# scripts/packages/: core.txt for both profiles, every other file for "test" only.
# As root it installs them with apt-get; otherwise it prints the one line to run and stops.
set -euo pipefail
profile=${1:-test}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/packages/core.txt")
if [ "$profile" = test ]; then
  for f in "$here"/packages/*.txt; do
    [ "$f" = "$here/packages/core.txt" ] || lists+=("$f")
  done
fi
wanted=$(sed -e 's/#.*//' "${lists[@]}" | xargs -n1 | sort -u)

needsI386=0
missing=()
for p in $wanted; do
  case "$p" in *:i386) needsI386=1 ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "$needsI386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  addArch=1
else
  addArch=0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

aptInstall="apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  line="sudo apt-get update && sudo $aptInstall"
  [ "$addArch" = 1 ] && line="sudo dpkg --add-architecture i386 && $line"
  echo "Some packages are missing. Install them with:" >&2
  echo "  $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$addArch" = 1 ]; then
  dpkg --add-architecture i386
fi
apt-get -o DPkg::Lock::Timeout=600 update -q
# shellcheck disable=SC2086
$aptInstall
