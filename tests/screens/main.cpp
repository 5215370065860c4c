#include "screen_tests.h"

#include "screens/program_style.h"

#include <QApplication>

#include <cstring>
#include <vector>

namespace {

struct ScreenTestClass {
    const char* name;
    int (*run)(int argc, char** argv);
};

// Each class is its own CTest test (tests/screens/CMakeLists.txt), so a failure names its screen.
constexpr ScreenTestClass Classes[] = {
    {"StartScreen", RunStartScreenTests},
    {"GroupSelectionScreen", RunGroupSelectionScreenTests},
    {"TestScreen", RunTestScreenTests},
    {"QuestionView", RunQuestionViewTests},
    {"Road", RunRoadTests},
    {"App", RunAppTests},
    {"ControlPlaces", RunControlPlacesTests},
    {"BankScreen", RunBankScreenTests},
    {"ImportAndHelp", RunImportAndHelpTests},
    {"Accessibility", RunAccessibilityTests},
    {"RememberedChoices", RunRememberedChoicesTests},
#ifdef QUORVANE_WITH_MARKING
    {"MarkingScreen", RunMarkingScreenTests},
#endif
};

} // namespace

/// `screens_tests [CLASS] [Qt Test options]`: the one class named first, else every class.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The look the program runs with.
    QApplication::setStyle(screens::CreateProgramStyle());

    std::vector<char*> arguments(argv, argv + argc);
    const ScreenTestClass* only = nullptr;
    if (arguments.size() > 1)
        for (const ScreenTestClass& known : Classes)
            if (std::strcmp(arguments[1], known.name) == 0)
                only = &known;
    if (only != nullptr)
        arguments.erase(arguments.begin() + 1);
    const int count = int(arguments.size());

    int failed = 0;
    for (const ScreenTestClass& test : Classes)
        if (only == nullptr || only == &test)
            failed += test.run(count, arguments.data());
    return failed == 0 ? 0 : 1;
}
