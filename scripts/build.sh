#!/usr/bin/env bash
# Configures and builds the default preset, with the OWFS plugin only when TORVANE_OWFS=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${TORVANE_PRESET:-default}
cmake --preset "$preset" -DTORVANE_OWFS="${TORVANE_OWFS:-OFF}" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
