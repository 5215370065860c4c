#pragma once

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/test_question.h"
#include "bank/test_selection.h"
#include "document/layout_options.h"
#include "screens/screen_services.h"
#include "settings/format_row.h"
#include "settings/format_settings_store.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QuestionView;
class RandomSource;
class TestAssembly;
struct LastTest;

/// The test screen: the format panel (five format rows with their "GUARDAR" buttons and the
/// layout options, "Versiones", "Clave" and "Hojas de respuestas"), the question view with "Inicio"
/// and its scroll buttons, the Word button, "Cambiar grupo" and the exit button, in a window with
/// a title bar that names the test; closing it by the window system ends the program, as the exit
/// button does after its question.
class TestScreen final : public QWidget {
    Q_OBJECT

public:
    TestScreen(ProgramFolder folder, TestSelection& selection, ScreenServices services,
               QWidget* parent = nullptr);
    ~TestScreen() override;

    /// The load, before the window is first shown: places the window, seeds the generator,
    /// lists the chosen group's question files and draws the first picks, fills the font and
    /// size lists, loads the saved format rows and hides "Línea entre columnas". A step that
    /// fails is skipped.
    void load();

    /// True once "Inicio" has built a test since the load.
    bool TestBuilt() const;

    /// Takes the group and the count of the run's TestSelection, as "ACEPTAR" left them: the
    /// next "Inicio" draws from them. A new group's question files are listed and its first
    /// picks drawn; the test shown stays until then. The load takes them the first time.
    void takeSelection();

signals:
    /// "Cambiar grupo" was pressed: the group selection screen is to come to the front.
    void changeGroupRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateColumnLineCheck();
    void updateAnswersRow();
    void saveRow(int r);
    void saveQuestionToBank(int i);
    bool askToLeave();
    void makeDocument();
    bool makeAnswerSheets(const std::vector<SectionedTest>& versions, QString& where);
    std::vector<std::pair<QCheckBox*, std::optional<bool>*>> keptTicks(LastTest& last);
    void restoreChoices();
    void rememberChoices();
    void buildTest();
    void showRowsAbove();
    void showRowsBelow();
    void updateScrollButtons();
    void updateTitle();
    void layOutForHeight(int height);
    void sayWhatTheDocumentCannotHold(const std::vector<SectionedTest>& all, int versions);
    /// What one group of a build gave: its files, the count asked and the questions built,
    /// and the files to tell the teacher of. The group is empty for a test of one group.
    struct BuildReport {
        std::string group;
        std::size_t files = 0;
        int asked = 0;
        std::size_t built = 0;
        std::vector<QuestionFileWarning> fileWarnings;
        QuestionFileList cutFiles, tooManyAnswersFiles, severalRightFiles;
    };
    void sayWhatTheBuildLeftOut(const std::vector<BuildReport>& reports);

    FormatRow formatRow(int r) const;
    FormatRows formatRows() const;
    LayoutOptions layoutOptions() const;
    void addVersionOptions();
    int versionCount() const;
    void setFocusOrder();

    ProgramFolder m_folder;
    TestSelection& m_selection; // the run's, which the selection screen writes
    TestSelection m_drawn;      // the group and count of the last "ACEPTAR", which the test draws
    int m_askedCount = 0;       // the count asked for, before the draw lowered it
    bool m_built = false;
    ScreenServices m_services;
    FormatSettingsStore m_store;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<TestAssembly> m_assembly;

    QScrollArea* m_scrollArea = nullptr; // scrolls the inner area in a window smaller than it
    QWidget* m_innerArea = nullptr;      // every control, at the places it is laid out at
    std::array<QComboBox*, TitleRowCount> m_titleBoxes{};
    std::array<QComboBox*, FormatRowCount> m_fontBoxes{};
    std::array<QComboBox*, FormatRowCount> m_sizeBoxes{};
    std::array<QPushButton*, FormatRowCount> m_saveButtons{};
    std::array<QCheckBox*, FormatRowCount> m_boldChecks{};
    QLabel* m_questionsLabel = nullptr;
    QLabel* m_answersLabel = nullptr;
    QCheckBox* m_twoColumnsCheck = nullptr;
    QCheckBox* m_columnLineCheck = nullptr;
    QCheckBox* m_narrowMarginsCheck = nullptr;
    QCheckBox* m_withoutAnswersCheck = nullptr;
    QCheckBox* m_oneSidedCheck = nullptr; // "Una cara": each version on the next page
    QLabel* m_versionsLabel = nullptr;
    QComboBox* m_versionsList = nullptr;      // "Versiones", 1 to 10
    QCheckBox* m_answerKeyCheck = nullptr;    // "Clave"
    QCheckBox* m_answerSheetsCheck = nullptr; // "Hojas de respuestas"; hidden without marking
    QPushButton* m_scrollUp = nullptr;
    QPushButton* m_scrollDown = nullptr;
    QPushButton* m_buildButton = nullptr;    // "Inicio"
    QPushButton* m_documentButton = nullptr; // the Word button
    QPushButton* m_exitButton = nullptr;
    QPushButton* m_changeGroupButton = nullptr; // "Cambiar grupo"
    QLabel* m_saveNotice = nullptr;             // "Guardado", beside the row just saved
    QTimer m_saveNoticeTimer;
    QuestionView* m_view = nullptr; // the framed question view and everything on it
};
