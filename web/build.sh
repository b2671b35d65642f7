#!/usr/bin/env bash
# Builds the WebAssembly reader and the npm package into web/dist/: the library alone, compiled
# with Debian's Emscripten (installed here when missing) in build-wasm/ of the repository.
# Idempotent: a second run rebuilds only what changed.
#
#   web/build.sh            # installs what is missing, builds web/dist/
#   web/build.sh --test     # also what the web tests need: Chromium, ffmpeg, zint, npm packages
#   web/build.sh [--test] --deps-only   # installs what is missing, builds nothing (fails when it cannot)
#
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
build="${WEB_BUILD_DIR:-$root/build-wasm}"

packages=(emscripten node-acorn libstb-dev nlohmann-json3-dev cmake make)
# Node with npm: the machine's own when it has one, else Debian's.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
testing=false deps_only=false
for argument in "$@"; do
  case "$argument" in
  --test) testing=true ;;
  --deps-only) deps_only=true ;;
  *) echo "usage: web/build.sh [--test] [--deps-only]" >&2; exit 2 ;;
  esac
done
if $testing; then
  packages+=(chromium ffmpeg zint)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if $deps_only; then
  command -v emcc >/dev/null
  exit 0
fi

# Debian's Emscripten finds its JavaScript dependencies (acorn) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
launcher=()
# ccache in its preprocessor mode: the headers of web/wasm/compat shadow the C library's, which its
# direct mode does not notice when one is added.
export CCACHE_NODIRECT=1
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# -O2 keeps the module quick; exceptions are WebAssembly's own (the library reports errors by them).
flags="-O2 -DNDEBUG -fwasm-exceptions"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBARCODE_LIBRARY_ONLY=ON -DBARCODE_PYTHON=OFF \
  "-DCMAKE_CXX_FLAGS_RELEASE=$flags" "-DCMAKE_C_FLAGS_RELEASE=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-O2 -fwasm-exceptions" "${launcher[@]}" >/dev/null
flock /tmp/build.lock cmake --build "$build" -j2 --target readbarcode_wasm -- ${WEB_MAKE_FLAGS:-}

mkdir -p "$web/dist"
cp "$build/web/wasm/readbarcode-wasm.mjs" "$build/web/wasm/readbarcode-wasm.wasm" "$web/dist/"
cp "$web"/src/*.js "$web"/src/*.d.ts "$web/dist/"
echo "web/build.sh: built $web/dist"

if $testing; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
