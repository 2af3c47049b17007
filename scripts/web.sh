#!/usr/bin/env bash
# The web player: installs what is missing, builds the wasm preset (the engine in WebAssembly,
# its module and the page, in build/wasm/player/) and serves that folder on
# http://127.0.0.1:8000/ until Ctrl-C. YM_WEB_PORT chooses another port.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh web
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$(nproc)"
exec node web/tools/serve.mjs build/wasm/player "${YM_WEB_PORT:-8000}" 127.0.0.1
