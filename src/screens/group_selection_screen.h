#pragma once

#include "bank/program_folder.h"
#include "screens/screen_services.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
struct TestSelection;

/// The group selection screen: the question groups, the question counts, and "ACEPTAR", which
/// opens the test screen. Every choice writes the run's TestSelection.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    Form1(ProgramFolder folder, TestSelection& selection, ScreenServices services,
          QWidget* parent = nullptr);

    /// The load, before the window is first shown: places the window, lists the groups and
    /// chooses the first one, lists the counts and sets the default QuestionCount. A step that
    /// fails (no groups, no count file) is skipped.
    void Form_Load();

signals:
    /// "ACEPTAR" was pressed: the test screen is to be shown, loaded the first time only.
    void acceptRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void List1_Click(int index);
    void Combo2_Click(int index);
    void Command1_Click();
    void Form_Unload();

    ProgramFolder m_folder;
    TestSelection& m_selection;
    ScreenServices m_services;

    std::array<QLabel*, 2> Label2{};
    QListWidget* List1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command1 = nullptr;
};
