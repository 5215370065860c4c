#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Writes bytes to a file, replacing what it held and making its missing folders first. Throws
/// std::filesystem::filesystem_error when a folder on the way cannot be made.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

/// The bytes of a file; an empty text when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// The bytes of a file; none when it cannot be read.
std::optional<std::string> TryReadFile(const std::filesystem::path& path);

/// The names of a folder's entries (not below them) in UTF-8, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

/// Root is let through every file's rights, so tests of unreadable files say nothing there.
bool RunningAsRoot();
