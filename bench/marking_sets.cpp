// The marking benchmark's sets and judge:
//
//   quorvane_bench_marking make copier|phone|jpeg|pdf DIR SHEETS SEED
//       an exam record (DIR/examen.quorvane.json), the scans of SHEETS students' sheets
//       (DIR/escaneos/, or DIR/lote.pdf for "pdf") and what each sheet holds (DIR/plan.csv).
//       copier: 150 to 600 dpi, colour, grey and 1-bit, JPEG 30 to 95, turned up to 15 degrees
//       and now and then upside down; phone: photos on a desk, tilted up to 25 degrees, uneven
//       light, shadows, blur, noise; jpeg: a copier's pages at 200 dpi, grey JPEG, a file each;
//       pdf: the same in one scanned PDF; copierpdf: the copier's conditions in 1-bit only,
//       its pages in one scanned PDF (as a copier's scan-to-PDF delivers them). In every set
//       one sheet in a hundred is scanned twice and the pages come in a shuffled order.
//   quorvane_bench_marking judge DIR/plan.csv NOTAS.csv
//       compares the corrector's grade list with the plan; prints one JSON object.
//   quorvane_bench_marking time PROGRAM ARGS...
//       runs a program, prints {"ms": ..., "cpu_ms": ..., "max_rss_kib": ..., "status": ...}:
//       wall time, processor time of all its threads, peak memory, exit status.

#include "marking/exam_record.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// How students of the sets mark: mostly full fills, with every other way now and then.
PenHabits classHabits() {
    PenHabits habits;
    habits.strokes = {{PenStroke::Full, 80}, {PenStroke::Most, 6}, {PenStroke::OffCentre, 4},
                      {PenStroke::Light, 4}, {PenStroke::Half, 2}, {PenStroke::Tick, 2},
                      {PenStroke::Cross, 2}};
    habits.blank = 0.05;
    habits.multiple = 0.01;
    habits.voided = 0.01;
    return habits;
}

int make(const std::string& kind, const fs::path& dir, int count, unsigned seed) {
    TestExamShape shape;
    shape.versions = {"A", "B", "C", "D"};
    shape.answerCounts.clear();
    for (int q = 0; q < 40; ++q)
        shape.answerCounts.push_back(q % 5 == 4 ? 5 : 4);
    shape.studentDigits = 6;
    const ExamRecord record = MakeTestRecord(shape, seed);
    writeFile(dir / "examen.quorvane.json", WriteExamRecord(record));

    struct Made {
        PlannedSheet plan;
        std::vector<std::string> scans;
        std::string extension;
    };
    std::vector<Made> made(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i; (i = next++) < count;) {
            std::mt19937 random(seed * 7919u + static_cast<unsigned>(i));
            const std::string version = shape.versions[std::size_t(i) % shape.versions.size()];
            const std::string number = std::to_string(100000 + i);
            Made& m = made[std::size_t(i)];
            m.plan = PlanSheet(record, version, std::nullopt, number, classHabits(), random);
            ScanConditions c;
            if (kind == "phone") {
                c = PhoneConditions(random);
            } else if (kind == "pdf" || kind == "jpeg") {
                c.dpi = 200;
                c.rotation = std::uniform_real_distribution<double>(-3, 3)(random);
                c.noise = 2;
                c.jpegQuality = 75;
            } else {
                c = CopierConditions(random);
                if (kind == "copierpdf") {
                    c.colour = ScanColour::Bilevel;
                    c.jpegQuality = 0;
                }
            }
            m.scans = ScanPlannedSheet(record, m.plan, c, random);
            // One sheet in a hundred through the scanner a second time, in other conditions.
            if (i % 100 == 50) {
                ScanConditions again = kind == "phone" ? PhoneConditions(random) : c;
                for (const std::string& scan : ScanPlannedSheet(record, m.plan, again, random))
                    m.scans.push_back(scan);
            }
            m.extension = c.jpegQuality > 0 && c.colour != ScanColour::Bilevel ? ".jpg" : ".png";
        }
    };
    std::vector<std::thread> threads;
    // A 600 dpi page takes some hundreds of megabytes on its way: a few at a time.
    for (unsigned t = 0; t < std::min(6u, std::max(1u, std::thread::hardware_concurrency())); ++t)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();

    // Every page, shuffled.
    std::vector<std::pair<std::string, std::string>> pages; // extension, bytes
    std::ofstream plan(dir / "plan.csv", std::ios::binary);
    for (const Made& m : made) {
        plan << m.plan.number << ";" << m.plan.version << ";" << m.plan.answers << "\n";
        for (const std::string& scan : m.scans)
            pages.push_back({m.extension, scan});
    }
    std::mt19937 shuffle(seed);
    std::shuffle(pages.begin(), pages.end(), shuffle);
    if (kind == "pdf" || kind == "copierpdf") {
        std::vector<std::string> scans;
        for (auto& page : pages)
            scans.push_back(std::move(page.second));
        if (!WriteScanPdf(dir / "lote.pdf", scans, record.paper)) {
            std::fprintf(stderr, "cannot write the PDF\n");
            return 1;
        }
    } else {
        for (std::size_t k = 0; k < pages.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "%05zu", k);
            writeFile(dir / "escaneos" / (name + pages[k].first), pages[k].second);
        }
    }
    std::printf("{\"sheets\": %d, \"pages\": %zu}\n", count, pages.size());
    return 0;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

/// Sheets read, right with no review, flagged for review, and silent errors: sheets (and marks)
/// that the grade list gives wrong without a "?" or a warning. A sheet is flagged when any of
/// its answers is "?" or its number is not wholly read; the grade list does not carry the other
/// warnings, so a sheet the corrector warned about otherwise counts against it.
int judge(const fs::path& planFile, const fs::path& notesFile) {
    std::map<std::string, std::pair<std::string, std::string>> plan; // number -> version, answers
    std::istringstream planText(readFile(planFile));
    for (std::string line; std::getline(planText, line);) {
        const std::vector<std::string> f = split(line, ';');
        if (f.size() >= 3)
            plan[f[0]] = {f[1], f[2]};
    }
    std::string notes = readFile(notesFile);
    if (notes.rfind("\xEF\xBB\xBF", 0) == 0)
        notes.erase(0, 3);
    std::istringstream lines(notes);
    std::string line;
    std::getline(lines, line); // the heading
    int rows = 0, right = 0, flagged = 0, silentSheets = 0, silentMarks = 0, unknown = 0;
    std::map<std::string, int> seen;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = split(line, ';');
        if (f.size() < 10)
            continue;
        ++rows;
        const std::string& number = f[1];
        std::string answers;
        for (std::size_t k = 10; k < f.size(); ++k)
            answers += f[k].empty() ? ' ' : f[k][0];
        const bool doubtful = answers.find('?') != std::string::npos ||
                              number.find_first_of("?_") != std::string::npos;
        const auto it = plan.find(number);
        if (doubtful) {
            ++flagged;
            if (it != plan.end()) {
                ++seen[number];
                for (std::size_t q = 0; q < it->second.second.size() && q < answers.size(); ++q)
                    if (answers[q] != '?' && answers[q] != it->second.second[q])
                        ++silentMarks;
            }
            continue;
        }
        if (it == plan.end()) {
            ++unknown; // a number misread as another student's: silent
            ++silentSheets;
            continue;
        }
        ++seen[number];
        int wrong = f[3] != it->second.first ? 1 : 0;
        for (std::size_t q = 0; q < it->second.second.size(); ++q)
            wrong += (q >= answers.size() || answers[q] != it->second.second[q]) ? 1 : 0;
        if (wrong == 0)
            ++right;
        else {
            ++silentSheets;
            silentMarks += wrong;
        }
    }
    int twice = 0, missing = 0;
    for (const auto& [number, _] : plan) {
        const auto it = seen.find(number);
        if (it == seen.end())
            ++missing;
        else if (it->second > 1)
            ++twice;
    }
    std::printf("{\"planned\": %zu, \"rows\": %d, \"right\": %d, \"flagged\": %d, "
                "\"silent_sheets\": %d, \"silent_marks\": %d, \"unknown_numbers\": %d, "
                "\"counted_twice\": %d, \"missing\": %d}\n",
                plan.size(), rows, right, flagged, silentSheets, silentMarks, unknown, twice,
                missing);
    return 0;
}

int timeProgram(char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("{\"ms\": %.1f, \"cpu_ms\": %.1f, \"max_rss_kib\": %ld, \"status\": %d}\n", ms,
                cpu, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 6)
        return make(argv[2], argv[3], std::atoi(argv[4]),
                    static_cast<unsigned>(std::atoi(argv[5])));
    if (mode == "judge" && argc == 4)
        return judge(argv[2], argv[3]);
    if (mode == "time" && argc >= 3)
        return timeProgram(argv + 2);
    std::fprintf(stderr, "usage: see the head of bench/marking_sets.cpp\n");
    return 2;
}
