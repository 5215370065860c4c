#include "text/spanish_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct ReasonCase {
    const char* name;
    std::error_code cause;
    const char* text;
};

class SpanishReasonOfACause : public testing::TestWithParam<ReasonCase> {};

TEST_P(SpanishReasonOfACause, IsTheCLibrarysSpanishWording) {
    EXPECT_EQ(SpanishReason(GetParam().cause), GetParam().text);
    // A problem of ours gives way to the system's reason when there is one.
    EXPECT_EQ(SpanishReason(FileProblem::CannotCreate, GetParam().cause), GetParam().text);
}

std::error_code errnoCode(int value) {
    return std::error_code(value, std::generic_category());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SpanishReasonOfACause,
    testing::Values(
        ReasonCase{"PermissionDenied", errnoCode(EACCES), "Permiso denegado"},
        ReasonCase{"NoSuchFile", errnoCode(ENOENT), "No existe el fichero o el directorio"},
        ReasonCase{"IsAFolder", errnoCode(EISDIR), "Es un directorio"},
        ReasonCase{"NotAFolder", errnoCode(ENOTDIR), "No es un directorio"},
        ReasonCase{"DiskFull", errnoCode(ENOSPC), "No queda espacio en el dispositivo"},
        ReasonCase{"ReadOnlyFileSystem", errnoCode(EROFS), "Sistema de ficheros de sólo lectura"},
        ReasonCase{"NameTooLong", errnoCode(ENAMETOOLONG), "Nombre de fichero demasiado largo"},
        ReasonCase{"FileTooLarge", errnoCode(EFBIG), "Fichero demasiado grande"},
        ReasonCase{"LinkLoop", errnoCode(ELOOP), "Demasiados niveles de enlaces simbólicos"},
        ReasonCase{"BrokenPipe", errnoCode(EPIPE), "Tubería rota"},
        ReasonCase{"BadDescriptor", errnoCode(EBADF), "Descriptor de fichero incorrecto"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

#ifdef _WIN32
// Windows' own error numbers give the same texts.
INSTANTIATE_TEST_SUITE_P(
    WindowsCodes, SpanishReasonOfACause,
    testing::Values(ReasonCase{"WindowsAccessDenied",
                               std::error_code(ERROR_ACCESS_DENIED, std::system_category()),
                               "Permiso denegado"},
                    ReasonCase{"WindowsFileNotFound",
                               std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()),
                               "No existe el fichero o el directorio"},
                    ReasonCase{"WindowsDiskFull",
                               std::error_code(ERROR_DISK_FULL, std::system_category()),
                               "No queda espacio en el dispositivo"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });
#endif

TEST(SpanishReason, AReasonOutsideTheTableIsTheSystemsOwnMessage) {
    const std::error_code unusual = errnoCode(EDOM);
    EXPECT_EQ(SpanishReason(unusual), unusual.message());
}

TEST(SpanishReason, EveryProblemWithoutACauseHasItsOwnSpanishText) {
    EXPECT_EQ(SpanishReason(FileProblem::NotRegularFile), "no es un fichero regular");
    EXPECT_EQ(SpanishReason(FileProblem::None), "");
    for (int p = static_cast<int>(FileProblem::LinkToNothing);
         p <= static_cast<int>(FileProblem::ContentNotMade); ++p) {
        const std::string text = SpanishReason(static_cast<FileProblem>(p));
        EXPECT_FALSE(text.empty()) << "problem " << p;
        // Spanish, not the English of the system or of a programmer.
        EXPECT_EQ(text.find(" the "), std::string::npos) << text;
        EXPECT_EQ(text.find("cannot"), std::string::npos) << text;
    }
}

} // namespace
