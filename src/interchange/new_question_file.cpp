#include "interchange/new_question_file.h"

#include "bank/program_folder.h"
#include "text/safe_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int MaxNumber = 999999;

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

NewNumberedFiles::NewNumberedFiles(const fs::path& folder, std::string_view stem)
    : m_folder(folder), m_stem(stem) {
    RemoveAbandonedHiddenFiles(folder, NewQuestionFilePrefix);
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        m_taken.insert(it->path().filename().native());
}

NewNumberedFiles::~NewNumberedFiles() {
    if (m_wrote)
        FlushFolder(m_folder);
}

NewFileResult NewNumberedFiles::write(std::string_view bytes) {
    HiddenNewFile hidden(m_folder, NewQuestionFilePrefix);
    if (!hidden.writeAndFlush(bytes))
        return NewFileResult{
            {}, "no se puede escribir en la carpeta " + inQuotes(m_folder), hidden.cause()};
    for (; m_number <= MaxNumber; ++m_number) {
        const fs::path name = PathFromUtf8(numberedName(m_stem, m_number));
        if (m_taken.contains(name.native()))
            continue;
        const fs::path target = m_folder / name;
        int error = 0;
        const PlacedFile placed = MoveWithoutReplacing(hidden.path(), target, error);
        if (placed == PlacedFile::NameTaken) {
            m_taken.insert(name.native());
            continue;
        }
        if (placed == PlacedFile::Failed)
            return NewFileResult{{},
                                 "no se puede crear " + inQuotes(target),
#ifdef _WIN32
                                 std::error_code(error, std::system_category())
#else
                                 std::error_code(error, std::generic_category())
#endif
            };
        hidden.kept();
        m_taken.insert(name.native());
        m_wrote = true;
        ++m_number;
        return NewFileResult{target, {}, {}};
    }
    return NewFileResult{{}, "no queda ningún nombre libre en " + inQuotes(m_folder), {}};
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
