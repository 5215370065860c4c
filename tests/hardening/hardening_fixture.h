#pragma once

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hardening {

/// Everything under a folder as it stands: for each entry (by relative path) its kind, rights,
/// modification time and, for a file that can be read, its bytes. Equal snapshots mean that
/// nothing was written, created, removed or touched.
struct Snapshot {
    struct Entry {
        std::string kind;
        unsigned rights = 0;
        long long modified = 0; // nanoseconds
        std::optional<std::string> bytes;
        bool operator==(const Entry&) const = default;
    };
    std::map<std::string, Entry> entries;
    bool operator==(const Snapshot&) const = default;

    static Snapshot of(const std::filesystem::path& folder);
    /// The entries that differ from `other`, one per line, for a failure message.
    std::string differences(const Snapshot& other) const;
};

/// What a run of quorvane-examen gave.
struct ExamRun {
    int status = -1; ///< exit status; -1 when it did not exit normally (a signal)
    std::string err;
    bool written = false;                ///< the output document exists
    std::vector<std::string> paragraphs; ///< its paragraphs' text, TAB and LF as themselves
    std::string fault;                   ///< what was wrong with the document, if anything
};

/// Reads a .docx from its bytes: a zip that passes the strict reading of ReadZip, whose
/// every part parses as XML. Fills `paragraphs` with the text of word/document.xml's paragraphs
/// (TAB and LF as themselves); the fault found, or an empty text.
std::string ReadDocx(const std::string& bytes, std::vector<std::string>& paragraphs);

/// Runs quorvane-examen with these arguments and `--salida` a fresh file in `outputFolder`;
/// reads the document it wrote: a zip that ReadZip reads whose every part parses as XML.
ExamRun RunExamen(const std::vector<std::string>& arguments,
                  const std::filesystem::path& outputFolder);

} // namespace hardening
