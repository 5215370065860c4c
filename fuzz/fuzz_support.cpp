/*
 * Shared helpers for the fuzz targets: ending a run on a failed check, a lazily made work folder,
 * whole-file reads and writes, and a UTF-8 decoder and line splitter. File and folder operations
 * that go wrong end in Fail, so callers get no error to handle. IsStrictUtf8 walks the text by the
 * lengths Utf8SequenceAt returns. The folder path is the one piece of shared state, set by the
 * first WorkFolder call.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace fuzzsupport {

void Fail(const char* file, int line, const char* condition, std::string_view message) {
    // The precision argument bounds the print, because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %.*s\n", file, line, condition,
                 static_cast<int>(message.size()), message.data());
    std::abort();
}

std::string Hex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative and index outside Digits; 0xE9
        // gives "e9 ".
        const auto b = static_cast<unsigned char>(c);
        out += Digits[b >> 4];
        out += Digits[b & 0xF];
        out += ' ';
    }
    return out;
}

namespace {

std::filesystem::path g_folder;

void removeFolder() {
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

} // namespace

const std::filesystem::path& WorkFolder() {
    if (g_folder.empty()) {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        // mkdtemp writes the final name over the X characters, so it needs a writable string.
        std::string pattern = (base / "quorvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail(__FILE__, __LINE__, "mkdtemp", "cannot make a work folder");
        g_folder = pattern;
        // Registered once, after the path is set, so the handler cannot run with an empty path.
        std::atexit(removeFolder);
    }
    return g_folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error may show only now; the test must come after it.
    out.close();
    if (!out)
        Fail(__FILE__, __LINE__, "WriteFile", path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(__FILE__, __LINE__, "ReadFile", path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs `at` below the size of `bytes`; `codePoint` is set only on success.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) {
        codePoint = first;
        return 1;
    }
    std::size_t length;
    char32_t value;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length, this refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 that
    // two bytes must reach.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

bool IsStrictUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t codePoint;
        const std::size_t length = Utf8SequenceAt(bytes, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// "a\r\n\rb" gives "a", "" and "b": CR LF is taken as one end, the lone CR as another.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '\r' && text[at] != '\n') {
            ++at;
            continue;
        }
        lines.emplace_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        ++at;
        start = at;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace fuzzsupport
