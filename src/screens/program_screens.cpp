#include "screens/program_screens.h"

#include "screens/group_selection_screen.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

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
