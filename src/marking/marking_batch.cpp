#include "marking/marking_batch.h"

#include "bank/program_folder.h"
#include "marking/class_list.h"
#include "marking/exam_record.h"
#include "marking/grade_list.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

/// The exam records the pages name: the one given, or those of the exams folder, read once.
class RecordShelf {
public:
    explicit RecordShelf(MarkingResult& result) : m_result(result) {}

    std::string loadGiven(const fs::path& path) {
        ExamRecordReading reading = ReadExamRecordFile(path);
        if (!reading.record)
            return "no se puede leer el registro del examen «" + Utf8FromPath(path) +
                   "»: " + reading.error;
        m_given = true;
        keep(std::move(*reading.record));
        return {};
    }

    void useFolder(const fs::path& folder) { m_folder = folder; }

    const ExamRecord* find(std::string_view exam) {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_byExam.find(std::string(exam)); it != m_byExam.end())
            return it->second;
        if (!m_given && !m_folderRead) {
            m_folderRead = true;
            readFolder();
            if (const auto it = m_byExam.find(std::string(exam)); it != m_byExam.end())
                return it->second;
        }
        return nullptr;
    }

private:
    void keep(ExamRecord record) {
        if (m_byExam.count(record.exam))
            return;
        m_result.records.push_back(std::make_unique<ExamRecord>(std::move(record)));
        m_byExam[m_result.records.back()->exam] = m_result.records.back().get();
    }

    void readFolder() {
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json" && it->is_regular_file(ec))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            if (ExamRecordReading reading = ReadExamRecordFile(file); reading.record)
                keep(std::move(*reading.record));
    }

    MarkingResult& m_result;
    std::mutex m_mutex;
    std::map<std::string, const ExamRecord*> m_byExam;
    fs::path m_folder;
    bool m_given = false;
    bool m_folderRead = false;
};

/// Reads every page on `threads` threads; progress from the calling thread.
bool readPages(const std::vector<ScanPage>& pages, const RecordLookup& records, unsigned threads,
               const MarkingProgress& progress, std::vector<PageRead>& reads) {
    reads.assign(pages.size(), PageRead{});
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    const auto work = [&] {
        ScanPageLoader loader;
        while (!stop) {
            const std::size_t k = next++;
            if (k >= pages.size())
                break;
            cv::Mat grey;
            std::string why;
            PageRead read;
            if (loader.load(pages[k], grey, why)) {
                read = ReadSheetImage(grey, records);
            } else {
                read.problem = PageProblem::Unreadable;
                read.why = why;
            }
            read.source = pages[k];
            reads[k] = std::move(read);
            ++done;
            wake.notify_one();
        }
        wake.notify_one();
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, pages.size()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);
    std::size_t reported = static_cast<std::size_t>(-1);
    while (true) {
        const std::size_t now = done;
        if (now != reported) {
            reported = now;
            if (progress && !progress(now, pages.size()))
                stop = true;
        }
        if (now >= pages.size() || stop)
            break;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(50));
    }
    for (std::thread& worker : workers)
        worker.join();
    return !stop;
}

std::string answersOf(const PageRead& page) {
    std::string answers;
    for (const QuestionRead& q : page.questions)
        answers += q.answer();
    return answers;
}

bool sameReading(const PageRead& a, const PageRead& b) {
    return answersOf(a) == answersOf(b) && a.number == b.number;
}

std::string pageWord(int page) {
    return "la página " + std::to_string(page);
}

/// A sheet being put together from its pages.
struct SheetParts {
    MarkedSheet sheet;
    std::map<int, std::size_t> pages; ///< page of the sheet -> index in the reads
    int pageCount = 1;
    bool personal = false;
};

void assemble(MarkingResult& result, std::vector<SheetParts>& parts) {
    std::map<std::string, std::size_t> personal; // exam|version|student -> part
    std::map<std::string, std::size_t> open;     // exam|version -> the last anonymous sheet
    for (std::size_t k = 0; k < result.pages.size(); ++k) {
        const PageRead& page = result.pages[k];
        const std::string label = page.source.label();
        if (!page.read()) {
            result.notes.push_back({label, page.why});
            continue;
        }
        const SheetCode& code = *page.code;
        const std::string versionKey = code.exam + "|" + code.version;
        std::optional<std::size_t> into;
        if (code.student) {
            const std::string key = versionKey + "|" + *code.student;
            if (const auto it = personal.find(key); it != personal.end()) {
                into = it->second;
            } else {
                parts.push_back({});
                into = parts.size() - 1;
                personal[key] = *into;
                parts.back().personal = true;
                parts.back().sheet.number = *code.student;
                const SheetPage& layout = page.record->pages[std::size_t(page.layout)];
                if (layout.studentName)
                    parts.back().sheet.name = *layout.studentName;
            }
        } else if (code.page == 1) {
            parts.push_back({});
            into = parts.size() - 1;
            open[versionKey] = *into;
        } else if (const auto it = open.find(versionKey); it != open.end()) {
            into = it->second;
        }
        if (!into) {
            result.notes.push_back({label, pageWord(code.page) + " de una hoja de la versión " +
                                               code.version + " sin su primera página"});
            continue;
        }
        SheetParts& part = parts[*into];
        if (part.pages.empty()) {
            part.sheet.exam = code.exam;
            part.sheet.version = code.version;
            part.sheet.record = page.record;
            part.pageCount = code.pageCount;
        }
        if (const auto had = part.pages.find(code.page); had != part.pages.end()) {
            const PageRead& first = result.pages[had->second];
            if (sameReading(first, page)) {
                result.notes.push_back({label, "página escaneada dos veces (la misma que " +
                                                   first.source.label() + "); se cuenta una vez"});
            } else {
                result.notes.push_back({label, "página escaneada dos veces con lecturas distintas "
                                               "(la otra es " +
                                                   first.source.label() + ")"});
                part.sheet.warnings.push_back(pageWord(code.page) +
                                              " está escaneada dos veces y las lecturas no "
                                              "coinciden: " +
                                              first.source.label() + " y " + label);
            }
            continue;
        }
        part.pages[code.page] = k;
        if (part.sheet.sheet.empty() || code.page == 1)
            part.sheet.sheet = label;
    }
}

void scoreSheets(MarkingResult& result, std::vector<SheetParts>& parts,
                 const std::optional<DecisionsReading>& decisions, const ScoringRules& rules) {
    for (SheetParts& part : parts) {
        MarkedSheet& sheet = part.sheet;
        const RecordVersion* version = sheet.record->version(sheet.version);
        if (!version)
            continue;
        std::string answers(version->questions.size(), '?');
        for (int p = 1; p <= part.pageCount; ++p) {
            const auto it = part.pages.find(p);
            if (it == part.pages.end()) {
                sheet.warnings.push_back("falta " + pageWord(p) + " de la hoja");
                result.notes.push_back({sheet.sheet, "falta " + pageWord(p) + " de la hoja"});
                continue;
            }
            sheet.pages.push_back(it->second);
            const PageRead& page = result.pages[it->second];
            for (const QuestionRead& q : page.questions)
                if (q.question >= 1 && std::size_t(q.question) <= answers.size())
                    answers[std::size_t(q.question - 1)] = q.answer();
            if (p == 1 && !part.personal)
                sheet.number = page.number;
        }
        std::vector<bool> decided(answers.size(), false);
        if (decisions) {
            if (const auto it = decisions->sheets.find(sheet.sheet);
                it != decisions->sheets.end()) {
                const SheetDecision& decision = it->second;
                if (!part.personal && !decision.number.empty() &&
                    decision.number.find_first_of("?_") == std::string::npos)
                    sheet.number = decision.number;
                for (const auto& [number, cell] : decision.answers) {
                    if (number < 1 || std::size_t(number) > answers.size())
                        continue;
                    const std::string& letters =
                        version->questions[std::size_t(number - 1)].letters;
                    char value = 0;
                    if (cell.empty())
                        value = ' ';
                    else if (cell == "*" || cell == "?")
                        value = cell[0];
                    else if (cell.size() == 1) {
                        const char lower = (cell[0] >= 'A' && cell[0] <= 'Z')
                                               ? char(cell[0] - 'A' + 'a')
                                               : cell[0];
                        if (letters.find(lower) != std::string::npos)
                            value = lower;
                    }
                    if (value == 0 || value == '?')
                        continue;
                    char& answer = answers[std::size_t(number - 1)];
                    if (answer != value) {
                        answer = value;
                        decided[std::size_t(number - 1)] = true;
                    }
                }
            }
        }
        sheet.answers = answers;
        sheet.score = ScoreSheet(*version, answers, rules);
        for (std::size_t q = 0; q < sheet.score.questions.size(); ++q)
            sheet.score.questions[q].decided = decided[q];
        if (!part.personal && sheet.number.find_first_of("?_") != std::string::npos)
            sheet.warnings.push_back("número de alumno sin leer del todo (" + sheet.number + ")");
        if (sheet.score.doubtful > 0)
            sheet.warnings.push_back(
                std::to_string(sheet.score.doubtful) +
                (sheet.score.doubtful == 1 ? " respuesta dudosa" : " respuestas dudosas"));
        int multiple = 0;
        for (const ScoredQuestion& q : sheet.score.questions)
            multiple += q.outcome == Outcome::Multiple ? 1 : 0;
        if (multiple > 0)
            result.notes.push_back(
                {sheet.sheet,
                 std::to_string(multiple) +
                     (multiple == 1 ? " pregunta con varias marcas"
                                    : " preguntas con varias marcas") +
                     (rules.multipleWrong ? ", contadas como fallo" : ", contadas en blanco")});
    }
}

/// The same number on two sheets of an exam: the same sheet scanned twice when every answer
/// agrees, else two students who wrote one number.
void checkNumbers(MarkingResult& result, std::vector<SheetParts>& parts) {
    std::map<std::string, std::vector<std::size_t>> byNumber;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const MarkedSheet& sheet = parts[k].sheet;
        if (!parts[k].personal && !sheet.number.empty() &&
            sheet.number.find_first_of("?_") == std::string::npos)
            byNumber[sheet.exam + "|" + sheet.number].push_back(k);
    }
    std::set<std::size_t> dropped;
    for (const auto& [key, list] : byNumber) {
        if (list.size() < 2)
            continue;
        for (std::size_t i = 1; i < list.size(); ++i) {
            MarkedSheet& first = parts[list[0]].sheet;
            MarkedSheet& other = parts[list[i]].sheet;
            if (other.version == first.version && other.answers == first.answers) {
                result.notes.push_back({other.sheet, "hoja escaneada dos veces (la misma que " +
                                                         first.sheet + "); se cuenta una vez"});
                dropped.insert(list[i]);
            } else {
                const std::string message = "el número " + first.number +
                                            " está en dos hojas: " + first.sheet + " y " +
                                            other.sheet;
                first.warnings.push_back(message);
                other.warnings.push_back(message);
            }
        }
    }
    std::vector<SheetParts> kept;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (!dropped.count(k))
            kept.push_back(std::move(parts[k]));
    parts = std::move(kept);
}

void computeStatistics(MarkingResult& result) {
    std::map<std::pair<const ExamRecord*, std::string>, std::vector<const MarkedSheet*>> byVersion;
    for (const MarkedSheet& sheet : result.sheets)
        if (!sheet.absent && sheet.record)
            byVersion[{sheet.record, sheet.version}].push_back(&sheet);
    for (const auto& [key, sheets] : byVersion) {
        const RecordVersion* version = key.first->version(key.second);
        std::vector<const MarkedSheet*> ranked(sheets);
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const MarkedSheet* a, const MarkedSheet* b) {
                             return a->score.points > b->score.points;
                         });
        const std::size_t group = (ranked.size() * 27 + 99) / 100;
        for (std::size_t q = 0; q < version->questions.size(); ++q) {
            const RecordQuestion& question = version->questions[q];
            QuestionStatistics s;
            s.version = version->letter;
            s.number = question.number;
            s.file = question.file;
            s.letters = question.letters;
            s.right = question.right.value_or(0);
            s.chosen.assign(question.letters.size(), 0);
            int right = 0;
            for (const MarkedSheet* sheet : sheets) {
                const char a = q < sheet->answers.size() ? sheet->answers[q] : '?';
                if (a == ' ')
                    ++s.blank;
                else if (a == '*')
                    ++s.multiple;
                else if (a == '?')
                    ++s.doubtful;
                else if (const std::size_t at = question.letters.find(a); at != std::string::npos)
                    ++s.chosen[at];
                right += (question.right && a == *question.right) ? 1 : 0;
            }
            s.shareRight = sheets.empty() ? 0 : double(right) / double(sheets.size());
            if (ranked.size() >= 4 && question.right) {
                int upper = 0, lower = 0;
                for (std::size_t i = 0; i < group; ++i) {
                    upper += ranked[i]->answers[q] == *question.right ? 1 : 0;
                    lower += ranked[ranked.size() - 1 - i]->answers[q] == *question.right ? 1 : 0;
                }
                s.discrimination = double(upper - lower) / double(group);
            }
            result.statistics.push_back(s);
        }
    }
}

} // namespace

bool MarkingResult::needsTeacher() const {
    if (!notes.empty())
        return true;
    for (const MarkedSheet& sheet : sheets)
        if (!sheet.absent && sheet.needsReview())
            return true;
    return false;
}

MarkingResult MarkScans(const MarkingRequest& request, const MarkingProgress& progress) {
    MarkingResult result;
    RecordShelf shelf(result);
    if (request.record) {
        if (std::string error = shelf.loadGiven(*request.record); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
    } else {
        shelf.useFolder(request.examsFolder);
    }
    std::optional<ClassListReading> classList;
    if (request.classList) {
        classList = ReadClassListFile(*request.classList);
        if (!classList->error.empty()) {
            result.error = "no se puede leer la lista de la clase «" +
                           Utf8FromPath(*request.classList) + "»: " + classList->error;
            return result;
        }
    }
    std::optional<DecisionsReading> decisions;
    if (request.decisions) {
        std::ifstream in(*request.decisions, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            result.error = "no se puede leer «" + Utf8FromPath(*request.decisions) + "»";
            return result;
        }
        decisions = ReadDecisions(bytes);
        if (!decisions->error.empty()) {
            result.error = "no se pueden leer las decisiones de «" +
                           Utf8FromPath(*request.decisions) + "»: " + decisions->error;
            return result;
        }
    }

    const ScanListing listing = ListScanPages(request.scans);
    for (const ScanProblem& problem : listing.problems)
        result.notes.push_back({Utf8FromPath(problem.file), problem.reason});
    if (listing.pages.empty()) {
        result.error = "no hay ninguna página que leer";
        return result;
    }
    const RecordLookup lookup = [&shelf](std::string_view exam) { return shelf.find(exam); };
    if (!readPages(listing.pages, lookup, request.threads, progress, result.pages)) {
        result.cancelled = true;
        return result;
    }

    std::vector<SheetParts> parts;
    assemble(result, parts);
    scoreSheets(result, parts, decisions, request.rules);
    checkNumbers(result, parts);

    if (classList) {
        std::map<std::string, std::string> names;
        for (const ClassStudent& student : classList->students)
            names[student.number] = student.name;
        std::set<std::string> seen;
        for (SheetParts& part : parts) {
            MarkedSheet& sheet = part.sheet;
            if (sheet.number.empty() || sheet.number.find_first_of("?_") != std::string::npos)
                continue;
            if (const auto it = names.find(sheet.number); it != names.end()) {
                if (sheet.name.empty())
                    sheet.name = it->second;
                seen.insert(sheet.number);
            } else {
                sheet.warnings.push_back("el número " + sheet.number +
                                         " no está en la lista de la clase");
            }
        }
        for (SheetParts& part : parts)
            result.sheets.push_back(std::move(part.sheet));
        for (const ClassStudent& student : classList->students) {
            if (seen.count(student.number))
                continue;
            MarkedSheet absent;
            absent.sheet = "no presentado";
            absent.number = student.number;
            absent.name = student.name;
            absent.absent = true;
            result.sheets.push_back(std::move(absent));
        }
    } else {
        for (SheetParts& part : parts)
            result.sheets.push_back(std::move(part.sheet));
    }
    for (const MarkedSheet& sheet : result.sheets)
        for (const std::string& warning : sheet.warnings)
            if (warning.find("dos veces") == std::string::npos)
                result.notes.push_back({sheet.sheet, warning});
    computeStatistics(result);
    return result;
}
