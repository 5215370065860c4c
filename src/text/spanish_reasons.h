#pragma once

#include <string>
#include <system_error>

/// What kept a file from being written, as a value; the system's error code, when the system gave
/// one, goes beside it.
enum class FileProblem {
    None,
    LinkToNothing,    ///< a symbolic link that points to no file
    LinkLoop,         ///< symbolic links that go round in a loop
    UnfollowableLink, ///< a symbolic link that cannot be followed for another reason
    Folder,           ///< the path is a folder
    NotRegularFile,   ///< a device, a FIFO or a socket
    ReadOnly,         ///< a read-only file, left alone
    CannotCreate,     ///< no new file could be made in the folder
    CannotSetRights,  ///< the new file could not be given the old one's rights
    CannotWrite,      ///< writing the new file failed
    CannotFlush,      ///< the new file could not be flushed to the disk
    CannotClose,      ///< closing the new file failed
    CannotReplace,    ///< the new file could not be renamed over the old one
    AlreadyWritten,   ///< written once already; a second write or commit is refused
    ContentNotMade,   ///< what was to be written could not be made (a .docx container)
};

/// The system's reason for a failure, in Spanish, as a teacher reads it after a colon
/// ("Permiso denegado"). The usual reasons of file work have their own text, so that the message
/// is Spanish even where the system's Spanish messages are not installed; Windows' own error
/// numbers give the same texts. Any other reason gives the system's own message.
std::string SpanishReason(const std::error_code& cause);

/// Why a file could not be written, in Spanish, to follow a colon: the system's reason when it
/// gave one (SpanishReason above), else the problem's own text ("no es un fichero regular");
/// empty for FileProblem::None without a cause.
std::string SpanishReason(FileProblem problem, const std::error_code& cause = {});
