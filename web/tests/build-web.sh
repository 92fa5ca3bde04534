#!/usr/bin/env bash
# Builds the web preset for the browser tests; exit status 77 (a skip) without emscripten.
set -euo pipefail
cd "$1"
if ! command -v emcc >/dev/null || ! command -v emcmake >/dev/null; then
  echo "SKIP: emscripten is not installed (Debian package emscripten)"
  exit 77
fi
# Debian's emscripten finds its acorn under node's system folder only when told.
export NODE_PATH=/usr/share/nodejs
scripts/fetch-opl-source || true
cmake --preset web >/dev/null
cmake --build --preset web -j 4
