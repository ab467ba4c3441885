#!/usr/bin/env bash
# Installs what is missing to build and run, builds what changed, and starts
# Raffolo: in its data folder ("Raffolo" in your documents folder), or in the
# folder given as argument.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" run
# With no folder named, start from the home folder, as the desktop's
# launcher does, so that the program works in its data folder and never
# leaves its files in the checkout.
[ $# -eq 0 ] && cd "$HOME"
exec "$root/build/src/raffolo" "$@"
