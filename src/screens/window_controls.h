#pragma once

#include <QString>

#include <filesystem>

class QLabel;
class QPushButton;
class QWidget;

// The controls and the path conversions that the bank, import and marking windows share.
namespace screens {

/// A section's heading: Arial 12 bold in the program's dark red.
QLabel* SectionHeading(const QString& text, QWidget* parent);

/// A bold Arial 10 button named `name`, with its tooltip; Enter in a field never presses it.
QPushButton* ActionButton(const QString& text, const char* name, const QString& tip,
                          QWidget* parent);

/// A path as typed or chosen in a window, as the file system takes it (UTF-16 on Windows, the
/// system's encoding of names elsewhere), and back.
std::filesystem::path PathFromText(const QString& text);
QString TextFromPath(const std::filesystem::path& path);

} // namespace screens
