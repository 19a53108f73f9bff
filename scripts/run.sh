#!/usr/bin/env bash
# Sets up and builds the programs, then starts one: NALF_it (the worksheet),
# or with the argument "analisi" NALF_it Analisi.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
case "${1:-}" in
  "") exec build/src/NALF_it ;;
  analisi) exec build/src/NALF_it-analisi ;;
  *) echo "usage: bash scripts/run.sh [analisi]" >&2; exit 2 ;;
esac
