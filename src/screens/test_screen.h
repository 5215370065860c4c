#pragma once

#include "bank/program_folder.h"
#include "document/layout_options.h"
#include "screens/screen_services.h"
#include "settings/format_row.h"
#include "settings/format_settings_store.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QuestionView;
class RandomSource;
class TestAssembly;
struct TestSelection;

/// The test screen: the format panel (five format rows with their "GUARDAR" buttons and the
/// four layout options), the question view with "Inicio" and its scroll buttons, the Word
/// button and the exit button. It has no title bar; closing it by the window system ends the
/// program, as the exit button does after its question.
class Form2 final : public QWidget {
    Q_OBJECT

public:
    Form2(ProgramFolder folder, TestSelection& selection, ScreenServices services,
          QWidget* parent = nullptr);
    ~Form2() override;

    /// The load, before the window is first shown: places the window, seeds the generator,
    /// lists the chosen group's question files and draws the first picks, fills the font and
    /// size lists, loads the saved format rows and hides "Línea entre columnas". A step that
    /// fails is skipped.
    void Form_Load();

    /// True once "Inicio" has built a test since the load.
    bool TestBuilt() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Check2_Click(int index);
    void Command5_Click(int index);
    void Command3_Click();
    void Command6_Click();
    void Command1_Click();
    void Command2_Click(int index);

    FormatRow formatRow(int r) const;
    FormatRows formatRows() const;
    LayoutOptions layoutOptions() const;
    void setFocusOrder();

    ProgramFolder m_folder;
    TestSelection& m_selection;
    ScreenServices m_services;
    FormatSettingsStore m_store;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<TestAssembly> m_assembly;

    QWidget* m_client = nullptr; // the inner area, inside the thin border
    std::array<QComboBox*, TitleRowCount> Combo2{};
    std::array<QComboBox*, FormatRowCount> Combo3{};
    std::array<QComboBox*, FormatRowCount> Combo4{};
    std::array<QPushButton*, FormatRowCount> Command5{};
    std::array<QCheckBox*, FormatRowCount> Check1{};
    std::array<QLabel*, 2> Label2{};
    std::array<QCheckBox*, 4> Check2{};
    std::array<QPushButton*, 2> Command2{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command3 = nullptr;
    QuestionView* m_view = nullptr; // Picture1 and everything on it
};
