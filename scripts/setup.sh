#!/usr/bin/env bash
# Installs the Debian packages that are missing for a profile: "run" (build and play), "test"
# (everything the test suite, the sanitizer and cross builds need) or the name of one list
# ("web": core.txt and web.txt). The lists live in scripts/packages/: core.txt for every
# profile, every other file for "test" and its own profile.
# As root it installs them with apt-get; otherwise it prints the one line to run and stops.
set -euo pipefail
profile=${1:-test}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/packages/core.txt")
if [ "$profile" = test ]; then
  for f in "$here"/packages/*.txt; do
    [ "$f" = "$here/packages/core.txt" ] || lists+=("$f")
  done
elif [ "$profile" != run ]; then
  lists+=("$here/packages/$profile.txt")
fi
wanted=$(sed -e 's/#.*//' "${lists[@]}" | xargs -n1 | sort -u)

needsI386=0
missing=()
# Names that installed packages provide count as installed (nodejs from another source
# provides npm).
provided=$(dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null |
  sed -n 's/^install ok installed|//p' | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort -u)
for p in $wanted; do
  case "$p" in *:i386) needsI386=1 ;; esac
  if grep -qxF "$p" <<<"$provided"; then
    continue
  fi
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
