#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the ordinary build (./build), its whole CTest suite and the Debian
#      package;
#   2. the core and its tests cross-built for Windows with MinGW-w64
#      (./build-windows) and run under Wine, on the Windows file layer;
#   3. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (./build-asan);
#   4. when clang and fuzz/CMakeLists.txt are present, every libFuzzer target
#      (./build-fuzz), each run for a bounded time over a copy of its corpus.
# Set RAFFOLO_FUZZ_SECONDS to change the time per fuzz target (default 40),
# RAFFOLO_SKIP_WINDOWS=1, RAFFOLO_SKIP_ASAN=1 or RAFFOLO_SKIP_FUZZ=1 to leave a
# stage out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh test
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

stage() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }

stage "Tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

stage "Debian package"
# The suite's install test has checked (and, with desktop-file-utils and
# appstream installed, validated) what the package holds.
(cd build && cpack -G DEB -B package >/dev/null)
dpkg-deb --field build/package/raffolo_*.deb Package Version Depends

if [ "${RAFFOLO_SKIP_WINDOWS:-0}" != 1 ]; then
  stage "Windows build of the core and its tests (MinGW-w64)"
  cmake --preset windows >/dev/null
  cmake --build build-windows -j "$jobs" --target coreTests
  stage "Core tests on the Windows file layer, under Wine"
  # A Wine prefix of its own in the build folder (made on the first run);
  # no Mono or Gecko installers, no debug chatter.
  WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    ctest --test-dir build-windows --output-on-failure --timeout 1800
fi

if [ "${RAFFOLO_SKIP_ASAN:-0}" != 1 ]; then
  stage "Sanitizer build"
  cmake --preset sanitizers >/dev/null
  cmake --build build-asan -j "$jobs"
  stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if [ "${RAFFOLO_SKIP_FUZZ:-0}" = 1 ]; then
  :
elif [ ! -f fuzz/CMakeLists.txt ]; then
  stage "Fuzzing skipped: fuzz/CMakeLists.txt is not there"
elif ! command -v clang++ >/dev/null 2>&1; then
  stage "Fuzzing skipped: clang is not installed"
else
  stage "Fuzz targets"
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz/all
  seconds="${RAFFOLO_FUZZ_SECONDS:-40}"
  ran=0
  while IFS= read -r -d '' target; do
    name="$(basename "$target")"
    # A target's seed corpus is fuzz/corpus/<target name>/. The fuzzer adds
    # to a copy, never to the repository's own files (longer campaigns, with
    # a grown corpus of their own: scripts/fuzz-campaign.sh).
    corpus="fuzz/corpus/$name"
    work="$(mktemp -d)"
    if [ -d "$corpus" ]; then
      find "$corpus" -maxdepth 1 -type f -exec cp {} "$work/" \;
    fi
    stage "Fuzzing $name for ${seconds}s over $(find "$work" -type f | wc -l) inputs"
    artifacts="$root/build-fuzz/artifacts/$name/"
    mkdir -p "$artifacts"
    status=0
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$work" || status=$?
    rm -rf "$work"
    if [ "$status" -ne 0 ]; then
      echo "Fuzz target $name failed (exit $status); the input is in $artifacts" >&2
      exit "$status"
    fi
    ran=$((ran + 1))
  done < <(find build-fuzz/fuzz -maxdepth 1 -type f -perm -u+x -name 'fuzz_*' -print0 | sort -z)
  echo "Fuzz targets run: $ran"
fi
stage "All tests passed"
