#pragma once

#include "document_model.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace wordprocessor {

/// Writes each document as a .docx into a private temporary folder and opens it on the
/// desktop as a new, untitled document, without waiting. A document that no desktop program
/// takes (none on PATH, or none could be started) is kept in the user's documents folder
/// instead (`KeepInDocumentsFolder`), so that it is never lost. Where the documents that no
/// program took were kept, in order; empty when every document was opened, or none was given.
///
/// With `watchWindows`, a program that started must also show a window within
/// `WindowPatience` (see `OpenOnDesktop`): one that shows none (a LibreOffice running without a
/// display, a broken desktop) has not taken the document, which is kept as well.
std::vector<std::filesystem::path> HandToDesktop(const std::vector<Document>& documents);

/// Sees whether a window shows on the desktop that was not there when the watch was made.
class WindowWatch {
public:
    virtual ~WindowWatch() = default;
    /// Whether such a window is shown within `patience`; answers as soon as one is.
    virtual bool newWindowWithin(std::chrono::milliseconds patience) = 0;
};

/// Makes a watch of the desktop's windows as they are now; none when the desktop cannot be
/// asked about its windows, and then a program that starts is taken at its word.
using WindowWatchMaker = std::function<std::unique_ptr<WindowWatch>()>;

/// How long a word processor that was started may take to show its window: a cold start of
/// LibreOffice on a slow computer takes some seconds.
inline constexpr std::chrono::milliseconds WindowPatience = std::chrono::seconds(20);

/// `HandToDesktop` with the windows watched by `watchWindows`.
std::vector<std::filesystem::path> HandToDesktop(const std::vector<Document>& documents,
                                                 const WindowWatchMaker& watchWindows);

/// What became of a file handed to the desktop: taken by a program, or not; and when not, whether
/// a program that started may still read it (one slower than the wait for its window), so that
/// the file is to stay where it is. A plain answer (`true`, `false`) converts to one.
struct Opening {
    Opening(bool taken) : taken(taken) {} // NOLINT: a plain answer is an opening
    Opening(bool taken, bool mayStillBeRead) : taken(taken), mayStillBeRead(mayStillBeRead) {}
    bool taken;
    bool mayStillBeRead = false;
};

/// Opens one file on the desktop; not taken when nothing could be started.
using DocumentOpener = std::function<Opening(const std::filesystem::path& file)>;

/// Keeps a file that no program took somewhere the user finds it; where, or none when it could
/// not be kept.
using DocumentKeeper =
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& file)>;

/// The folder a hand-off made and the .docx files in it, one per document, in order
/// ("documento1.docx", "documento2.docx", ...), and where the files that no program took were
/// kept.
struct HandOffFiles {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> kept;
};

/// `HandToDesktop` with the opener and the keeper given: writes the documents into a new
/// private temporary folder and passes each file to `open`, in order. A file that `open` does
/// not take goes to `keep` and is removed from the temporary folder once kept, unless a program
/// may still read it; when it cannot be kept it stays where it is, and that is where it is kept.
/// The folder is removed when it ends up empty. None, and nothing opened, when the folder cannot be
/// made or a document cannot be written (what was written is removed again). No documents: no
/// folder. Each file carries `HandOffProperties` of its document at `when`.
std::optional<HandOffFiles> HandDocumentsTo(const std::vector<Document>& documents,
                                            const DocumentOpener& open, const DocumentKeeper& keep,
                                            std::time_t when = std::time(nullptr));

/// The core properties a handed-off document carries, so that the word processor shows its
/// title and offers it as the name when the document is saved: as title the text of its first
/// paragraph that has some (the exam's first title line), tabs and line breaks as blanks and
/// without the blanks around it; made at `when`.
CoreProperties HandOffProperties(const Document& document, std::time_t when);

/// Copies `file` into `folder` as "Examen-AAAAMMDD-HHMMSS.docx" from the local time `when`,
/// never over an existing file: when that name is taken, "Examen-AAAAMMDD-HHMMSS-2.docx",
/// "-3" and so on (each name created exclusively). The new file's path; none when the folder
/// cannot take it (what was begun is removed).
std::optional<std::filesystem::path> KeepDocument(const std::filesystem::path& file,
                                                  const std::filesystem::path& folder,
                                                  std::time_t when);

/// The keeper of `HandToDesktop`: `KeepDocument` at the present time into the user's documents
/// folder (`DocumentsFolder`, which holds the teacher's own program folder), else into
/// `HomeFolder`.
std::optional<std::filesystem::path> KeepInDocumentsFolder(const std::filesystem::path& file);

/// Removes the folders that earlier runs' hand-offs left under `parent` and that are older
/// than `olderThan` (last changed before it): only folders of ours, that is real folders (not
/// links) owned by this user, named as `CreatePrivateTemporaryFolder` names them. How many were
/// removed.
std::size_t RemoveStaleTemporaryFolders(const std::filesystem::path& parent, std::time_t olderThan);

/// `RemoveStaleTemporaryFolders` under the temporary folder, for folders older than a day; for
/// the program's start-up.
void RemoveStaleTemporaryFolders();

/// A new, empty folder that only the user can enter (mode 0700), under $TMPDIR when that is an
/// absolute path, else under /tmp, with a random name ("quorvane-XXXXXX") that is created
/// exclusively, so nobody can prepare or take it over in advance. None on failure.
std::optional<std::filesystem::path> CreatePrivateTemporaryFolder();
/// The same, and when it gives none, `why` holds the system's reason.
std::optional<std::filesystem::path> CreatePrivateTemporaryFolder(std::error_code& why);

/// The folder under which the private temporary folders are made: $TMPDIR when that is an
/// absolute existing folder, else /tmp (on Windows, the user's temporary folder).
std::filesystem::path TemporaryParent();

/// The executable file `program` in the first folder of a PATH-style list (folders separated
/// by ':') that holds one; empty and relative entries are skipped, so that the current folder
/// is never searched. None when there is none.
std::optional<std::filesystem::path> FindProgram(std::string_view program,
                                                 std::string_view searchPath);

/// The argument vectors that may open `file` as a new, untitled document, to be tried in
/// order: LibreOffice's `soffice --writer -n FILE` when soffice is found on `searchPath`, then
/// `xdg-open FILE` when that is found; empty when neither is there. The program comes first in
/// each, as a full path.
std::vector<std::vector<std::string>> DesktopOpenCommands(const std::filesystem::path& file,
                                                          std::string_view searchPath);

/// Starts a program from its argument vector (the first element a full path), without a
/// shell and without waiting, by `StartChild` in a session of its own (standard streams on
/// /dev/null, none of our other open files, signals at their defaults), and reaps it in the
/// background when it ends, so that no zombie stays behind.
/// Its process id, or none when it could not be started.
std::optional<int> StartDetached(const std::vector<std::string>& arguments);

/// Starts a program as `StartDetached` does and waits up to `patience` for its answer: false
/// when it cannot be started or ends in that time with a failure (an exit status other than
/// 0, or a signal); true when it ends well or is still running then (it is then reaped in the
/// background).
bool StartAndConfirm(const std::vector<std::string>& arguments, std::chrono::milliseconds patience);

/// The opener of `HandToDesktop`: the `DesktopOpenCommands` on $PATH, tried in order until
/// one takes the file: soffice when it starts (`StartDetached`), xdg-open when it does not
/// fail within three seconds (`StartAndConfirm`), since it fails when the desktop has no
/// program for a .docx.
///
/// With `watchWindows`, the desktop's windows are watched from just before each start: a
/// program that started but shows no new window within `patience` has not taken the file, and
/// no other program is tried (it would wait as long again). Without it, or when it gives no
/// watch, a start is taken at its word.
/// Such a file is not taken, but may still be read by the program.
Opening OpenOnDesktop(const std::filesystem::path& file, const WindowWatchMaker& watchWindows = {},
                      std::chrono::milliseconds patience = WindowPatience);

} // namespace wordprocessor
