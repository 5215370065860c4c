#include "screen_tests.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The look the program runs with.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    int failed = 0;
    for (auto* run : {RunStartScreenTests, RunGroupSelectionScreenTests, RunTestScreenTests,
                      RunQuestionViewTests, RunRoadTests, RunAppTests, RunControlPlacesTests, RunBankScreenTests})
        failed += run(argc, argv);
    return failed == 0 ? 0 : 1;
}
