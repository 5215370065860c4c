#pragma once

#include "bank/program_folder.h"

#include <QWidget>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct ImportReport;

/// Questions brought into the bank from a GIFT, Aiken or Moodle XML file: the file, its format
/// (told from the file unless chosen), the group to import into (one of the bank's or a new
/// one), and the same report that quorvane-banco prints, from the same library. The questions
/// are written on a thread of their own, with a progress bar and "Cancelar", so that the window
/// keeps answering through an import of thousands of questions.
class ImportScreen final : public QWidget {
    Q_OBJECT

public:
    explicit ImportScreen(ProgramFolder folder, QWidget* parent = nullptr);
    ~ImportScreen() override;

    bool isImporting() const { return m_worker != nullptr; }

    /// Lists the bank's groups, keeping the group typed or chosen.
    void listGroups();

signals:
    /// Questions were written: the group lists of the other screens are to be read again.
    void bankChanged();
    /// An import ended (done, stopped or refused); its report is shown.
    void finished();
    /// Questions written so far, of all the source's (from the importing thread).
    void progressed(int written, int total);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseSource();
    void importSource();
    void takeReport(std::unique_ptr<ImportReport> imported, const QString& typed);
    void updateButtons();

    ProgramFolder m_folder;
    QLineEdit* m_sourceField = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QComboBox* m_formatBox = nullptr;
    QComboBox* m_groupBox = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QPlainTextEdit* m_report = nullptr;
    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_cancel{false};
};
