#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One entry of a ZIP archive, its data inflated.
struct ZipEntry {
    std::string name;
    std::string data;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;  ///< 0 stored, 8 deflated
    std::uint16_t dosTime = 0; ///< MS-DOS time field of the central directory
    std::uint16_t dosDate = 0; ///< MS-DOS date field of the central directory
};

/// A whole archive, entries in the order of the central directory; `error` says what is wrong
/// when it could not be read, and then `entries` may be incomplete.
struct ZipArchive {
    std::vector<ZipEntry> entries;
    std::string error;

    bool ok() const { return error.empty(); }
    /// The entry of that name; null when there is none.
    const ZipEntry* find(std::string_view name) const;
};

/// Reads a ZIP archive held in memory, strictly, as a check of what a writer produced: one
/// disk, no ZIP64, no encryption; every local header agrees with its central directory entry
/// (name, method, flags, and CRC and sizes unless a data descriptor carries them); entries lie
/// one after the other from the first byte, the central directory right after them and the
/// end record right after it; every entry inflates to exactly its size, using exactly its
/// compressed size, with its CRC-32.
ZipArchive ReadZip(std::string_view bytes);
