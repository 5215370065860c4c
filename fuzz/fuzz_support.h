#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// Ends the run with a message when a property of the code under test does not hold; the
/// fuzzer then keeps the input that broke it.
#define FUZZ_CHECK(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzsupport::Fail(__FILE__, __LINE__, #condition, message);                            \
    } while (false)

namespace fuzzsupport {

[[noreturn]] void Fail(const char* file, int line, const char* condition, std::string_view message);

/// The bytes of a fuzz input.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Bytes as hex pairs, for the message of a failed check.
std::string Hex(std::string_view bytes);

/// A folder of this process, made on first use (in /dev/shm when there is one, so that the
/// many small writes stay in memory) and removed at exit.
const std::filesystem::path& WorkFolder();

/// Writes `bytes` to `path`, replacing what was there; aborts when it cannot.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

/// The bytes of a file; aborts when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// Whether `bytes` is strict UTF-8 (no overlong form, surrogate, or code point above U+10FFFF).
/// Written here on its own, so that the text layer's check is compared with something else.
bool IsStrictUtf8(std::string_view bytes);

/// The length of the strict UTF-8 sequence at `bytes[at]` and its code point; length 0 when
/// no valid sequence starts there.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& codePoint);

/// Text split into lines as the program's files are: a line ends at CR LF, at a lone CR or at a
/// lone LF, a line end at the very end adds no empty line. Lines are not cut to the reader's
/// 64 KiB: fuzz inputs stay far below it.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace fuzzsupport
