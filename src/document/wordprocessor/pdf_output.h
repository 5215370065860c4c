#pragma once

#include "text/safe_file.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace wordprocessor {

/// The longest a conversion may take: LibreOffice makes a page of an exam in well under a second
/// once started, and a first start with a new profile takes a few seconds; longer, it has hung.
inline constexpr std::chrono::seconds PdfConversionLimit{120};

/// What kept a PDF from being written.
enum class PdfProblem {
    None,
    NoConverter,       ///< neither soffice nor libreoffice on the search path
    OutputNotWritable, ///< the output cannot be replaced (found before converting)
    NoTemporaryFolder, ///< no private temporary folder could be made
    DocxNotWritten,    ///< the document could not be written into the temporary folder
    ConverterFailed,   ///< the converter could not start, failed, or made no PDF
    TimedOut,          ///< the converter ran past the limit and was stopped with its children
    NotAPdf,           ///< what the converter wrote does not begin with "%PDF-"
    PdfNotRead,        ///< the PDF made could not be read
    OutputNotWritten,  ///< writing the output failed
};

struct PdfResult {
    PdfProblem problem = PdfProblem::None;
    FileProblem fileProblem = FileProblem::None; ///< for the file problems, as ReplaceResult says
    std::error_code cause;                       ///< the system's reason, when it gave one
    std::filesystem::path file;                  ///< the file or folder the problem concerns
    std::chrono::seconds limit{};                ///< the limit, for TimedOut
    bool written() const { return problem == PdfProblem::None; }
};

/// Writes the .docx at the path it is given.
using DocxWriter = std::function<ReplaceResult(const std::filesystem::path& docx)>;

/// Writes the document as a PDF. First the temporary folders of earlier runs that are a day old
/// are removed (RemoveStaleTemporaryFolders) and the output is opened for a safe replacement, so
/// that an output that cannot be written is found before any conversion. Then `writeDocx`
/// writes the .docx into a new private temporary folder, LibreOffice (`soffice --headless
/// --convert-to pdf`, found on `searchPath`) converts it there with a user profile of its own,
/// so that a LibreOffice already running is not disturbed, in a process group of its own that
/// is killed whole at `limit`; a PDF that does not begin with "%PDF-" is refused; the PDF then
/// replaces the output, and the folder is removed. SIGTERM, SIGINT and SIGHUP that come
/// meanwhile kill the converter's group and remove the folder before they end the program as
/// they would have (the handler in place before, such as the safe replace's, runs after).
/// Without LibreOffice nothing is written. On Windows there is no converter.
PdfResult WritePdf(const DocxWriter& writeDocx, const std::filesystem::path& output,
                   std::string_view searchPath, std::chrono::seconds limit = PdfConversionLimit);

/// The one-line Spanish message of a PDF that was not written.
std::string PdfProblemText(const PdfResult& result);

/// The file URL of a local path, as LibreOffice takes one for its user profile: "file://" and
/// the path with every byte outside letters, digits and "-._~/" written as %XX.
std::string FileUrlOfPath(const std::filesystem::path& path);

} // namespace wordprocessor
