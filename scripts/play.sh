#!/usr/bin/env bash
# Builds the stand-in engine, the game library and the host, then runs the game headless.
# Any arguments go to the host, e.g. scripts/play.sh --frames 600
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target mirkel_host
exec build/default/mirkel_host "$@"
