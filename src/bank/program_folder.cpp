#include "bank/program_folder.h"

#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>
#endif

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(fs::path root) : m_root(std::move(root)) {}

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

fs::path ProgramFolder::questionBank() const {
    return m_root / "Preguntas";
}

fs::path ProgramFolder::groupFolder(std::string_view group) const {
    return questionBank() / PathFromUtf8(group);
}

fs::path ProgramFolder::configurationFolder() const {
    return m_root / "datos configuracion";
}

fs::path ProgramFolder::questionCountListFile() const {
    return configurationFolder() / "numeropreguntas.txt";
}

fs::path ProgramFolder::soundFile(std::string_view name) const {
    return m_root / "sonidos" / PathFromUtf8(name);
}

fs::path PathFromUtf8(std::string_view utf8) {
    // On POSIX the bytes are taken as they are; on Windows they are converted to UTF-16.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
