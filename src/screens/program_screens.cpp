#include "screens/program_screens.h"

#include "screens/bank_screen.h"
#include "screens/group_selection_screen.h"
#include "screens/help_screen.h"
#ifdef QUORVANE_WITH_IMPORT
#include "screens/import_screen.h"
#endif
#ifdef QUORVANE_WITH_MARKING
#include "screens/marking_screen.h"
#endif
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include <QKeySequence>
#include <QShortcut>

namespace {

void bringForward(QWidget& window) {
    window.show();
    window.showNormal();
    window.raise();
    window.activateWindow();
}

} // namespace

ProgramScreens::ProgramScreens(ProgramFolder folder, TestSelection& selection,
                               ScreenServices services)
    : m_folder(std::move(folder)), m_selection(selection), m_services(std::move(services)) {}

ProgramScreens::~ProgramScreens() {
    delete m_start.data();
}

void ProgramScreens::start() {
    auto* start = new StartScreen(m_services);
    // Once closed, nothing shows the start screen again in the run.
    start->setAttribute(Qt::WA_DeleteOnClose);
    connect(start, &StartScreen::continueRequested, this, &ProgramScreens::showGroupSelection);
    m_start = start;
    start->load();
    start->show();
}

void ProgramScreens::showGroupSelection() {
    if (!m_groupSelection) {
        m_groupSelection =
            std::make_unique<GroupSelectionScreen>(m_folder, m_selection, m_services);
        connect(m_groupSelection.get(), &GroupSelectionScreen::acceptRequested, this,
                &ProgramScreens::showTestScreen);
        connect(m_groupSelection.get(), &GroupSelectionScreen::bankRequested, this,
                &ProgramScreens::showBankScreen);
        connect(m_groupSelection.get(), &GroupSelectionScreen::importRequested, this,
                &ProgramScreens::showImportScreen);
        connect(m_groupSelection.get(), &GroupSelectionScreen::helpRequested, this,
                &ProgramScreens::showHelp);
        connect(m_groupSelection.get(), &GroupSelectionScreen::markingRequested, this,
                &ProgramScreens::showMarkingScreen);
        // F1 opens the guide from every window of the program.
        auto* help = new QShortcut(QKeySequence::HelpContents, m_groupSelection.get());
        help->setContext(Qt::ApplicationShortcut);
        connect(help, &QShortcut::activated, this, &ProgramScreens::showHelp);
        m_groupSelection->load();
    }
    m_groupSelection->show();
    m_groupSelection->raise();
    m_groupSelection->activateWindow();
}

void ProgramScreens::showTestScreen() {
    if (!m_test) {
        m_test = std::make_unique<TestScreen>(m_folder, m_selection, m_services);
        connect(m_test.get(), &TestScreen::changeGroupRequested, this,
                &ProgramScreens::showGroupSelection);
        m_test->load();
    } else {
        // The group and count of this "ACEPTAR" are those of the next "Inicio".
        m_test->takeSelection();
    }
    m_test->show();
    m_test->raise();
    m_test->activateWindow();
}

ImportScreen* ProgramScreens::importScreen() const {
#ifdef QUORVANE_WITH_IMPORT
    return static_cast<ImportScreen*>(m_import.get());
#else
    return nullptr;
#endif
}

MarkingScreen* ProgramScreens::markingScreen() const {
#ifdef QUORVANE_WITH_MARKING
    return static_cast<MarkingScreen*>(m_marking.get());
#else
    return nullptr;
#endif
}

void ProgramScreens::showBankScreen() {
    if (!m_bank) {
        m_bank = std::make_unique<BankScreen>(m_folder);
        connect(m_bank.get(), &BankScreen::bankChanged, this, &ProgramScreens::bankChanged);
        m_bank->load();
    }
    bringForward(*m_bank);
}

void ProgramScreens::showImportScreen() {
#ifdef QUORVANE_WITH_IMPORT
    if (!m_import) {
        auto screen = std::make_unique<ImportScreen>(m_folder);
        connect(screen.get(), &ImportScreen::bankChanged, this, &ProgramScreens::bankChanged);
        m_import = std::move(screen);
    }
    importScreen()->listGroups();
    bringForward(*m_import);
#endif
}

void ProgramScreens::showHelp() {
    if (!m_help)
        m_help = std::make_unique<HelpScreen>();
    bringForward(*m_help);
}

void ProgramScreens::showMarkingScreen() {
#ifdef QUORVANE_WITH_MARKING
    if (!m_marking)
        m_marking = std::make_unique<MarkingScreen>(m_folder);
    markingScreen()->listExams();
    bringForward(*m_marking);
#endif
}

void ProgramScreens::bankChanged() {
    if (m_groupSelection)
        m_groupSelection->reloadGroups();
    if (m_bank && sender() != m_bank.get())
        m_bank->reload();
}
