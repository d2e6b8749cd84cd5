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
export CFR117_FUZZ_DIR=$scratch
status=0
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd "$build/bin" && ls fuzz_*))
for name in "${targets[@]}"; do
    target="$build/bin/$name"
    [ -x "$target" ] || { echo "no fuzz target $name"; status=1; continue; }
    seeds="tests/fuzz/corpus/${name#fuzz_}"
    work="$build/corpus/$name"
    mkdir -p "$work"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build/crashes/$name-")
    [ -f "tests/fuzz/fuzz.dict" ] && args+=(-dict=tests/fuzz/fuzz.dict)
    corpora=("$work")
    [ -d "$seeds" ] && corpora+=("$seeds")
    echo "== $name for ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=1 "$target" "${args[@]}" "${corpora[@]}" >"$build/$name.log" 2>&1; then
        echo "FAILED: $name (see $build/$name.log and $build/crashes/)"
        tail -n 40 "$build/$name.log"
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "$build/$name.log" | tail -n 3 || true
done
exit $status
