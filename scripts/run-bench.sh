#!/usr/bin/env bash
# Runs every benchmark binary of a build folder.
set -euo pipefail
build=${1:-build}
status=0
for bench in "$build"/bin/cfr117_bench "$build"/bin/gui_bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    if [[ $(basename "$bench") == gui_bench_* ]]; then
        QT_QPA_PLATFORM=offscreen "$bench" || status=1
    else
        "$bench" || status=1
    fi
done
exit $status
