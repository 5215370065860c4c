#pragma once

#include <filesystem>
#include <string_view>

/// The folder that holds the executable, and every data path beneath it.
class ProgramFolder {
public:
    explicit ProgramFolder(std::filesystem::path root);

    /// The folder of the running executable (/proc/self/exe on Linux, the module file name on
    /// Windows); the working folder when the system cannot tell.
    static ProgramFolder ofRunningExecutable();

    const std::filesystem::path& root() const { return m_root; }
    /// "Preguntas": one subfolder per question group.
    std::filesystem::path questionBank() const;
    /// "Preguntas/<group>", the group given by its UTF-8 name.
    std::filesystem::path groupFolder(std::string_view group) const;
    /// "datos configuracion".
    std::filesystem::path configurationFolder() const;
    /// "datos configuracion/numeropreguntas.txt".
    std::filesystem::path questionCountListFile() const;
    /// "sonidos/<name>".
    std::filesystem::path soundFile(std::string_view name) const;

private:
    std::filesystem::path m_root;
};

/// A path from a UTF-8 name, and the UTF-8 name of a path component, on every platform. On POSIX
/// the bytes pass unchanged both ways, so a name that is not UTF-8 still reaches its file.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
