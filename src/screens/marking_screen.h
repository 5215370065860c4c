#pragma once

#include "bank/program_folder.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct MarkingResult;

/// "Corregir": the answer sheets of an exam marked from scans. The teacher picks the exam (or
/// lets each sheet's code name it), adds scans (files or folders, chosen or dragged in), marks
/// them with a progress bar that can be cancelled while the window keeps answering, sees the
/// grade list, settles each doubtful answer (the grade updates at once), and saves the grade
/// list and the corrected sheets. The marking library does the work.
class MarkingScreen final : public QWidget {
    Q_OBJECT

public:
    explicit MarkingScreen(ProgramFolder folder, QWidget* parent = nullptr);
    ~MarkingScreen() override;

    /// Lists the exams made with answer sheets ("Exámenes"), newest first.
    void listExams();
    /// Adds scans to mark: files (PDF, JPEG, PNG, TIFF) or folders of them.
    void addScans(const QStringList& paths);
    /// Marks the scans listed, in the background; `finished` comes when it is done.
    void markScans();
    /// Whether a marking is under way.
    bool isMarking() const { return m_worker != nullptr; }
    /// The result shown; none before the first marking.
    const MarkingResult* result() const { return m_result.get(); }
    /// Writes the grade list (.csv, else .xlsx) or the corrected sheets (.pdf); empty when it
    /// worked, else why not in Spanish. Never over a scan of the batch.
    QString saveGradeList(const QString& path);
    QString saveCorrectedSheets(const QString& path);
    /// Settles the answer of a question of a sheet ('a'... or ' ' for none) and scores it again.
    bool settleAnswer(int sheet, int question, char answer);

signals:
    void finished();
    void progressed(int done, int total);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void chooseFiles();
    void chooseFolder();
    void removeScan();
    void cancelMarking();
    void takeResult();
    void showResult();
    void showSheet(int row);
    void showRowPicture();
    void settleChosen();
    void saveGradeListAs();
    void saveCorrectedSheetsAs();
    void updateButtons();
    bool overwritesAScan(const QString& path) const;

    ProgramFolder m_folder;
    std::unique_ptr<MarkingResult> m_result;
    std::unique_ptr<MarkingResult> m_pending;
    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_cancel{false};

    QComboBox* m_examBox = nullptr;
    QComboBox* m_penaltyBox = nullptr;
    QListWidget* m_scanList = nullptr;
    QPushButton* m_addFilesButton = nullptr;
    QPushButton* m_addFolderButton = nullptr;
    QPushButton* m_removeScanButton = nullptr;
    QPushButton* m_markButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_grades = nullptr;
    QListWidget* m_doubts = nullptr;
    QLabel* m_rowPicture = nullptr; // the chosen doubt's row, cut out of its scan
    QComboBox* m_answerBox = nullptr;
    QPushButton* m_settleButton = nullptr;
    QPushButton* m_saveGradesButton = nullptr;
    QPushButton* m_saveSheetsButton = nullptr;
};
