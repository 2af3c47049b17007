#!/usr/bin/env bash
# What users install: the Debian packages and the Windows kits made by scripts/package.sh,
# installed and used as a user would (packaging/tests/checkDebs.sh, checkKits.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash scripts/package.sh
native=${YM_NATIVE_BUILD_DIR:-build/release}
cmake --build build/mingw --target windowLockWine -j "$(nproc)"
cmake --build "$native" --target checkCapture -j "$(nproc)"
reference=$(mktemp /tmp/ymmusic-reference.XXXXXX)
trap 'rm -f "$reference"' EXIT
status=0
bash packaging/tests/checkDebs.sh build/packages "$reference" || status=1
if [ -s "$reference" ]; then
  bash packaging/tests/checkKits.sh build/packages "$reference" \
    build/mingw/tests/windows/windowLockWine.exe "$native/tests/checkCapture" || status=1
else
  echo "FAIL no native reference render: the Windows kits are not checked"; status=1
fi
exit $status
