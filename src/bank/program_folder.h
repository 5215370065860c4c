#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

/// A folder that the first start could not make, and the system's reason.
struct FolderSetupFailure {
    std::filesystem::path folder; ///< the teacher's folder, or the part of it not copied
    std::error_code cause;
};

// PathFromUtf8, Utf8FromPath and DocumentsFolder, which every user of the program folder needs.
#include "text/system_paths.h"

/// The program folder: the question bank, the settings and the sounds, and every data path
/// beneath it.
class ProgramFolder {
public:
    /// A folder whose sounds are its own alone.
    explicit ProgramFolder(std::filesystem::path root);
    /// A folder that reads a sound from the installed sample when it has no such file itself.
    ProgramFolder(std::filesystem::path root, std::filesystem::path installedSample);

    /// The folder of the running executable (/proc/self/exe on Linux, the module file name on
    /// Windows); the working folder when the system cannot tell.
    static ProgramFolder ofRunningExecutable();

    /// The folder every program of Quorvane works on, found by one rule:
    /// 1. `explicitFolder` (--carpeta) when given, used as it is;
    /// 2. else the executable's folder when it holds "Preguntas" (a portable copy, a build tree);
    /// 3. else the teacher's own folder, TeacherFolder(). Parts of it that are missing
    ///    ("Preguntas", "datos configuracion") are first copied from the installed sample, each
    ///    whole or not at all and never over a file that is there, so a teacher's own bank and
    ///    settings are never touched and a group the teacher removed does not come back.
    /// The installed sample is `InstalledSampleFolder(executableFolder)`; sounds missing from
    /// the folder are read from it. Never fails: a folder that cannot be made is returned as
    /// it is, and setupFailure() says which and why.
    static ProgramFolder locate(std::optional<std::filesystem::path> explicitFolder);
    /// The same rule for a given executable folder.
    static ProgramFolder locate(std::optional<std::filesystem::path> explicitFolder,
                                const std::filesystem::path& executableFolder);

    const std::filesystem::path& root() const { return m_root; }
    /// What `locate` could not make of the teacher's folder: the folder itself (a read-only
    /// documents folder, a home that is a file), or the first part of the sample it could not
    /// copy into it. None when everything needed was there or was made.
    const std::optional<FolderSetupFailure>& setupFailure() const { return m_setupFailure; }
    /// "Preguntas": one subfolder per question group.
    std::filesystem::path questionBank() const;
    /// "Preguntas/<group>", the group given by its UTF-8 name.
    std::filesystem::path groupFolder(std::string_view group) const;
    /// "datos configuracion".
    std::filesystem::path configurationFolder() const;
    /// "Exámenes": the records of the exams made with answer sheets.
    std::filesystem::path examsFolder() const;
    /// "Hojas de respuestas": the answer sheets made on the test screen, each with its exam
    /// record beside it.
    std::filesystem::path answerSheetsFolder() const;
    /// "datos configuracion/numeropreguntas.txt".
    std::filesystem::path questionCountListFile() const;
    /// "sonidos/<name>"; the installed sample's when this folder has no such file and there is
    /// an installed sample.
    std::filesystem::path soundFile(std::string_view name) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_installedSample;
    std::optional<FolderSetupFailure> m_setupFailure;
};

/// The sample program folder that an install lays in share/quorvane, found from the folder of
/// the executable (bin/); the build tree lays one in the same place.
std::filesystem::path InstalledSampleFolder(const std::filesystem::path& executableFolder);

/// "Quorvane" in the documents folder (DocumentsFolder); empty when there is no documents folder.
/// Off Windows, when that folder does not exist but ~/Quorvane holds "Preguntas" (made by a start
/// before the desktop named a documents folder), ~/Quorvane.
std::filesystem::path TeacherFolder();
