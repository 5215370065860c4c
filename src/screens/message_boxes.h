#pragma once

#include <filesystem>
#include <vector>

class QString;
class QWidget;

namespace screens {

/// The program's title, the caption of every message box.
inline constexpr const char* ProgramTitle = "Quorvane";

/// A modal question with Yes and No in the system's language, no icon, No the default, so that
/// Enter never takes a step that cannot be undone. True when the user answers Yes.
bool AskYesNo(QWidget* parent, const QString& text);

/// A modal notice with OK alone and no icon.
void ShowNotice(QWidget* parent, const QString& text);

/// What to do with changes not saved.
enum class UnsavedChoice { Save, Discard, Stay };

/// A modal question about changes not saved: "Guardar" (the default), "No guardar" and
/// "Cancelar" (also Escape and the close box), which stays where the teacher was.
UnsavedChoice AskAboutUnsavedChanges(QWidget* parent, const QString& text);

/// The notice that no program could open the exam and where it was kept instead: one path a
/// line, as the file system names it.
void ShowKeptDocuments(QWidget* parent, const std::vector<std::filesystem::path>& kept);

} // namespace screens
