#!/usr/bin/env bash
# Installs what Raffolo needs on Debian 12 and builds it in ./build.
#   setup.sh run    what building and running need; builds the program only.
#   setup.sh test   adds what the tests need (test and benchmark libraries,
#                   clang for fuzzing, validators, the Windows cross-compiler
#                   and Wine, Python for the second draw checker); builds
#                   everything.
# Safe to run again: installed packages are skipped, the build folder is
# configured once (again for the tests, which switch them on), and ninja
# rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
purpose="${1:-run}"

packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev xdg-utils libssl-dev libicu-dev)
if [ "$purpose" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev
             clang libclang-rt-14-dev sqlite3 e2fsprogs coreutils
             desktop-file-utils appstream dpkg-dev python3
             g++-mingw-w64-x86-64-posix wine64)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$purpose" = test ]; then
  cmake --preset tests >/dev/null
  cmake --build build -j "$(nproc)"
else
  # A build folder made by either purpose builds the program as it is.
  if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset program
  fi
  cmake --build build -j "$(nproc)" --target raffolo
fi
