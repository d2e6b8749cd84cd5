#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time.
# A crash or a broken invariant fails the run and leaves the reproducer in build-fuzz/crashes/.
# Arguments name the targets to run (fuzz_par_gen ...); without any, every target runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD:-build-fuzz}

CXX=clang++ CC=clang cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCFR117_WERROR=ON \
    -DCFR117_GUI=OFF -DCFR117_TESTS=OFF -DCFR117_BENCH=OFF -DCFR117_FUZZ=ON -DCFR117_SANITIZE=ON -DCFR117_TWIN=OFF >/dev/null
cmake --build "$build"

mkdir -p "$build/crashes" "$build/corpus"
# The targets' project folders: libFuzzer ends a timed run without removing them itself.
scratch=$(mktemp -d -p /dev/shm cfr117-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Each process makes its own project folder in it (named by its process id).
export CFR117_FUZZ_DIR=$scratch
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd "$build/bin" && ls fuzz_*))
# Each target runs single-threaded for its own time: FUZZ_JOBS of them at once (one per core by
# default) give each the same number of runs as one after the other, in a fraction of the wait.
jobs=${FUZZ_JOBS:-$(nproc)}

run_target() {
    local name=$1 target="$build/bin/$1"
    [ -x "$target" ] || { echo "no fuzz target $name" >"$build/$name.log"; return 1; }
    local seeds="tests/fuzz/corpus/${name#fuzz_}" work="$build/corpus/$name"
    mkdir -p "$work"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/crashes/$name-")
    [ -f "tests/fuzz/fuzz.dict" ] && args+=(-dict=tests/fuzz/fuzz.dict)
    local corpora=("$work")
    [ -d "$seeds" ] && corpora+=("$seeds")
    ASAN_OPTIONS=detect_leaks=1 "$target" "${args[@]}" "${corpora[@]}" \
        >"$build/$name.log" 2>&1
}

echo "== ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    (if run_target "$name"; then echo ok; else echo failed; fi >"$scratch/$name.result") &
    running=$((running + 1))
done
wait

status=0
for name in "${targets[@]}"; do
    echo "== $name"
    if [ "$(cat "$scratch/$name.result" 2>/dev/null)" != ok ]; then
        echo "FAILED: $name (see $build/$name.log and $build/crashes/)"
        tail -n 40 "$build/$name.log"
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "$build/$name.log" | tail -n 3 || true
done
exit $status
