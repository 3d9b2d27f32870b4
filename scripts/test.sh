#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Tests run headless: no window, no sound device.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
cd build
ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" --timeout 600
