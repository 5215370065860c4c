#include "bank/program_folder.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef QUORVANE_INSTALLED_SAMPLE
#define QUORVANE_INSTALLED_SAMPLE "../share/quorvane"
#endif

namespace fs = std::filesystem;

namespace {

/// The parts of the program folder that a teacher's folder gets from the installed sample.
/// The sounds are not copied: they are read from the sample where they are.
constexpr std::string_view CopiedParts[] = {"Preguntas", "datos configuracion"};

/// Removes a copy of ours and all it holds. A copy takes the rights of what it copies, so a
/// folder of the sample without rights for its owner is given them first.
void removeCopy(const fs::path& copy) {
    std::error_code ec;
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                    ec);
    fs::recursive_directory_iterator it(copy, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (fs::is_directory(it->symlink_status(entryError)))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entryError);
    }
    fs::remove_all(copy, ec);
}

/// Copies the folder `part` of `sample` into `folder` unless `folder` has one: into a fresh
/// hidden folder first, renamed into place when whole, so an interrupted copy leaves no half
/// bank behind, and a program started at the same moment never sees one. The system's reason
/// when the part was missing and could not be made.
std::error_code copyPartFromSample(const fs::path& sample, const fs::path& folder,
                                   std::string_view part) {
    std::error_code ec;
    const fs::path source = sample / PathFromUtf8(part);
    const fs::path target = folder / PathFromUtf8(part);
    if (fs::exists(fs::symlink_status(target, ec)) || !fs::is_directory(source, ec))
        return {};
    // A name of its own for this start: the part's, after a dot so that it is hidden, and the
    // clock's count. Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
    std::string scratchName = ".";
    scratchName += part;
    scratchName += ".nuevo-";
    scratchName += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const fs::path scratch = folder / PathFromUtf8(scratchName);
    fs::copy(source, scratch, fs::copy_options::recursive, ec);
    if (!ec)
        // Fails when another start made the part meanwhile: theirs stays, ours goes.
        fs::rename(scratch, target, ec);
    if (!ec)
        return {};
    const std::error_code failed = ec;
    removeCopy(scratch);
    // Another start that made the part first has done what was needed.
    if (fs::is_directory(target, ec))
        return {};
    return failed;
}

/// How long a half copy of a part may stand unchanged before the next start takes it for the
/// litter of a start that was killed: copying the sample takes well under a second.
constexpr auto StaleCopyAge = std::chrono::minutes(5);

/// Whether `name` is one that copyPartFromSample gives its copies: a dot, a part's name,
/// ".nuevo-" and the clock's digits.
bool isCopyName(std::string_view name) {
    for (std::string_view part : CopiedParts) {
        std::string_view rest = name;
        if (!rest.starts_with('.'))
            return false;
        rest.remove_prefix(1);
        if (!rest.starts_with(part))
            continue;
        rest.remove_prefix(part.size());
        constexpr std::string_view Tag = ".nuevo-";
        if (!rest.starts_with(Tag))
            continue;
        rest.remove_prefix(Tag.size());
        return !rest.empty() &&
               std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return false;
}

/// Removes the half copies that starts killed while copying left in `folder`: folders of ours
/// by name (not links), unchanged for StaleCopyAge; a copy that another start is making now is
/// left to it.
void removeStaleCopies(const fs::path& folder) {
    std::error_code ec;
    const auto before = fs::file_time_type::clock::now() - StaleCopyAge;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!isCopyName(Utf8FromPath(it->path().filename())))
            continue;
        std::error_code entryError;
        if (!fs::is_directory(it->symlink_status(entryError)) || entryError)
            continue;
        const auto changed = fs::last_write_time(it->path(), entryError);
        if (!entryError && changed < before)
            removeCopy(it->path());
    }
}

} // namespace

ProgramFolder::ProgramFolder(fs::path root) : m_root(std::move(root)) {}

ProgramFolder::ProgramFolder(fs::path root, fs::path installedSample)
    : m_root(std::move(root)), m_installedSample(std::move(installedSample)) {}

ProgramFolder ProgramFolder::ofRunningExecutable() {
    std::error_code ec;
#ifdef _WIN32
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            break;
        if (n < buffer.size())
            return ProgramFolder(fs::path(std::wstring(buffer.data(), n)).parent_path());
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__linux__)
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !executable.empty())
        return ProgramFolder(executable.parent_path());
#endif
    // Without a way to ask for the executable, the working folder is the best guess.
    return ProgramFolder(fs::current_path(ec));
}

ProgramFolder ProgramFolder::locate(std::optional<fs::path> explicitFolder) {
    return locate(std::move(explicitFolder), ofRunningExecutable().root());
}

ProgramFolder ProgramFolder::locate(std::optional<fs::path> explicitFolder,
                                    const fs::path& executableFolder) {
    std::error_code ec;
    fs::path sample = InstalledSampleFolder(executableFolder);
    if (!fs::is_directory(sample, ec))
        sample.clear();
    if (explicitFolder)
        return ProgramFolder(std::move(*explicitFolder), sample);
    if (fs::is_directory(executableFolder / "Preguntas", ec))
        return ProgramFolder(executableFolder, sample);
    const fs::path teacher = TeacherFolder();
    if (teacher.empty())
        return ProgramFolder(executableFolder, sample);
    ProgramFolder folder(teacher, sample);
    if (!sample.empty()) {
        fs::create_directories(teacher, ec);
        if (ec) {
            folder.m_setupFailure = FolderSetupFailure{teacher, ec};
            return folder;
        }
        removeStaleCopies(teacher);
        for (std::string_view part : CopiedParts) {
            const std::error_code failed = copyPartFromSample(sample, teacher, part);
            if (failed && !folder.m_setupFailure)
                folder.m_setupFailure = FolderSetupFailure{teacher / PathFromUtf8(part), failed};
        }
    }
    return folder;
}

fs::path ProgramFolder::questionBank() const {
    return m_root / "Preguntas";
}

fs::path ProgramFolder::groupFolder(std::string_view group) const {
    return questionBank() / PathFromUtf8(group);
}

fs::path ProgramFolder::configurationFolder() const {
    return m_root / "datos configuracion";
}

fs::path ProgramFolder::examsFolder() const {
    return m_root / PathFromUtf8("Exámenes");
}

fs::path ProgramFolder::answerSheetsFolder() const {
    return m_root / PathFromUtf8("Hojas de respuestas");
}

fs::path ProgramFolder::questionCountListFile() const {
    return configurationFolder() / "numeropreguntas.txt";
}

fs::path ProgramFolder::soundFile(std::string_view name) const {
    fs::path own = m_root / "sonidos" / PathFromUtf8(name);
    std::error_code ec;
    if (m_installedSample.empty() || fs::is_regular_file(own, ec))
        return own;
    fs::path installed = m_installedSample / "sonidos" / PathFromUtf8(name);
    return fs::is_regular_file(installed, ec) ? installed : own;
}

fs::path InstalledSampleFolder(const fs::path& executableFolder) {
    return (executableFolder / PathFromUtf8(QUORVANE_INSTALLED_SAMPLE)).lexically_normal();
}

fs::path TeacherFolder() {
    const fs::path documents = DocumentsFolder();
    if (documents.empty())
        return {};
    fs::path folder = documents / "Quorvane";
#ifndef _WIN32
    // A first start before the desktop named a documents folder made the folder in the home
    // folder; it stays the teacher's folder rather than a fresh copy of the sample elsewhere.
    std::error_code ec;
    if (const std::optional<fs::path> home = HomeFolder();
        home && !fs::exists(folder, ec) && fs::is_directory(*home / "Quorvane" / "Preguntas", ec))
        return *home / "Quorvane";
#endif
    return folder;
}
