#!/usr/bin/env bash
# Builds the benchmarks in release, runs every case on the sample bank and on a generated large
# bank (a group of 1,000 question files of 26 answers each), times quorvane-examen against pandoc
# on the same 256-question exam, measures the exam maker's peak memory and prints one table.
#
#   bench/run.sh            the whole run
#   REPETITIONS=N RUNS=N    repetitions of each benchmark case / runs of each whole process
set -euo pipefail
[ -n "${BENCH_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing "${QUORVANE_BUILD_PACKAGES[@]}" libbenchmark-dev pandoc hyperfine time jq

repetitions=${REPETITIONS:-7}
runs=${RUNS:-20}
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Building in $build..." >&2
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON -DQUORVANE_TESTS=OFF &&
    cmake --build "$build" -j "$(nproc)"; } >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    echo "The build failed." >&2
    exit 1
fi

bin=$build/bin                 # the program, the exam maker and the sample program folder
benchbin=$build/bench-bin      # the benchmark programs
large=$work/grande
"$benchbin/quorvane_bench_make_bank" "$large" "$work/examen.md"

export QT_QPA_PLATFORM=offscreen
bench_args=(--bank "sample=$bin" --bank "large=$large"
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
    --benchmark_enable_random_interleaving=true --benchmark_out_format=json)
echo "Running the core cases..." >&2
run_cases() { # PROGRAM OUTPUT_JSON
    if ! "$1" "${bench_args[@]}" --benchmark_out="$2" >"$work/cases.log" 2>&1; then
        tail -n 20 "$work/cases.log" >&2
        echo "$1 failed." >&2
        exit 1
    fi
}
run_cases "$benchbin/quorvane_bench" "$work/core.json"
if [ -x "$benchbin/quorvane_bench_screens" ]; then
    echo "Running the screen cases..." >&2
    run_cases "$benchbin/quorvane_bench_screens" "$work/screens.json"
fi

# Whole processes: the exam maker against pandoc on the same content, and the program's start-up.
examen=("$bin/quorvane-examen" --carpeta "$large" --grupo Examen --preguntas 256 --semilla 1
    --salida "$work/examen.docx")
echo "Timing quorvane-examen and pandoc..." >&2
# hyperfine -N splits its command line as a shell would, without starting one.
quoted() { printf '%q ' "$@"; }
hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/examen.json" \
    "$(quoted "${examen[@]}")" >/dev/null 2>&1 || true
pandoc_runs=$(((runs + 3) / 4))  # pandoc takes seconds a run
hyperfine -N --style none --warmup 1 --runs "$pandoc_runs" --export-json "$work/pandoc.json" \
    "$(quoted pandoc "$work/examen.md" -o "$work/pandoc.docx")" >/dev/null 2>&1 || true
peak_kb=$(/usr/bin/time -v "${examen[@]}" 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}') || true

# The program quits once its start screen has been painted for the first time
# (QUORVANE_QUIT_WHEN_SHOWN=1): the whole process, from exec to exit, bounds the time to the
# first shown window from above.
startup_json=
if [ -x "$bin/quorvane" ]; then
    echo "Timing the start-up..." >&2
    if QUORVANE_QUIT_WHEN_SHOWN=1 timeout 30 "$bin/quorvane" >/dev/null 2>&1; then
        QUORVANE_QUIT_WHEN_SHOWN=1 hyperfine -N --style none --warmup 3 --runs "$runs" \
            --export-json "$work/startup.json" "$(quoted "$bin/quorvane")" >/dev/null 2>&1 &&
            startup_json=$work/startup.json
    else
        echo "The program did not quit by itself once shown: start-up not measured." >&2
    fi
fi

# ---- the table ----------------------------------------------------------------------------
# The median entry of a benchmark case, as JSON; nothing when the case did not run.
median_of() { # NAME
    local f
    for f in "$work"/core.json "$work"/screens.json; do
        if [ -f "$f" ]; then
            jq -c --arg n "$1" '[.benchmarks[]? | select(.run_name == $n)]
                | (map(select(.aggregate_name == "median")) + map(select(.run_type == "iteration")))
                | .[0] // empty' "$f"
        fi
    done | head -n1
}
# Median of a benchmark case in milliseconds.
case_ms() { # NAME
    median_of "$1" |
        jq -r '.real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit])'
}
# The size a case ran on, when it says: questions × answers of each.
case_size() { # NAME
    median_of "$1" | jq -r 'if .questions then "\(.questions) × \(.answers_each)" else "" end'
}
process_ms() { # HYPERFINE_JSON
    [ -f "$1" ] && jq -r '.results[0].median * 1000' "$1" 2>/dev/null || true
}
fmt() { # MS
    [ -z "$1" ] && { echo "n/a"; return; }
    awk -v v="$1" 'BEGIN { if (v < 0.01) printf "%.4f ms", v; else if (v < 1) printf "%.3f ms", v;
        else if (v < 100) printf "%.2f ms", v; else printf "%.0f ms", v }'
}
verdict() { # VALUE LIMIT [above]: met when VALUE < LIMIT (or VALUE >= LIMIT with "above")
    [ -z "$1" ] && { echo "not measured"; return; }
    awk -v v="$1" -v l="$2" -v d="${3:-below}" 'BEGIN {
        ok = (d == "above") ? (v >= l) : (v < l); print ok ? "met" : "**missed**" }'
}
cell() { # NAME
    local ms size
    ms=$(case_ms "$1")
    size=$(case_size "$1")
    if [ -n "$size" ] && [ -n "$ms" ]; then echo "$(fmt "$ms") ($size)"; else fmt "$ms"; fi
}
row() { # CASE SAMPLE_NAME LARGE_NAME TARGET_MS; no SAMPLE_NAME: a case that reads no bank
    local large_ms sample="—" large target="—" result="—"
    large_ms=$(case_ms "$3")
    large=$(cell "$3")
    if [ -n "$2" ]; then sample=$(cell "$2"); else large="$large (no bank)"; fi
    if [ -n "$4" ]; then
        target="< $4 ms"
        result=$(verdict "$large_ms" "$4")
    fi
    echo "| $1 | $sample | $large | $target | $result |"
}

examen_ms=$(process_ms "$work/examen.json")
pandoc_ms=$(process_ms "$work/pandoc.json")
ratio=
[ -n "$examen_ms" ] && [ -n "$pandoc_ms" ] &&
    ratio=$(awk -v q="$examen_ms" -v p="$pandoc_ms" 'BEGIN { printf "%.0f", p / q }')
startup_ms=$(process_ms "$startup_json")
peak_mb=
[ -n "$peak_kb" ] && peak_mb=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')

machine=$(lscpu 2>/dev/null | awk -F: '/^Model name/ {sub(/^[ \t]+/, "", $2); print $2; exit}')
echo
echo "Machine: ${machine:-unknown processor}, $(nproc) cores."
echo "Medians of $repetitions repetitions (benchmark cases) and of $runs runs (whole processes; pandoc $pandoc_runs)."
echo "Sample bank: its largest group; large bank: 1,000 files of 26 answers. Sizes: questions × answers."
echo
echo "| Case | Sample bank | Large bank | Target | Result |"
echo "|---|---|---|---|---|"
row "DistinctDraw, full order of 256" "" "DistinctDraw/256" ""
row "DistinctDraw, full order of 10,000" "" "DistinctDraw/10000" 5
row "ReadQuestionFile, one file" "ReadQuestionFile/sample" "ReadQuestionFile/large" ""
row "BuildTest of 256 questions (page cache)" "BuildTest/sample" "BuildTest/large" 5
row "ComposeExamDocument into a counting recorder" "ComposeExamDocument/sample" \
    "ComposeExamDocument/large" 1
row "Whole document path (compose, automation, word processor, .docx)" "DocumentPath/sample" \
    "DocumentPath/large" 20
row "… of which typing into the embedded word processor" "TypeIntoWordProcessor/sample" \
    "TypeIntoWordProcessor/large" ""
row "… of which writing the .docx" "WriteDocx/sample" "WriteDocx/large" ""
row "Test screen \"Inicio\" (offscreen)" "Inicio/sample" "Inicio/large" 150
echo "| Start-up to the first shown window (whole process) | $(fmt "$startup_ms") | — | < 400 ms | $(verdict "$startup_ms" 400) |"
echo "| quorvane-examen, 256 × 26 exam (whole process) | — | $(fmt "$examen_ms") | — | — |"
echo "| pandoc, the same exam from Markdown (whole process) | — | $(fmt "$pandoc_ms") | — | — |"
echo "| pandoc / quorvane-examen | — | ${ratio:-n/a}× | ≥ 50× | $(verdict "$ratio" 50 above) |"
echo "| quorvane-examen peak memory (max RSS) | — | ${peak_mb:-n/a} MB | < 30 MB | $(verdict "$peak_mb" 30) |"
