#include "interchange/new_question_file.h"

#include "bank/program_folder.h"
#include "text/safe_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int MaxNumber = 999999;

std::string hiddenName() {
    std::random_device device;
    const std::uint64_t value = (std::uint64_t(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return std::string(".quorvane-banco-") + text + ".tmp";
}

std::string numberedName(std::string_view stem, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    std::string name(stem);
    name += '-';
    name += digits;
    name += ".txt";
    return name;
}

std::string inQuotes(const fs::path& path) {
    return "«" + Utf8FromPath(path) + "»";
}

} // namespace

NewFileResult WriteNewNumberedFile(const fs::path& folder, std::string_view stem,
                                   std::string_view bytes, int& number) {
    const fs::path hidden = folder / hiddenName();
    const ReplaceResult written = ReplaceFileSafely(hidden, bytes);
    if (!written.replaced)
        return NewFileResult{
            {}, "no se puede escribir en la carpeta " + inQuotes(folder), written.cause};
    std::error_code ec;
    for (; number <= MaxNumber; ++number) {
        const fs::path target = folder / PathFromUtf8(numberedName(stem, number));
        if (fs::exists(fs::symlink_status(target, ec)))
            continue;
        int error = 0;
        const PlacedFile placed = MoveWithoutReplacing(hidden, target, error);
        if (placed == PlacedFile::NameTaken)
            continue;
        if (placed == PlacedFile::Failed) {
            fs::remove(hidden, ec);
            return NewFileResult{{},
                                 "no se puede crear " + inQuotes(target),
#ifdef _WIN32
                                 std::error_code(error, std::system_category())
#else
                                 std::error_code(error, std::generic_category())
#endif
            };
        }
        ++number;
        return NewFileResult{target, {}, {}};
    }
    fs::remove(hidden, ec);
    return NewFileResult{{}, "no queda ningún nombre libre en " + inQuotes(folder), {}};
}

std::string FileStemFrom(std::string_view name) {
    std::string stem;
    bool dash = false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || u >= 0x80;
        if (!kept) {
            dash = !stem.empty();
            continue;
        }
        if (dash)
            stem += '-';
        dash = false;
        stem += c;
    }
    if (stem.size() > 40) {
        std::size_t cut = 40;
        // Never cut inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return stem.empty() ? "pregunta" : stem;
}

PlacedFile MoveWithoutReplacing(const fs::path& from, const fs::path& to, int& error) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return PlacedFile::Done;
    const DWORD code = GetLastError();
    error = static_cast<int>(code);
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? PlacedFile::NameTaken
                                                                     : PlacedFile::Failed;
#else
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return PlacedFile::Done;
    if (errno == EEXIST)
        return PlacedFile::NameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = errno;
        return PlacedFile::Failed;
    }
#endif
    // A file system without an exclusive rename: a hard link fails on a taken name as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return PlacedFile::Done;
    }
    if (errno == EEXIST)
        return PlacedFile::NameTaken;
    // No hard links either (FAT): check, then rename, which leaves only a short window.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec)))
        return PlacedFile::NameTaken;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return PlacedFile::Done;
    error = errno;
    return PlacedFile::Failed;
#endif
}
