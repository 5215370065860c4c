#pragma once

#include <filesystem>
#include <string_view>

/// The folder that holds the executable, and every data path beneath it.
class ProgramFolder {
public:
    explicit ProgramFolder(std::filesystem::path root);

    /// The folder of the running executable.
    static ProgramFolder ofRunningExecutable();

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path questionBank() const;                     ///< "Preguntas"
    std::filesystem::path groupFolder(std::string_view group) const; ///< "Preguntas/<group>" (UTF-8 name)
    std::filesystem::path configurationFolder() const;              ///< "datos configuracion"
    std::filesystem::path questionCountListFile() const;            ///< ".../numeropreguntas.txt"
    std::filesystem::path soundFile(std::string_view name) const;   ///< "sonidos/<name>"

private:
    std::filesystem::path m_root;
};

/// A path from a UTF-8 name, and the UTF-8 name of a path component, on every platform.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
