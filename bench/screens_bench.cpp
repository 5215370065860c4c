// The test screen's "Inicio" on Qt's offscreen platform: a new test built, shown in the question
// view and painted. On the banks given on the command line (up to 256 questions), and on a group
// of 5,000 question files of 26 answers made here, for a test of 5,000 rows.

#include "bench_banks.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_selection.h"
#include "screens/question_view.h"
#include "screens/screen_services.h"
#include "screens/test_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Runs the events a press leaves behind: the rows removed by a rebuild, the layout and the
/// paint of the window.
void SettleEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void PressInicio(benchmark::State& state, const BenchBank& bank, std::int16_t count) {
    // No more than the group has: a shorter test than asked is said in a message box, which
    // would wait for a click here.
    const std::size_t files =
        ListQuestionFiles(ProgramFolder(bank.programFolder), bank.group).size();
    count = std::int16_t(std::min<std::size_t>(std::size_t(count), files));
    TestSelection selection{bank.group, count};
    ScreenServices services;
    services.createRandomSource = [] { return std::make_unique<EngineRandomSource>(31); };
    TestScreen form(ProgramFolder(bank.programFolder), selection, services);
    form.load();
    form.show();
    SettleEvents();
    auto* inicio = form.findChild<QPushButton*>(QStringLiteral("buildButton"));
    auto* view = form.findChild<QuestionView*>();
    if (!inicio || !view) {
        state.SkipWithError("the test screen has no \"Inicio\" or no question view");
        return;
    }
    inicio->click(); // the first build; every later press removes its rows first
    SettleEvents();
    for (auto _ : state) {
        inicio->click();
        SettleEvents();
    }
    const std::vector<TestQuestion> shown = view->shownQuestions();
    std::size_t answers = 0;
    for (const TestQuestion& question : shown)
        answers = std::max(answers, question.answers.size());
    state.counters["questions"] = static_cast<double>(view->rowCount());
    state.counters["answers_each"] = static_cast<double>(answers);
    if (view->rowCount() == 0)
        state.SkipWithError("\"Inicio\" showed no rows");
}

/// A program folder with one group of `files` question files of 26 answers each, made once for
/// the run and removed at exit.
BenchBank ThousandsBank(int files) {
    static QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const std::filesystem::path group = root / "Preguntas" / "Miles";
    std::filesystem::create_directories(group);
    for (int q = 1; q <= files; ++q) {
        std::string name = "p";
        name += std::to_string(q);
        name += ".txt";
        std::ofstream out(group / name, std::ios::binary);
        out << "id" << q << "\r\n\r\n¿Cuál de las afirmaciones sobre el caso " << q
            << " es la más adecuada según lo explicado en clase?\r\n";
        for (int a = 1; a <= 26; ++a)
            out << "Respuesta " << a << " del caso " << q << ", que conviene leer con atención\r\n";
    }
    return BenchBank{"5000", root, "Miles"};
}

void Register(const std::vector<BenchBank>& banks) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane_bench_screens";
    static char* argv[] = {name, nullptr};
    // Left alive to the end: destroyed among the static objects at exit it would outlive parts
    // of Qt that it still uses.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    for (const BenchBank& bank : banks)
        benchmark::RegisterBenchmark(("Inicio/" + bank.label).c_str(), PressInicio, bank,
                                     std::int16_t(256))
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Inicio/5000", PressInicio, ThousandsBank(5000),
                                 std::int16_t(5000))
        ->Unit(benchmark::kMillisecond);
}

const bool registered = AddBenchRegistration(Register);

} // namespace
