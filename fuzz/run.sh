#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for SECONDS seconds on its seed
# corpus (fuzz/corpus/<target>/). Fails on the first target that finds a crash, a leak, a report
# of the sanitizers or a broken check; the input that did it is left in build/fuzz/artifacts/.
#
#   fuzz/run.sh SECONDS [TARGET...]     every target, or only those named
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift

install_missing cmake make pkg-config clang-14 libclang-rt-14-dev zlib1g-dev libxml2-dev

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_FUZZ=ON -DQUORVANE_GUI=OFF -DQUORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target quorvane_fuzzers -j "$(nproc)"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for t in "$build"/fuzz-bin/*_fuzzer; do targets+=("$(basename "$t")"); done
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
    seeds=fuzz/corpus/$target
    # New inputs go to a work corpus in the build folder; the seeds in the repository stay as
    # they are.
    work=$build/corpus/$target
    mkdir -p "$work"
    [ -d "$seeds" ] || { echo "no seed corpus $seeds" >&2; exit 1; }
    echo "== $target: ${seconds}s =="
    if ! "$build/fuzz-bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "$seeds" >"$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log" >&2
        echo "$target failed; the input is in $build/artifacts/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$target.log" | tail -n 2 || true
done
echo "Every fuzz target ran ${seconds}s without a finding."
