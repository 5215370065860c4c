#pragma once

#include "bank/program_folder.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// Questions brought into the bank from a GIFT, Aiken or Moodle XML file: the file, its format
/// (told from the file unless chosen), the group to import into (one of the bank's or a new
/// one), and the same report that quorvane-banco prints, from the same library.
class ImportScreen final : public QWidget {
    Q_OBJECT

public:
    explicit ImportScreen(ProgramFolder folder, QWidget* parent = nullptr);

    /// Lists the bank's groups, keeping the group typed or chosen.
    void listGroups();

signals:
    /// Questions were written: the group lists of the other screens are to be read again.
    void bankChanged();

private:
    void chooseSource();
    void importSource();

    ProgramFolder m_folder;
    QLineEdit* m_sourceField = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QComboBox* m_formatBox = nullptr;
    QComboBox* m_groupBox = nullptr;
    QPushButton* m_importButton = nullptr;
    QPlainTextEdit* m_report = nullptr;
};
