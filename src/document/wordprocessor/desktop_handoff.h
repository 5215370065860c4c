#pragma once

#include "document_model.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordprocessor {

/// Writes each document as a .docx into a private temporary folder and opens it on the
/// desktop as a new, untitled document, without waiting. Without a word processor nothing
/// appears and nothing fails.
void HandToDesktop(const std::vector<Document>& documents);

/// Opens one file on the desktop; false when nothing could be started.
using DocumentOpener = std::function<bool(const std::filesystem::path& file)>;

/// The folder a hand-off made and the .docx files in it, one per document, in order
/// ("documento1.docx", "documento2.docx", ...).
struct HandOffFiles {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
};

/// `HandToDesktop` with the opener given: writes the documents into a new private temporary
/// folder and passes each file to `open`, in order. None, and nothing opened, when the folder
/// cannot be made or a document cannot be written (what was written is removed again).
/// No documents: no folder.
std::optional<HandOffFiles> HandDocumentsTo(const std::vector<Document>& documents,
                                            const DocumentOpener& open);

/// A new, empty folder that only the user can enter (mode 0700), under $TMPDIR when that is an
/// absolute path, else under /tmp, with a random name ("quorvane-XXXXXX") that is created
/// exclusively, so nobody can prepare or take it over in advance. None on failure.
std::optional<std::filesystem::path> CreatePrivateTemporaryFolder();

/// The executable file `program` in the first folder of a PATH-style list (folders separated
/// by ':') that holds one; empty and relative entries are skipped, so that the current folder
/// is never searched. None when there is none.
std::optional<std::filesystem::path> FindProgram(std::string_view program,
                                                 std::string_view searchPath);

/// The argument vector that opens `file` as a new, untitled document: LibreOffice's
/// `soffice --writer -n FILE` when soffice is found on `searchPath`, otherwise
/// `xdg-open FILE`; empty when neither is there. The program comes first, as a full path.
std::vector<std::string> DesktopOpenCommand(const std::filesystem::path& file,
                                            std::string_view searchPath);

/// Starts a program from its argument vector (the first element a full path), without a
/// shell and without waiting: it runs in a session of its own with standard input from
/// /dev/null and none of our other open files (output and errors stay), and is reaped in the
/// background when it ends, so that no zombie stays behind.
/// Its process id, or none when it could not be started.
std::optional<int> StartDetached(const std::vector<std::string>& arguments);

/// The opener of `HandToDesktop`: `DesktopOpenCommand` on $PATH, started with
/// `StartDetached`.
bool OpenOnDesktop(const std::filesystem::path& file);

} // namespace wordprocessor
