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
# The desk twin: each figure beside its floor, on 127.0.0.1.
if [ -f "$build/twin/dist/bench/bench.js" ]; then
    echo "== desk twin"
    CFR117_TWIN_TEST_PKI=$build/twin-test-pki node "$build/twin/dist/bench/bench.js" || status=1
fi
exit $status
