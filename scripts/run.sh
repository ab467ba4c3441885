#!/usr/bin/env bash
# Installs what is missing, builds, and starts Raffolo in the current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
exec "$root/build/src/raffolo"
