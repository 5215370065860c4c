#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Reads a text file line by line. A line ends at CR LF or at a lone CR; a lone LF belongs to
/// the line; the last line needs no line end; the terminator is never part of the value.
/// The file's encoding is decided once, by the rule of DecodeText, before the first line; a large
/// file takes a first pass for it and is then read in chunks, so it is never held whole. Lines
/// may be of any length and hold any bytes, NUL included. A read error counts as the end.
class LineReader {
public:
    /// None when the file cannot be opened for reading or is not a regular file (a folder, a
    /// device or a pipe, which could block the caller).
    static std::optional<LineReader> open(const std::filesystem::path& path);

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
