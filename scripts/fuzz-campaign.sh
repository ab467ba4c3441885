#!/usr/bin/env bash
# Runs a fuzzing campaign over every libFuzzer target (or those named):
#
#   scripts/fuzz-campaign.sh --runs 1000000        # inputs per target
#   scripts/fuzz-campaign.sh --seconds 900 fuzz_files
#
# Builds the targets in ./build-fuzz (clang; see fuzz/CMakeLists.txt), then
# runs each in turn on its grown corpus, build-fuzz/campaign/<target>/corpus:
# made on the first campaign from a copy of the repository's seed corpus
# (fuzz/corpus/<target>/), kept and grown by later campaigns, and merged down
# to the inputs that add coverage at the end of each. The repository's seed
# corpus is never written to. Findings (crash-*, timeout-*, leak-*, oom-*)
# go to build-fuzz/campaign/findings/<target>/; each target's output is in
# build-fuzz/campaign/<target>.log. Prints inputs per second for each target
# and exits non-zero when any target found something or failed.
#
# Options: --runs N | --seconds S (default --runs 100000), --timeout S (per
# input, default 10), --no-build (use the targets already built), --fresh
# (start the grown corpus again from the seed corpus).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs=100000
seconds=""
timeout=10
build=1
fresh=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --seconds) seconds="$2"; runs=""; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --fresh) fresh=1; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if [ "$build" = 1 ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "The fuzz targets need clang (clang++ is not installed)." >&2
    exit 2
  fi
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz -j "$(nproc)" --target fuzz/all
fi
if [ ${#targets[@]} -eq 0 ]; then
  while IFS= read -r -d '' target; do
    targets+=("$(basename "$target")")
  done < <(find build-fuzz/fuzz -maxdepth 1 -type f -perm -u+x -name 'fuzz_*' -print0 | sort -z)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets in build-fuzz/fuzz." >&2
  exit 2
fi

campaign="$root/build-fuzz/campaign"
findings="$campaign/findings"
mkdir -p "$findings"
if [ -n "$runs" ]; then length=(-runs="$runs"); said="$runs runs"
else length=(-max_total_time="$seconds"); said="${seconds}s"; fi

summary=()
failed=0
for name in "${targets[@]}"; do
  binary="$root/build-fuzz/fuzz/$name"
  [ -x "$binary" ] || { echo "No fuzz target $binary" >&2; exit 2; }
  corpus="$campaign/$name/corpus"
  [ "$fresh" = 1 ] && rm -rf "$corpus"
  mkdir -p "$corpus" "$findings/$name"
  # Seeds the grown corpus, and adds seeds that came since (never replacing
  # a grown input of the same name).
  if [ -d "fuzz/corpus/$name" ]; then
    find "fuzz/corpus/$name" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \;
  fi
  log="$campaign/$name.log"
  printf '\n==== %s: %s over %d inputs (%s)\n' "$name" "$said" \
    "$(find "$corpus" -type f | wc -l)" "$(date +%T)"
  start=$(date +%s.%N)
  status=0
  "$binary" "${length[@]}" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name/" "$corpus" >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  executed=${executed:-0}
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  rate=$(awk -v n="$executed" -v s="$elapsed" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2 || true)

  # Merges the grown corpus down to the inputs that add coverage.
  merged="$campaign/$name/merged"
  rm -rf "$merged"
  mkdir -p "$merged"
  if "$binary" -merge=1 -timeout="$timeout" -rss_limit_mb=2048 "$merged" "$corpus" \
       >"$campaign/$name.merge.log" 2>&1; then
    rm -rf "$corpus"
    mv "$merged" "$corpus"
  else
    rm -rf "$merged"
    echo "The merge of $name's corpus failed (see $campaign/$name.merge.log); kept it as it was." >&2
  fi

  found=$(find "$findings/$name" -maxdepth 1 -type f \
            \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    echo "$name: exit $status, $found finding(s) in $findings/$name (log: $log)" >&2
    grep -E '^(==[0-9]+==ERROR|check failed|unexpected exception|SUMMARY)' "$log" | head -5 >&2 || true
  fi
  summary+=("$(printf '%-14s %10s inputs %8ss %8s inputs/s  cov %-6s corpus %-5s findings %s' \
    "$name" "$executed" "$elapsed" "$rate" "${coverage:--}" \
    "$(find "$corpus" -type f | wc -l)" "$found")")
done

printf '\n==== Campaign (%s per target), finished %s\n' "$said" "$(date +%T)"
printf '%s\n' "${summary[@]}"
all=$(find "$findings" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' \
        -o -name 'oom-*' \) | sort)
if [ -n "$all" ]; then
  echo "Findings (each input reproduces with build-fuzz/fuzz/<target> FILE):"
  printf '  %s\n' $all
fi
exit "$failed"
