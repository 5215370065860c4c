#pragma once

#include <filesystem>
#include <string_view>

/// A fresh folder under the system's temporary folder, removed with everything in it. Rights a
/// test took away from the folder or anything below it are given back first, so that the whole
/// tree can be removed. The path is empty when the folder could not be made.
class ScratchFolder {
public:
    /// `prefix` starts the folder's name; six random characters follow it.
    explicit ScratchFolder(std::string_view prefix = "quorvane-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
