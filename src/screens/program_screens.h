#pragma once

#include "bank/program_folder.h"
#include "screens/screen_services.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class BankScreen;
class GroupSelectionScreen;
class HelpScreen;
class ImportScreen;
class MarkingScreen;
class TestScreen;
class StartScreen;
struct TestSelection;

/// The road of one run through the three screens: the start screen, then the group selection
/// (loaded once), then the test screen (loaded once, brought to the front by every "ACEPTAR").
class ProgramScreens final : public QObject {
    Q_OBJECT

public:
    ProgramScreens(ProgramFolder folder, TestSelection& selection, ScreenServices services);
    ~ProgramScreens() override;

    /// Loads and shows the start screen, and nothing else.
    void start();

    /// The screens, once loaded; the start screen only until it has closed.
    StartScreen* startScreen() const { return m_start; }
    GroupSelectionScreen* groupSelectionScreen() const { return m_groupSelection.get(); }
    TestScreen* testScreen() const { return m_test.get(); }
    /// The bank, import, help and marking windows, once opened.
    BankScreen* bankScreen() const { return m_bank.get(); }
    ImportScreen* importScreen() const;
    HelpScreen* helpScreen() const { return m_help.get(); }
    MarkingScreen* markingScreen() const;

private:
    void showGroupSelection();
    void showTestScreen();
    void showBankScreen();
    void showImportScreen();
    void showHelp();
    void showMarkingScreen();
    void bankChanged();

    ProgramFolder m_folder;
    TestSelection& m_selection;
    ScreenServices m_services;
    QPointer<StartScreen> m_start;
    std::unique_ptr<GroupSelectionScreen> m_groupSelection;
    std::unique_ptr<TestScreen> m_test;
    std::unique_ptr<BankScreen> m_bank;
    // The import and marking screens exist only in builds with their libraries.
    std::unique_ptr<QWidget> m_import;
    std::unique_ptr<HelpScreen> m_help;
    std::unique_ptr<QWidget> m_marking;
};
