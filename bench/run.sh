#!/usr/bin/env bash
# Builds the benchmarks in release, runs every case on the sample bank and on a generated large
# bank (a group of 1,000 question files of 26 answers each), and prints two tables: the whole
# exam maker side by side with its floor (bench/floor.cpp) and pandoc, time and peak memory, on
# exams of 16, 256 and 4,096 questions of 26 answers; then the cases of the core and the screens.
#
#   bench/run.sh            the whole run
#   REPETITIONS=N RUNS=N    repetitions of each benchmark case / runs of each whole process
#   JOBS=N                  parallel build jobs (all processors unless given)
set -euo pipefail
[ -n "${BENCH_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing "${QUORVANE_BUILD_PACKAGES[@]}" libbenchmark-dev pandoc hyperfine time jq unzip

repetitions=${REPETITIONS:-7}
runs=${RUNS:-20}
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Building in $build..." >&2
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON -DQUORVANE_TESTS=OFF &&
    cmake --build "$build" -j "${JOBS:-$(nproc)}"; } >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    echo "The build failed." >&2
    exit 1
fi

bin=$build/bin                 # the program, the exam maker and the sample program folder
benchbin=$build/bench-bin      # the benchmark programs
large=$work/grande
exams=$work/examenes            # a group of exactly N questions for each whole-process exam
"$benchbin/quorvane_bench_make_bank" "$large" "$work/examen.md" "$exams"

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

# Whole processes: the exam maker against its floor at each size and against pandoc on the
# 256-question exam, interleaved round by round; their peak memory from the same runs.
# Both flush what they write to disk. The documents go to a folder in memory when there is one,
# so that the figures are the programs' and not the disk's, whose flush takes from 0.3 to 30 ms
# here depending on the other users of the disk; the 256-question pair also runs on the disk.
sizes=(16 256 4096)
pandoc_runs=$(((runs + 3) / 4))  # pandoc takes seconds a run
memory=$(mktemp -d -p /dev/shm 2>/dev/null) || memory=$work
trap 'rm -rf "$work" "$memory"' EXIT
commands=$work/commands.tsv
: >"$commands"
tabbed() { local IFS=$'\t'; echo "$*"; }
for n in "${sizes[@]}"; do
    tabbed "floor$n" "$runs" "$benchbin/quorvane_bench_floor" "$exams/Preguntas/Examen$n" "$n" 1 \
        "$memory/floor$n.docx" >>"$commands"
    tabbed "examen$n" "$runs" "$bin/quorvane-examen" --carpeta "$exams" --grupo "Examen$n" \
        --preguntas "$n" --semilla 1 --salida "$memory/examen$n.docx" >>"$commands"
done
tabbed floor256disk "$runs" "$benchbin/quorvane_bench_floor" "$exams/Preguntas/Examen256" 256 1 \
    "$work/floor256.docx" >>"$commands"
tabbed examen256disk "$runs" "$bin/quorvane-examen" --carpeta "$exams" --grupo Examen256 \
    --preguntas 256 --semilla 1 --salida "$work/examen256.docx" >>"$commands"
tabbed pandoc256 "$pandoc_runs" pandoc "$work/examen.md" -o "$memory/pandoc.docx" >>"$commands"
echo "Timing quorvane-examen, its floor and pandoc..." >&2
processes_ok=
"$benchbin/quorvane_bench_processes" "$runs" "$commands" >"$work/processes.jsonl" &&
    processes_ok=1 || echo "The whole-process runs failed." >&2
# The floor counts only if it wrote the very document.xml of the exam maker.
same_document=
for n in "${sizes[@]}"; do
    if [ -n "$processes_ok" ] && cmp -s <(unzip -p "$memory/floor$n.docx" word/document.xml) \
        <(unzip -p "$memory/examen$n.docx" word/document.xml); then
        same_document+="$n "
    else
        echo "The floor's document.xml differs from quorvane-examen's at $n questions." >&2
    fi
done

# hyperfine -N splits its command line as a shell would, without starting one.
quoted() { printf '%q ' "$@"; }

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

# quorvane-banco importing a GIFT source of 2,000 and of 8,000 multiple-choice questions into a
# new group, each run into an empty one (hyperfine removes the group before each run). The
# program folder lies in memory, as the documents do, so that the figures show how the import
# grows with the questions rather than the disk's flush of every file; one run of each size
# also goes to the disk.
import_sizes=(2000 8000)
import_runs=$(((runs + 1) / 2))
import_gift() { # N FILE
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++)
        printf "::P%d:: ¿Cuánto es %d más %d?{\n\t~%d\n\t=%d#¡Bien!\n\t~%d\n\t~%d\n}\n\n",
            i, i, i, 2 * i + 1, 2 * i, 2 * i - 1, 2 * i + 2 }' >"$2"
}
import_json=()
if [ -x "$bin/quorvane-banco" ]; then
    echo "Timing quorvane-banco importar..." >&2
    for n in "${import_sizes[@]}"; do
        import_gift "$n" "$work/importar$n.gift"
        for place in memory disk; do
            folder=$memory/importar
            place_runs=$import_runs
            [ "$place" = disk ] && folder=$work/importar && place_runs=1
            mkdir -p "$folder/Preguntas"
            hyperfine -N --style none --warmup 0 --runs "$place_runs" \
                --prepare "$(quoted rm -rf "$folder/Preguntas/Importadas")" \
                --export-json "$work/import-$place-$n.json" \
                "$(quoted "$bin/quorvane-banco" importar "$work/importar$n.gift" \
                    --grupo Importadas --carpeta "$folder")" >/dev/null 2>&1 &&
                [ "$(find "$folder/Preguntas/Importadas" -name '*.txt' | wc -l)" = "$n" ] &&
                import_json+=("$place-$n") ||
                echo "quorvane-banco did not import $n questions ($place)." >&2
            rm -rf "$folder"
        done
    done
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

startup_ms=$(process_ms "$startup_json")
# A figure of one whole-process command: median_ms or max_rss_kib.
process_figure() { # NAME FIELD
    [ -f "$work/processes.jsonl" ] &&
        jq -r --arg n "$1" "select(.name == \$n) | .$2" "$work/processes.jsonl" 2>/dev/null || true
}
ratio_of() { # NUMERATOR DENOMINATOR FORMAT
    [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { printf f, a / b }'
}
mib() { # KIB
    [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }' || echo "n/a"
}

machine=$(lscpu 2>/dev/null | awk -F: '/^Model name/ {sub(/^[ \t]+/, "", $2); print $2; exit}')
echo
echo "Machine: ${machine:-unknown processor}, $(nproc) cores."
echo "Medians of $repetitions repetitions (benchmark cases) and of $runs runs (whole processes, round by round; pandoc $pandoc_runs)."
echo "Whole processes write into $( [ "$memory" = "$work" ] && echo "a folder on the disk" || echo "a folder in memory (/dev/shm)") unless said."
echo "Sample bank: its largest group; large bank: 1,000 files of 26 answers. Sizes: questions × answers."
echo
echo "| Whole process, questions × 26 answers | 16 | 256 | 4,096 | Target | Result |"
echo "|---|---|---|---|---|---|"
floor_cells= examen_cells= ratio_cells= floor_peak_cells= examen_peak_cells=
ratios_met=1 ratios_seen=0
for n in "${sizes[@]}"; do
    f=$(process_figure "floor$n" median_ms)
    e=$(process_figure "examen$n" median_ms)
    r=$(ratio_of "$e" "$f" "%.2f")
    floor_cells+=" $(fmt "$f") |"
    examen_cells+=" $(fmt "$e") |"
    if [[ " $same_document " != *" $n "* ]]; then
        ratio_cells+=" not comparable |"
        ratios_met=
    else
        ratio_cells+=" ${r:-n/a}× |"
        [ -n "$r" ] && ratios_seen=$((ratios_seen + 1))
        [ "$(verdict "$r" 1.3)" = met ] || ratios_met=
    fi
    floor_peak_cells+=" $(mib "$(process_figure "floor$n" max_rss_kib)") |"
    examen_peak_cells+=" $(mib "$(process_figure "examen$n" max_rss_kib)") |"
done
ratio_result="**missed**"
[ -n "$ratios_met" ] && [ "$ratios_seen" = 3 ] && ratio_result=met
pandoc_ms=$(process_figure pandoc256 median_ms)
examen256_ms=$(process_figure examen256 median_ms)
pandoc_ratio=$(ratio_of "$pandoc_ms" "$examen256_ms" "%.0f")
peak256=$(process_figure examen256 max_rss_kib)
peak4096=$(process_figure examen4096 max_rss_kib)
peak_result="**missed**"
[ -n "$peak256" ] && [ -n "$peak4096" ] && [ "$peak256" -le $((12 * 1024)) ] &&
    [ "$peak4096" -le $((16 * 1024)) ] && peak_result=met
echo "| Floor: the same document.xml into a .docx, zlib level 1 (bench/floor.cpp) |$floor_cells — | — |"
echo "| quorvane-examen |$examen_cells — | — |"
echo "| quorvane-examen / floor |$ratio_cells ≤ 1.3× | $ratio_result |"
disk_floor=$(process_figure floor256disk median_ms)
disk_examen=$(process_figure examen256disk median_ms)
echo "| … both written to the disk: floor, quorvane-examen, ratio | — | $(fmt "$disk_floor"), $(fmt "$disk_examen"), $(ratio_of "$disk_examen" "$disk_floor" "%.2f")× | — | — | — |"
echo "| pandoc, the same exam from Markdown | — | $(fmt "$pandoc_ms") | — | — | — |"
echo "| pandoc / quorvane-examen | — | ${pandoc_ratio:-n/a}× | — | ≥ 100× | $(verdict "$pandoc_ratio" 100 above) |"
echo "| pandoc / floor | — | $(ratio_of "$pandoc_ms" "$(process_figure floor256 median_ms)" "%.0f")× | — | — | — |"
echo "| Floor peak memory (max RSS) |$floor_peak_cells — | — |"
echo "| quorvane-examen peak memory (max RSS) |$examen_peak_cells ≤ 12 MiB at 256, ≤ 16 MiB at 4,096 | $peak_result |"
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
# A group of 5,000 files that the screen case makes for itself.
echo "| Test screen \"Inicio\", 5,000 questions (offscreen) | — | $(cell Inicio/5000) | < 300 ms | $(verdict "$(case_ms Inicio/5000)" 300) |"
echo "| Start-up to the first shown window (whole process) | $(fmt "$startup_ms") | — | < 400 ms | $(verdict "$startup_ms" 400) |"

# Questions a second of an import and how its time grows from 2,000 to 8,000 questions.
import_ms() { # PLACE N
    [[ " ${import_json[*]} " == *" $1-$2 "* ]] && process_ms "$work/import-$1-$2.json"
}
per_second() { # N MS
    [ -n "$2" ] && awk -v n="$1" -v ms="$2" 'BEGIN { printf "%.0f a second (%.2f s)", n * 1000 / ms, ms / 1000 }' || echo "n/a"
}
echo
echo "| quorvane-banco importar, GIFT, 4 answers each | 2,000 questions | 8,000 questions | 8,000 / 2,000 | Target | Result |"
echo "|---|---|---|---|---|---|"
for place in memory disk; do
    a=$(import_ms "$place" 2000)
    b=$(import_ms "$place" 8000)
    growth=$(ratio_of "$b" "$a" "%.2f")
    label="Into a group in memory (/dev/shm), median of $import_runs runs"
    [ "$memory" = "$work" ] && label="Into a group on the disk, median of $import_runs runs"
    [ "$place" = disk ] && label="… into a group on the disk, one run"
    echo "| $label | $(per_second 2000 "$a") | $(per_second 8000 "$b") | ${growth:-n/a}× | ≤ 4.5× | $(verdict "$growth" 4.5000001) |"
done

# ---- marking ------------------------------------------------------------------------------
# Sets made by the scan maker of the tests (bench/marking_sets.cpp), read by the whole
# quorvane-corrector process on every core (MARKING_THREADS=N: on N), its grade list judged
# against what the students marked. MARKING_SHEETS=N sheets in the copier set (the phone set
# has half as many).
marker=$benchbin/quorvane_bench_marking
if [ -x "$marker" ] && [ -x "$bin/quorvane-corrector" ]; then
    echo "Making the marking sets and marking them..." >&2
    sheets=${MARKING_SHEETS:-400}
    threads=()
    [ -n "${MARKING_THREADS:-}" ] && threads=(--hilos "$MARKING_THREADS")
    marking_row() { # SET DIR SCANS...: the row of a set read from SCANS
        local set=$1 dir=$2
        shift 2
        local timing judged
        timing=$("$marker" time "$bin/quorvane-corrector" "$@" "${threads[@]}" \
            --examen "$dir/examen.quorvane.json" --salida "$dir/notas.csv")
        judged=$("$marker" judge "$dir/plan.csv" "$dir/notas.csv")
        local planned rows right flagged missing silent marks ms cpu rss pages
        planned=$(jq -r .planned <<<"$judged")
        rows=$(jq -r .rows <<<"$judged")
        right=$(jq -r .right <<<"$judged")
        flagged=$(jq -r .flagged <<<"$judged")
        missing=$(jq -r .missing <<<"$judged")
        silent=$(jq -r .silent_sheets <<<"$judged")
        marks=$(jq -r .silent_marks <<<"$judged")
        ms=$(jq -r .ms <<<"$timing")
        cpu=$(jq -r .cpu_ms <<<"$timing")
        rss=$(jq -r .max_rss_kib <<<"$timing")
        pages=$(jq -r .pages "$dir/made.json")
        local share speed
        share=$(awk -v r="$right" -v p="$planned" 'BEGIN { printf "%.2f", 100 * r / p }')
        speed=$(awk -v n="$pages" -v t="$ms" -v c="$cpu" \
            'BEGIN { printf "%.1f pages/s (%.0f ms of processor a page)", n / (t / 1000), c / n }')
        echo "| $set | $rows of $planned ($pages pages) | $right ($share %) | $flagged ($missing numbers of the plan not read) | $silent sheets, $marks marks | $speed | $(mib "$rss") |"
    }
    ok=1
    make_set() { # KIND NAME SHEETS SEED
        mkdir -p "$work/$2" && "$marker" make "$1" "$work/$2" "$3" "$4" >"$work/$2/made.json" || ok=
    }
    make_set copier copier "$sheets" 7
    make_set phone phone $((sheets / 2)) 7
    # The copier's pages in 1-bit only, delivered as one scanned PDF.
    make_set copierpdf copierpdf "$sheets" 7
    # The speed sets: grey JPEG pages at 200 dpi, a file each and the same in one scanned PDF;
    # and a scanned PDF of 1,000 pages for the peak memory.
    make_set jpeg jpeg 300 8
    make_set pdf pdf 300 8
    make_set pdf pdf1000 1000 9
    if [ -n "$ok" ]; then
        echo
        echo "Marking: whole quorvane-corrector processes on ${MARKING_THREADS:-$(nproc)} threads ($(nproc) cores); sheets of 40 questions (4 and 5 answers) and a 6-digit number."
        echo
        echo "| Set | Sheets read | Right with no review | Flagged for review | Silent errors | Speed | Peak memory |"
        echo "|---|---|---|---|---|---|---|"
        marking_row "Copier: 150-600 dpi, colour/grey/1-bit, JPEG 30-95, up to 15°, upside down" "$work/copier" "$work/copier/escaneos"
        marking_row "Copier scan-to-PDF, 1-bit only: 150-600 dpi, up to 15°, upside down" "$work/copierpdf" "$work/copierpdf/lote.pdf"
        marking_row "Phone: photos on a desk, tilted up to 25°, uneven light, shadow, blur" "$work/phone" "$work/phone/escaneos"
        marking_row "JPEG files, 200 dpi grey" "$work/jpeg" "$work/jpeg/escaneos"
        marking_row "Scanned PDF, the same pages" "$work/pdf" "$work/pdf/lote.pdf"
        marking_row "Scanned PDF of 1,000 pages" "$work/pdf1000" "$work/pdf1000/lote.pdf"
        echo
        echo "Goals: silent errors 0 on every set; copier ≥ 99.5 % right with no review, phone ≥ 97 %; ≥ 50 sheets/s from 200 dpi JPEG pages and ≥ 20 pages/s from a scanned PDF; under 300 MiB for the 1,000-page PDF."
    else
        echo "The marking sets could not be made." >&2
    fi
fi
