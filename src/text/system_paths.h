#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// A path from a UTF-8 name, and the UTF-8 name of a path component, on every platform. On POSIX
/// the bytes pass unchanged both ways, so a name that is not UTF-8 still reaches its file.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

/// The user's home folder: $HOME when it is an absolute path, whether or not a folder is there
/// (as the shell and `xdg-user-dir` take it), else the existing folder of the user's account;
/// on Windows the profile folder when it exists. None when there is none of these.
std::optional<std::filesystem::path> HomeFolder();

/// The user's documents folder: on Windows the Documents known folder; elsewhere
/// XDG_DOCUMENTS_DIR of the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by default
/// ~/.config/user-dirs.dirs), as `xdg-user-dir DOCUMENTS` gives it, and the home folder
/// (HomeFolder) when the file names none. Empty when not even a home folder is known.
std::filesystem::path DocumentsFolder();
