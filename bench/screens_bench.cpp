// The test screen's "Inicio" on Qt's offscreen platform: a new test built and every row of the
// question view made and painted.

#include "bench_banks.h"

#include "bank/program_folder.h"
#include "bank/random_source.h"
#include "bank/test_selection.h"
#include "screens/question_view.h"
#include "screens/screen_services.h"
#include "screens/test_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

/// Runs the events a press leaves behind: the rows removed by a rebuild, the layout and the
/// paint of the window.
void SettleEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void PressInicio(benchmark::State& state, const BenchBank& bank) {
    TestSelection selection{bank.group, 256};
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
        benchmark::RegisterBenchmark(("Inicio/" + bank.label).c_str(), PressInicio, bank)
            ->Unit(benchmark::kMillisecond);
}

const bool registered = AddBenchRegistration(Register);

} // namespace
