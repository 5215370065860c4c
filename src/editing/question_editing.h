#pragma once

#include "text/spanish_reasons.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

/// How a file's lines end. A file read keeps its own; a new file gets CR LF, as Windows editors
/// write it.
enum class LineEnds { CrLf, Lf, Cr };

/// How a file's text is stored. Windows-1252 files are written in Windows-1252 again unless a
/// character needs UTF-8 (then UTF-8 with the byte-order mark, so that nothing is lost); UTF-8
/// files stay UTF-8, with the byte-order mark when they had one.
enum class FileEncoding { Windows1252, Utf8, Utf8WithMark };

struct EditableAnswer {
    std::string text;    ///< the answer as printed, without its marks
    bool right = false;  ///< the right answer of the question
    bool pinned = false; ///< kept in its place when the answers are shuffled ("!")
};

/// A question file whole, as the bank screen shows and edits it: lines 1 and 2 (not printed),
/// the question and every answer line, with how the file stores them.
struct EditableQuestion {
    std::string firstLine;
    std::string secondLine;
    std::string question;
    std::vector<EditableAnswer> answers;
    LineEnds lineEnds = LineEnds::CrLf;
    FileEncoding encoding = FileEncoding::Windows1252;
    /// The last line ends with a line end. A new file has one.
    bool finalLineEnd = true;
    /// The right answer was marked "*" in the file. Kept so that a file whose first answer was
    /// marked keeps its mark; a right answer in another place is always marked.
    bool rightMarked = false;

    /// The place of the right answer; -1 when there are no answers.
    int rightAnswer() const;
    /// Makes the answer at `index` the right one (and no other).
    void setRightAnswer(int index);
};

struct EditableQuestionRead {
    std::optional<EditableQuestion> question; ///< none when the file cannot be edited
    std::string error;                        ///< why not, in Spanish
    std::error_code cause;                    ///< the system's reason, when one made it fail
};

/// The most bytes of a question file that the bank screen edits; the exam maker reads no more.
inline constexpr std::size_t MaxEditableQuestionBytes = 1 << 20;

/// Reads a whole question file for editing: its encoding by the house's rule (DecodeText), its
/// line ends (the first one found; CR LF when there is none), lines 1 and 2, the question (line 3)
/// and every further line as an answer, with its marks ("*" right, "!" pinned, "!*" or "*!" both)
/// read as the exam maker reads them. A file without a "*" has its first answer as the right one;
/// of two or more "*", the first counts. Missing lines of a short file are empty. A file larger
/// than MaxEditableQuestionBytes, one that is not a regular file or that cannot be read is
/// refused, so that saving never drops what the screen did not show.
EditableQuestionRead ReadEditableQuestion(const std::filesystem::path& path);

/// The question read from a file's bytes (as ReadEditableQuestion, without the file).
EditableQuestion EditableQuestionFromBytes(std::string_view bytes);

/// The bytes of the file for a question: its own line ends and encoding, marks written in front
/// of the answers ("!*" for a pinned right answer; the right answer unmarked when it is the first
/// and was not marked). An answer whose own text begins with "!" or "*" is written after a blank,
/// so that reading it back does not take the character for a mark.
std::string EditableQuestionBytes(const EditableQuestion& question);

struct EditResult {
    bool done = false;
    std::filesystem::path path;              ///< the file or folder made or changed
    std::string error;                       ///< what could not be done, in Spanish
    std::error_code cause;                   ///< the system's reason, when one made it fail
    FileProblem problem = FileProblem::None; ///< what kept a file from being written

    /// The error and its reason, as a message shows them: "no se puede guardar «x»: Permiso
    /// denegado"; the error alone when there is no reason.
    std::string message() const;
};

/// Writes the question over its file safely (a new file renamed over the old one), never through
/// a read-only file.
EditResult SaveEditableQuestion(const std::filesystem::path& path,
                                const EditableQuestion& question);

/// An empty question for a new file: a question, two answers, the first one right.
EditableQuestion NewEditableQuestion();
