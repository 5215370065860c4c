#include "test_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    return TryReadFile(path).value_or(std::string());
}

std::optional<std::string> TryReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    // As UTF-8: on Windows string() would give the ANSI code page, '?' for what it cannot hold.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningAsRoot() {
#ifdef _WIN32
    // File rights there are attributes and access lists that the tests do not take away.
    return false;
#else
    return ::geteuid() == 0;
#endif
}
