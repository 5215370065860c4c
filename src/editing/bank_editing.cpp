#include "editing/bank_editing.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "text/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string inQuotes(std::string_view name) {
    std::string text = "«";
    text += name;
    text += "»";
    return text;
}

std::string inQuotes(const fs::path& path) {
    return inQuotes(std::string_view(Utf8FromPath(path)));
}

std::error_code systemError(int code) {
#ifdef _WIN32
    return std::error_code(code, std::system_category());
#else
    return std::error_code(code, std::generic_category());
#endif
}

std::error_code lastError() {
#ifdef _WIN32
    return systemError(int(GetLastError()));
#else
    return systemError(errno);
#endif
}

EditResult failed(std::string error, std::error_code cause = {}) {
    return EditResult{false, {}, std::move(error), cause};
}

EditResult done(fs::path path) {
    return EditResult{true, std::move(path), {}, {}};
}

// ASCII letters folded, as the listing's order folds them; a name that differs only in the case
// of its letters would be the same folder on Windows.
std::string folded(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A group that the bank lists, or any other entry of the bank's folder, of this name in any case.
std::optional<std::string> takenGroupName(const ProgramFolder& folder, std::string_view name,
                                          std::string_view except = {}) {
    std::error_code ec;
    const std::string wanted = folded(name);
    for (fs::directory_iterator it(folder.questionBank(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = Utf8FromPath(it->path().filename());
        if (folded(entry) == wanted && entry != except)
            return entry;
    }
    return std::nullopt;
}

// Claims a new file's name by making it, empty, in one step that fails when the name is taken.
enum class Claim { Made, Taken, Failed };

Claim claimName(const fs::path& path, std::error_code& cause) {
#ifdef _WIN32
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        cause = systemError(int(code));
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Claim::Taken
                                                                         : Claim::Failed;
    }
    CloseHandle(file);
    return Claim::Made;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        cause = systemError(errno);
        return errno == EEXIST ? Claim::Taken : Claim::Failed;
    }
    ::close(fd);
    return Claim::Made;
#endif
}

struct NumberedNames {
    long long highest = 0;
    int digits = 3;
};

NumberedNames numberedNames(const QuestionFileList& files) {
    NumberedNames names;
    for (const std::string& file : files) {
        const fs::path path = PathFromUtf8(file);
        const std::string stem = Utf8FromPath(path.stem());
        if (folded(Utf8FromPath(path.extension())) != ".txt" || stem.empty() || stem.size() > 12 ||
            !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        names.highest = std::max(names.highest, std::stoll(stem));
        names.digits = std::max(names.digits, int(stem.size()));
    }
    return names;
}

std::string numberedName(long long number, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld.txt", digits, number);
    return text;
}

// Claims the next free numbered name of a folder; `first` is tried before the numbers when given.
struct ClaimedName {
    fs::path path;
    std::error_code cause;
};

ClaimedName claimFreeName(const fs::path& folder, NumberedNames names,
                          std::string_view first = {}) {
    std::error_code cause;
    if (!first.empty()) {
        const fs::path path = folder / PathFromUtf8(first);
        const Claim claim = claimName(path, cause);
        if (claim == Claim::Made)
            return {path, {}};
        if (claim == Claim::Failed)
            return {{}, cause};
    }
    // A few thousand tries: names taken meanwhile by another program are passed over.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const fs::path path = folder / PathFromUtf8(numberedName(++names.highest, names.digits));
        const Claim claim = claimName(path, cause);
        if (claim == Claim::Made)
            return {path, {}};
        if (claim == Claim::Failed)
            return {{}, cause};
    }
    return {{}, std::make_error_code(std::errc::file_exists)};
}

std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Writes the bytes into a claimed, empty file; the claim is taken back when that fails.
EditResult fillClaimed(const fs::path& path, std::string_view bytes) {
    const ReplaceResult written = ReplaceFileSafely(path, bytes);
    if (written.replaced)
        return done(path);
    std::error_code ec;
    fs::remove(path, ec);
    EditResult result = failed("no se puede escribir " + inQuotes(path), written.cause);
    result.problem = written.problem;
    return result;
}

// Renames a file or folder, never over another entry; false with the system's reason otherwise.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to, std::error_code& cause) {
    int error = 0;
    switch (MoveWithoutReplacing(from, to, error)) {
    case PlacedFile::Done:
        return true;
    case PlacedFile::NameTaken:
        cause = std::make_error_code(std::errc::file_exists);
        return false;
    case PlacedFile::Failed:
        break;
    }
    cause = systemError(error);
    return false;
}

bool isDeviceName(std::string_view name) {
    std::string base = folded(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static constexpr std::string_view devices[] = {"con", "prn", "aux", "nul"};
    if (std::find(std::begin(devices), std::end(devices), base) != std::end(devices))
        return true;
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
           base[3] >= '1' && base[3] <= '9';
}

// A name that is one folder of the bank: groups made elsewhere may have names that a new group
// may not (a blank at the end, a colon on Linux), and they are still groups.
bool isSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

bool isGroup(const ProgramFolder& folder, std::string_view group) {
    std::error_code ec;
    return isSingleName(group) && fs::is_directory(folder.groupFolder(group), ec);
}

EditResult questionFileProblem(const ProgramFolder& folder, std::string_view group,
                               std::string_view fileName, fs::path& path) {
    if (!isGroup(folder, group))
        return failed("no hay ningún grupo " + inQuotes(group));
    if (!isSingleName(fileName))
        return failed(inQuotes(fileName) + " no es un fichero de pregunta");
    path = folder.groupFolder(group) / PathFromUtf8(fileName);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return failed("no existe la pregunta " + inQuotes(fileName) + " en el grupo " +
                      inQuotes(group));
    return EditResult{true, path, {}, {}};
}

#ifndef _WIN32
// The user's trash of the desktop's rules: $XDG_DATA_HOME/Trash, ~/.local/share/Trash by default.
fs::path desktopTrash() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "Trash";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".local" / "share" / "Trash";
    return {};
}

std::string percentEncoded(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            text += char(c);
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text;
}

bool moveToDesktopTrash(const fs::path& file, fs::path& trashed) {
    const fs::path trash = desktopTrash();
    if (trash.empty())
        return false;
    std::error_code ec;
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    if (!fs::is_directory(trash / "files", ec) || !fs::is_directory(trash / "info", ec))
        return false;
    fs::permissions(trash, fs::perms::owner_all, ec);
    const fs::path absolute = fs::absolute(file, ec);
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            n == 1 ? file.filename().string() : stem + "." + std::to_string(n) + extension;
        // The information file is made first and exclusively: it claims the name in the trash.
        const fs::path info = trash / "info" / (name + ".trashinfo");
        std::error_code cause;
        const Claim claim = claimName(info, cause);
        if (claim == Claim::Taken)
            continue;
        if (claim == Claim::Failed)
            return false;
        const std::string text = "[Trash Info]\nPath=" + percentEncoded(absolute.string()) +
                                 "\nDeletionDate=" + date + "\n";
        const fs::path target = trash / "files" / name;
        std::error_code moved;
        if (!ReplaceFileSafely(info, text).replaced ||
            !renameWithoutReplacing(file, target, moved)) {
            fs::remove(info, ec);
            // A name taken in files/ alone: try the next one; any other failure (another
            // disk, no rights) gives the program folder's trash.
            if (moved == std::errc::file_exists)
                continue;
            return false;
        }
        trashed = target;
        return true;
    }
    return false;
}
#else
bool moveToDesktopTrash(const fs::path& file, fs::path& trashed) {
    // SHFileOperationW takes a list of names, each ended by a NUL, and a NUL after the last.
    std::wstring from = fs::absolute(file).wstring();
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted)
        return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec)))
        return false;
    trashed.clear();
    return true;
}
#endif

} // namespace

std::optional<std::string> NewGroupNameProblem(std::string_view name) {
    if (name.empty())
        return "el nombre del grupo está vacío";
    if (name == "." || name == "..")
        return inQuotes(name) + " no puede ser el nombre de un grupo";
    if (name.size() > 255)
        return "el nombre del grupo es demasiado largo (255 bytes como mucho)";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return "el nombre del grupo no puede llevar caracteres de control";
        if (std::string_view("<>:\"/\\|?*").find(char(c)) != std::string_view::npos)
            return std::string("el nombre del grupo no puede llevar el carácter «") + char(c) +
                   "» (no vale en Windows)";
    }
    if (name.front() == '.')
        return "el nombre del grupo no puede empezar por un punto (sería una carpeta oculta)";
    if (name.front() == ' ')
        return "el nombre del grupo no puede empezar por un espacio";
    if (name.back() == ' ' || name.back() == '.')
        return "el nombre del grupo no puede acabar en un espacio ni en un punto";
    if (isDeviceName(name))
        return inQuotes(name) + " es el nombre de un dispositivo de Windows";
    return std::nullopt;
}

EditResult CreateGroup(const ProgramFolder& folder, std::string_view name) {
    if (const auto problem = NewGroupNameProblem(name))
        return failed(*problem);
    if (const auto taken = takenGroupName(folder, name))
        return failed("ya hay un grupo " + inQuotes(std::string_view(*taken)));
    const fs::path path = folder.groupFolder(name);
    std::error_code ec;
    fs::create_directories(folder.questionBank(), ec);
    if (!fs::create_directory(path, ec))
        return failed("no se puede crear el grupo " + inQuotes(name),
                      ec ? ec : std::make_error_code(std::errc::file_exists));
    return done(path);
}

EditResult RenameGroup(const ProgramFolder& folder, std::string_view from, std::string_view to) {
    const fs::path source = folder.groupFolder(from);
    if (!isGroup(folder, from))
        return failed("no hay ningún grupo " + inQuotes(from));
    if (const auto problem = NewGroupNameProblem(to))
        return failed(*problem);
    if (from == to)
        return done(source);
    if (const auto taken = takenGroupName(folder, to, from))
        return failed("ya hay un grupo " + inQuotes(std::string_view(*taken)));
    const fs::path target = folder.groupFolder(to);
    std::error_code cause;
    bool renamed = false;
    if (folded(from) == folded(to)) {
        // A change of case only: the target may be the same folder on a case-blind file system.
        renamed = (fs::rename(source, target, cause), !cause);
    } else {
        renamed = renameWithoutReplacing(source, target, cause);
    }
    if (!renamed)
        return failed("no se puede cambiar el nombre del grupo " + inQuotes(from) + " a " +
                          inQuotes(to),
                      cause);
    return done(target);
}

std::string NextQuestionFileName(const ProgramFolder& folder, std::string_view group) {
    const NumberedNames names = numberedNames(ListQuestionFiles(folder, group));
    return numberedName(names.highest + 1, names.digits);
}

EditResult CreateQuestionFile(const ProgramFolder& folder, std::string_view group,
                              const EditableQuestion& question) {
    const fs::path groupFolder = folder.groupFolder(group);
    if (!isGroup(folder, group))
        return failed("no hay ningún grupo " + inQuotes(group));
    const ClaimedName claimed =
        claimFreeName(groupFolder, numberedNames(ListQuestionFiles(folder, group)));
    if (claimed.path.empty())
        return failed("no se puede crear una pregunta en el grupo " + inQuotes(group),
                      claimed.cause);
    return fillClaimed(claimed.path, EditableQuestionBytes(question));
}

EditResult CopyQuestionFile(const ProgramFolder& folder, std::string_view group,
                            std::string_view fileName) {
    fs::path source;
    if (EditResult problem = questionFileProblem(folder, group, fileName, source); !problem.done)
        return problem;
    const std::optional<std::string> bytes = readWhole(source);
    if (!bytes)
        return failed("no se puede leer " + inQuotes(source), lastError());
    const ClaimedName claimed =
        claimFreeName(folder.groupFolder(group), numberedNames(ListQuestionFiles(folder, group)));
    if (claimed.path.empty())
        return failed("no se puede copiar " + inQuotes(fileName), claimed.cause);
    return fillClaimed(claimed.path, *bytes);
}

EditResult MoveQuestionFile(const ProgramFolder& folder, std::string_view group,
                            std::string_view fileName, std::string_view toGroup) {
    fs::path source;
    if (EditResult problem = questionFileProblem(folder, group, fileName, source); !problem.done)
        return problem;
    const fs::path targetFolder = folder.groupFolder(toGroup);
    std::error_code ec;
    if (!isGroup(folder, toGroup))
        return failed("no hay ningún grupo " + inQuotes(toGroup));
    if (group == toGroup)
        return done(source);
    // The name is claimed in the other group first; the file then takes the claimed place.
    const ClaimedName claimed =
        claimFreeName(targetFolder, numberedNames(ListQuestionFiles(folder, toGroup)), fileName);
    if (claimed.path.empty())
        return failed("no se puede pasar " + inQuotes(fileName) + " al grupo " + inQuotes(toGroup),
                      claimed.cause);
    std::error_code cause;
    fs::rename(source, claimed.path, cause);
    if (!cause)
        return done(claimed.path);
    if (cause != std::errc::cross_device_link) {
        fs::remove(claimed.path, ec);
        return failed("no se puede pasar " + inQuotes(fileName) + " al grupo " + inQuotes(toGroup),
                      cause);
    }
    // The groups lie on two disks: copy whole, then remove the original.
    const std::optional<std::string> bytes = readWhole(source);
    EditResult copied = bytes ? fillClaimed(claimed.path, *bytes)
                              : failed("no se puede leer " + inQuotes(source), lastError());
    if (!copied.done) {
        fs::remove(claimed.path, ec);
        return copied;
    }
    fs::remove(source, ec);
    return copied;
}

fs::path ProgramFolderTrash(const ProgramFolder& folder) {
    return folder.root() / PathFromUtf8("Papelera");
}

TrashResult TrashQuestionFile(const ProgramFolder& folder, std::string_view group,
                              std::string_view fileName) {
    fs::path source;
    if (EditResult problem = questionFileProblem(folder, group, fileName, source); !problem.done)
        return {problem, TrashPlace::DesktopTrash};
    fs::path trashed;
    if (moveToDesktopTrash(source, trashed))
        return {done(trashed), TrashPlace::DesktopTrash};
    const fs::path trash = ProgramFolderTrash(folder) / PathFromUtf8(group);
    std::error_code ec;
    fs::create_directories(trash, ec);
    if (!fs::is_directory(trash, ec))
        return {failed("no se puede crear la papelera " + inQuotes(trash), ec),
                TrashPlace::ProgramFolderTrash};
    const ClaimedName claimed = claimFreeName(trash, numberedNames({}), fileName);
    std::error_code cause = claimed.cause;
    if (!claimed.path.empty()) {
        fs::rename(source, claimed.path, cause);
        if (!cause)
            return {done(claimed.path), TrashPlace::ProgramFolderTrash};
        fs::remove(claimed.path, ec);
    }
    return {failed("no se puede llevar " + inQuotes(fileName) + " a la papelera", cause),
            TrashPlace::ProgramFolderTrash};
}
