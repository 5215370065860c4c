#pragma once

#include "bank/program_folder.h"
#include "editing/question_editing.h"

#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

/// The bank kept in the program: the groups with their sizes, a group's questions by their
/// question line (filtered as the teacher types), and one question whole and editable: lines 1
/// and 2, the question, the answers with the right one and the pinned ones marked. Every change
/// to the files goes through the bank editing core; the screen only shows and asks.
class BankScreen final : public QWidget {
    Q_OBJECT

public:
    explicit BankScreen(ProgramFolder folder, QWidget* parent = nullptr);

    /// Lists the groups and chooses the first one.
    void load();
    /// Lists the groups and questions again (after another screen changed the bank), keeping
    /// the group and the question shown.
    void reload();

    /// Whether the question shown has changes not saved.
    bool hasUnsavedChanges() const { return m_unsaved; }

signals:
    /// A group was made or renamed, or a question made, moved or put away: the lists of other
    /// screens are to be read again.
    void bankChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void listGroups(const std::string& chosen);
    void chooseGroup(int row);
    void listQuestions(const std::string& chosen);
    void filterQuestions(const QString& text);
    void chooseQuestion(int row);
    void showQuestion(const EditableQuestion& question);
    EditableQuestion questionFromFields() const;
    void saveQuestion();
    void newQuestion();
    void copyQuestion();
    void moveQuestion();
    void trashQuestion();
    void newGroup();
    void renameGroup();
    void addAnswer();
    void removeAnswer();
    void moveAnswer(int step);
    void answerChanged(int row, int column);
    void markUnsaved();
    void clearQuestion();
    void updateButtons();
    void say(const QString& text);
    /// Asks what to do with changes not saved, when there are any: true when the teacher saved
    /// them or let them go, false when they chose to stay.
    bool settleUnsavedChanges();

    std::string chosenGroup() const;
    std::string chosenFile() const;

    ProgramFolder m_folder;
    EditableQuestion m_question; ///< the question shown, as read (its encoding, line ends)
    std::string m_shownGroup;    ///< the group of the question shown
    std::string m_shownFile;     ///< its file; empty for a new question not saved yet
    bool m_editing = false;      ///< a question is shown
    bool m_unsaved = false;
    bool m_filling = false; ///< fields are being filled from a file, which is no change

    QListWidget* m_groupList = nullptr;
    QLineEdit* m_groupNameField = nullptr;
    QPushButton* m_newGroupButton = nullptr;
    QPushButton* m_renameGroupButton = nullptr;
    QLineEdit* m_filterField = nullptr;
    QListWidget* m_questionList = nullptr;
    QPushButton* m_newQuestionButton = nullptr;
    QPushButton* m_copyQuestionButton = nullptr;
    QPushButton* m_trashQuestionButton = nullptr;
    QComboBox* m_moveGroupBox = nullptr;
    QPushButton* m_moveQuestionButton = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLineEdit* m_firstLineField = nullptr;
    QLineEdit* m_secondLineField = nullptr;
    QLineEdit* m_questionField = nullptr;
    QTableWidget* m_answerTable = nullptr;
    QPushButton* m_addAnswerButton = nullptr;
    QPushButton* m_removeAnswerButton = nullptr;
    QPushButton* m_answerUpButton = nullptr;
    QPushButton* m_answerDownButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLabel* m_statusLabel = nullptr;
};
