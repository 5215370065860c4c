#include "zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t DataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndRecordSignature = 0x06054b50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;
constexpr std::uint16_t FlagEncrypted = 1u << 0;
constexpr std::uint16_t FlagDataDescriptor = 1u << 3;

/// Little-endian fields of a byte range, bounds checked.
class Fields {
public:
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    bool has(std::size_t at, std::size_t length) const {
        return at <= m_bytes.size() && length <= m_bytes.size() - at;
    }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) |
               (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    std::string_view range(std::size_t at, std::size_t length) const {
        return m_bytes.substr(at, length);
    }

private:
    std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
    std::string_view m_bytes;
};

/// The data of a deflated entry, or nothing when it does not inflate to exactly `size` bytes
/// from exactly all of `compressed`.
std::optional<std::string> inflateRaw(std::string_view compressed, std::uint32_t size) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    std::string data(size, '\0');
    // One spare byte of output room: inflating into it means the entry is longer than it says.
    std::string spare(1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = static_cast<uInt>(data.size());
    int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END && stream.avail_out == 0) {
        stream.next_out = reinterpret_cast<Bytef*>(spare.data());
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return data;
}

std::uint32_t crcOf(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

} // namespace

const ZipEntry* ZipArchive::find(std::string_view name) const {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ZipEntry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

ZipArchive ReadZip(std::string_view bytes) {
    ZipArchive archive;
    const auto failed = [&](std::string why) {
        archive.error = std::move(why);
        return archive;
    };
    const Fields f(bytes);
    if (bytes.size() < EndRecordSize)
        return failed("too short for an end record");
    // The end record is the last thing but its comment, of up to 65,535 bytes.
    std::optional<std::size_t> end;
    const std::size_t lowest =
        bytes.size() > EndRecordSize + 0xFFFF ? bytes.size() - EndRecordSize - 0xFFFF : 0;
    for (std::size_t at = bytes.size() - EndRecordSize + 1; at-- > lowest;) {
        if (f.u32(at) == EndRecordSignature &&
            at + EndRecordSize + f.u16(at + 20) == bytes.size()) {
            end = at;
            break;
        }
    }
    if (!end)
        return failed("no end record");
    const std::size_t e = *end;
    if (f.u16(e + 4) != 0 || f.u16(e + 6) != 0)
        return failed("an archive of more than one disk");
    const std::uint16_t count = f.u16(e + 10);
    if (f.u16(e + 8) != count)
        return failed("entry counts of this disk and of the whole archive differ");
    if (count == 0xFFFF || f.u32(e + 12) == 0xFFFFFFFF || f.u32(e + 16) == 0xFFFFFFFF)
        return failed("ZIP64 fields");
    const std::size_t centralSize = f.u32(e + 12);
    const std::size_t centralOffset = f.u32(e + 16);
    if (centralOffset + centralSize != e)
        return failed("the central directory does not end where the end record starts");

    std::size_t at = centralOffset;
    std::size_t nextLocal = 0; // where the next entry must start
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!f.has(at, CentralHeaderSize) || f.u32(at) != CentralHeaderSignature)
            return failed("central directory entry " + std::to_string(i) + " is broken");
        ZipEntry entry;
        entry.flags = f.u16(at + 8);
        entry.method = f.u16(at + 10);
        entry.dosTime = f.u16(at + 12);
        entry.dosDate = f.u16(at + 14);
        const std::uint32_t crc = f.u32(at + 16);
        const std::uint32_t compressedSize = f.u32(at + 20);
        const std::uint32_t size = f.u32(at + 24);
        const std::size_t nameLength = f.u16(at + 28);
        const std::size_t extraLength = f.u16(at + 30);
        const std::size_t commentLength = f.u16(at + 32);
        const std::size_t localOffset = f.u32(at + 42);
        if (!f.has(at + CentralHeaderSize, nameLength + extraLength + commentLength))
            return failed("central directory entry " + std::to_string(i) + " runs past its end");
        entry.name = f.range(at + CentralHeaderSize, nameLength);
        at += CentralHeaderSize + nameLength + extraLength + commentLength;
        const std::string what = "entry \"" + entry.name + "\": ";

        if (entry.flags & FlagEncrypted)
            return failed(what + "encrypted");
        if (entry.method != 0 && entry.method != 8)
            return failed(what + "method " + std::to_string(entry.method));
        if (localOffset != nextLocal)
            return failed(what + "does not start where the entry before it ends");
        if (!f.has(localOffset, LocalHeaderSize) || f.u32(localOffset) != LocalHeaderSignature)
            return failed(what + "no local header");
        const std::size_t localNameLength = f.u16(localOffset + 26);
        const std::size_t localExtraLength = f.u16(localOffset + 28);
        if (f.u16(localOffset + 6) != entry.flags || f.u16(localOffset + 8) != entry.method ||
            localNameLength != nameLength ||
            f.range(localOffset + LocalHeaderSize, localNameLength) != entry.name)
            return failed(what + "local header and central directory differ");
        const bool described = (entry.flags & FlagDataDescriptor) != 0;
        const std::uint32_t localCrc = f.u32(localOffset + 14);
        const std::uint32_t localCompressed = f.u32(localOffset + 18);
        const std::uint32_t localSize = f.u32(localOffset + 22);
        const bool localAgrees =
            localCrc == crc && localCompressed == compressedSize && localSize == size;
        const bool localDeferred =
            described && localCrc == 0 && localCompressed == 0 && localSize == 0;
        if (!localAgrees && !localDeferred)
            return failed(what + "CRC or sizes of the local header and central directory differ");

        const std::size_t dataStart =
            localOffset + LocalHeaderSize + localNameLength + localExtraLength;
        if (!f.has(dataStart, compressedSize))
            return failed(what + "data runs past the archive");
        const std::string_view stored = f.range(dataStart, compressedSize);
        nextLocal = dataStart + compressedSize;
        if (described) {
            // CRC and sizes, after an optional signature.
            std::size_t d = nextLocal;
            if (f.has(d, 4) && f.u32(d) == DataDescriptorSignature)
                d += 4;
            if (!f.has(d, 12) || f.u32(d) != crc || f.u32(d + 4) != compressedSize ||
                f.u32(d + 8) != size)
                return failed(what + "data descriptor missing or different");
            nextLocal = d + 12;
        }

        if (entry.method == 0) {
            if (compressedSize != size)
                return failed(what + "stored with two sizes");
            entry.data = stored;
        } else {
            std::optional<std::string> data = inflateRaw(stored, size);
            if (!data)
                return failed(what + "does not inflate to its size");
            entry.data = std::move(*data);
        }
        if (crcOf(entry.data) != crc)
            return failed(what + "CRC-32 wrong");
        archive.entries.push_back(std::move(entry));
    }
    if (at != e)
        return failed("the central directory holds more than its entries");
    if (nextLocal != centralOffset)
        return failed("bytes between the last entry and the central directory");
    return archive;
}
