#pragma once

#include "bank/program_folder.h"
#include "screens/screen_services.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
struct LastPart;
struct TestSelection;

/// The group selection screen: the question groups, the question counts, and "ACEPTAR", which
/// opens the test screen. "Añadir al examen" makes the chosen group, with the count, a part of a
/// test of several groups; the parts are listed in their order, and can be moved and removed.
/// Every choice writes the run's TestSelection.
class GroupSelectionScreen final : public QWidget {
    Q_OBJECT

public:
    GroupSelectionScreen(ProgramFolder folder, TestSelection& selection, ScreenServices services,
                         QWidget* parent = nullptr);

    /// The load, before the window is first shown: places the window, lists the groups and
    /// chooses the first one, lists the counts and sets the default QuestionCount; the last
    /// test's group and count instead, when kept and the group is still there; and lists the
    /// parts the TestSelection already holds, or else the last test's parts whose groups are
    /// still there. A step that fails (no groups, no count file) is skipped.
    void load();

    /// Lists the groups again (after the bank changed), keeping the chosen one when it is still
    /// there.
    void reloadGroups();

signals:
    /// "ACEPTAR" was pressed: the test screen is to be shown, loaded the first time only.
    void acceptRequested();
    /// "Banco de preguntas", "Importar", "Corregir" and "?" were pressed.
    void bankRequested();
    void importRequested();
    void markingRequested();
    void helpRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseGroup(int index);
    void chooseCount(int index);
    void acceptSelection();
    void rememberSelection();
    void restoreParts(const std::vector<LastPart>& kept);
    int rowOfGroup(const std::string& name) const;
    void showCount(std::int16_t count);
    void addPart();
    void movePart(int step);
    void removePart();
    void listParts(int current);
    void updatePartButtons();
    bool groupHasQuestions(const std::string& group, bool asPart);
    void listGroups(const std::string& chosen, bool announce);
    bool takeTypedCount();
    bool bankHasTheChosenGroupsQuestions();
    bool chosenGroupAndCountCanBeDrawn();

    ProgramFolder m_folder;
    TestSelection& m_selection;
    ScreenServices m_services;

    QLabel* m_groupHeading = nullptr;
    QLabel* m_countHeading = nullptr;
    QListWidget* m_groupList = nullptr;
    QComboBox* m_countBox = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_addPartButton = nullptr; // "Añadir al examen"
    QLabel* m_partsHeading = nullptr;
    QListWidget* m_partList = nullptr; // the parts of a test of several groups, in order
    QPushButton* m_partUpButton = nullptr;
    QPushButton* m_partDownButton = nullptr;
    QPushButton* m_removePartButton = nullptr;
    QPushButton* m_bankButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_markingButton = nullptr;
    QPushButton* m_helpButton = nullptr;

    bool m_countTyped = false;    // the count box shows a text typed since the last choice
    bool m_refusingCount = false; // the message about a typed count is up
};
