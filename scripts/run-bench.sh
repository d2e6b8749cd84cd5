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
# Start of the main window beside a bare Qt window of its size: 12 alternating runs under a private
# Xvfb, medians, the main window within 1.5 times the bare one.
if [ -x "$build/bin/cfr117-map-time" ] && [ -x "$build/bin/cfr117" ]; then
    echo "== start of the main window (exec to first window mapped, X events)"
    if command -v Xvfb >/dev/null 2>&1; then
        scratch=$(mktemp -d)
        mkdir "$scratch/program"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
        xvfb=$!
        for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
        DISPLAY=:$(head -n 1 "$scratch/display") QT_QPA_PLATFORM=xcb "$build/bin/cfr117-map-time" 12 1.5 \
            "main window" "$build/bin/cfr117 --program-dir $scratch/program" \
            "bare Qt window" "$build/bin/cfr117-bare-window" || status=1
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
        rm -rf "$scratch"
    else
        echo "Xvfb is missing (scripts/install-deps.sh installs it)" >&2
        status=1
    fi
fi
# The desk twin: each figure beside its floor, on 127.0.0.1.
if [ -f "$build/twin/dist/bench/bench.js" ]; then
    echo "== desk twin"
    CFR117_TWIN_TEST_PKI=$build/twin-test-pki node "$build/twin/dist/bench/bench.js" || status=1
fi
exit $status
