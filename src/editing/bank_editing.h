#pragma once

#include "editing/question_editing.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class ProgramFolder;

/// Why `name` cannot name a new group's folder, in Spanish; none when it can. A group's folder has
/// to work on Linux and on Windows alike (a bank travels between them), be listed as a group and
/// never be mistaken for another one: no empty name, no "." or "..", no separator or character
/// that Windows refuses (< > : " / \ | ? *), no control character, no blank or point at the end
/// and no blank at the start, no name of a Windows device (CON, NUL, COM1...), no leading point
/// (a hidden folder is no group), at most 255 bytes.
std::optional<std::string> NewGroupNameProblem(std::string_view name);

/// Makes a new, empty group. Refused when the name has a problem or a group of that name, in
/// any case of letters, is there already.
EditResult CreateGroup(const ProgramFolder& folder, std::string_view name);

/// Gives a group a new name, never over another folder: refused when the new name has a problem
/// or names another group, in any case of letters. A change of case alone is allowed.
EditResult RenameGroup(const ProgramFolder& folder, std::string_view from, std::string_view to);

/// The name a new question file of the group takes: the number after the highest numbered file
/// ("034.txt" after "033.txt"), with as many digits as the group's numbered files have (at least
/// three); "001.txt" in a group with none.
std::string NextQuestionFileName(const ProgramFolder& folder, std::string_view group);

/// Writes the question into a new file of the group (NextQuestionFileName, or the next free one
/// when that name is taken meanwhile); an existing file is never replaced. `path` is the new file.
EditResult CreateQuestionFile(const ProgramFolder& folder, std::string_view group,
                              const EditableQuestion& question);

/// A copy of a question file, byte for byte, as a new file of the same group.
EditResult CopyQuestionFile(const ProgramFolder& folder, std::string_view group,
                            std::string_view fileName);

/// Moves a question file into another group, under its own name when it is free there, else
/// under the next free number; never over a file. `path` is where it now lies.
EditResult MoveQuestionFile(const ProgramFolder& folder, std::string_view group,
                            std::string_view fileName, std::string_view toGroup);

/// Where a file put away by TrashQuestionFile went.
enum class TrashPlace { DesktopTrash, ProgramFolderTrash };

struct TrashResult {
    EditResult result;
    TrashPlace place = TrashPlace::DesktopTrash;
};

/// Puts a question file away, never deleting it: into the desktop's trash (on Linux the user's
/// trash folder of the desktop's rules, $XDG_DATA_HOME/Trash, with the information that lets the
/// desktop put it back; on Windows the Recycle Bin), or, when there is none or it cannot take
/// the file, into the program folder's "Papelera/<group>", never over a file there.
TrashResult TrashQuestionFile(const ProgramFolder& folder, std::string_view group,
                              std::string_view fileName);

/// The program folder's own trash, "Papelera".
std::filesystem::path ProgramFolderTrash(const ProgramFolder& folder);
