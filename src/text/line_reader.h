#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

/// Reads a text file line by line. A line ends at CR LF, at a lone CR or at a lone LF (Windows,
/// old Mac and Unix editors); the last line needs no line end; the terminator is never part of
/// the value. The file's encoding is decided once, by the rule of DecodeText, before the first
/// line; a large file takes a first pass for it and is then read in chunks, so it is never held
/// whole. Lines may hold any bytes, NUL included. A line read keeps at most its first
/// MaxLineBytes bytes of text, cut before a character (the rest of it is passed over, the lines
/// after it are read as usual), so that no file can make the reader hold more. A read error
/// counts as the end.
class LineReader {
public:
    /// The most text (UTF-8 bytes) kept of one line.
    static constexpr std::size_t MaxLineBytes = 64 * 1024;
    /// No limit on the bytes read of a file.
    static constexpr std::size_t WholeFile = std::size_t(-1);

    /// None when the file cannot be opened for reading or is not a regular file (a folder, a
    /// device or a pipe, which could block the caller). Only the first `byteLimit` bytes of the
    /// file are read; a character that the limit would split is left out too.
    static std::optional<LineReader> open(const std::filesystem::path& path,
                                          std::size_t byteLimit = WholeFile);

    /// As open, and when it gives none, `why` says why: the system's reason when the file could
    /// not be opened or read, "is a directory" for a folder, "invalid argument" for any other
    /// file that is not a regular file (a device, a pipe).
    static std::optional<LineReader> open(const std::filesystem::path& path, std::size_t byteLimit,
                                          std::error_code& why);

    /// Whether text was left out: the file is longer than the byte limit, or a line read so far
    /// was cut to MaxLineBytes.
    bool cut() const;

    /// True when no line is left. A line end at the very end of the file leaves no line after it.
    bool atEnd() const;

    /// Reads the next line into `holder`. At the end it returns false and leaves `holder` as it
    /// was.
    bool readLine(std::string& holder);

    /// Reads the next line into `holder` after `prefix`: `holder` becomes `prefix` followed by
    /// the line. At the end it returns false and leaves `holder` as it was.
    bool readLine(std::string& holder, std::string_view prefix);

    /// Passes over the next line without keeping it; false at the end.
    bool skipLine();

    LineReader(LineReader&&) noexcept;
    LineReader& operator=(LineReader&&) noexcept;
    ~LineReader();

private:
    struct State;
    explicit LineReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

/// The most lines, and bytes, read of a list file (the count list, a title choices file): a
/// stray huge file must not fill the memory or freeze the screens.
inline constexpr std::size_t MaxListLines = 1000;
inline constexpr std::size_t MaxListBytes = 1 << 20;

/// The lines of a list file, one entry each, in file order.
struct LineList {
    std::vector<std::string> lines;
    bool cut = false; ///< the file held more: more lines, more bytes, or too long a line
};

/// Reads every line of a list file, up to its first MaxListLines lines and MaxListBytes bytes
/// (a character that the byte limit would split is left out), each line cut to
/// LineReader::MaxLineBytes. An empty file gives no lines; a line end at the very end adds none.
/// None when the file cannot be opened (LineReader::open).
std::optional<LineList> ReadLineList(const std::filesystem::path& path);
