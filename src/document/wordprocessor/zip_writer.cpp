#include "zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace wordprocessor {

namespace {

constexpr std::size_t OutCapacity = 64 * 1024;
// zlib counts in unsigned int; larger pieces are handed over a gibibyte at a time.
constexpr std::size_t ZlibPiece = std::size_t{1} << 30;

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t DataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndRecordSignature = 0x06054b50;
// Version 2.0: deflate and data descriptors. Made on MS-DOS: no Unix rights are claimed.
constexpr std::uint16_t VersionNeeded = 20;
constexpr std::uint16_t VersionMadeBy = 20;
constexpr std::uint16_t FlagDataDescriptor = 1u << 3;
constexpr std::uint16_t FlagUtf8Name = 1u << 11;
constexpr std::uint16_t MethodDeflate = 8;
// MS-DOS time and date fields: 00:00:00 on 1 January 1980, the earliest they hold.
constexpr std::uint16_t DosTime = 0;
constexpr std::uint16_t DosDate = (0u << 9) | (1u << 5) | 1u;

void append16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void append32(std::string& out, std::uint32_t value) {
    append16(out, value & 0xFFFF);
    append16(out, value >> 16);
}

bool plainAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

struct ZipWriter::State {
    z_stream stream{};
    bool streamReady = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(OutCapacity);
    std::size_t used = 0;   // bytes waiting in `out`
    std::uint64_t sent = 0; // bytes handed to the sink
    std::string central;    // the central directory, written by `finish`
    std::uint32_t entries = 0;
    bool inEntry = false;
    bool finished = false;

    // The entry being written.
    std::string name;
    std::uint16_t flags = 0;
    std::uint64_t offset = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;

    std::uint64_t position() const { return sent + used; }
};

ZipWriter::ZipWriter(ByteSink& sink, int level, ZipLimits limits)
    : m_sink(sink), m_limits(limits), m_state(std::make_unique<State>()) {
    // Raw deflate (negative window bits): a ZIP entry holds no zlib header or trailer.
    m_state->streamReady = deflateInit2(&m_state->stream, level, Z_DEFLATED, -MAX_WBITS, 8,
                                        Z_DEFAULT_STRATEGY) == Z_OK;
    if (!m_state->streamReady)
        m_failed = true;
}

ZipWriter::~ZipWriter() {
    if (m_state->streamReady)
        deflateEnd(&m_state->stream);
}

bool ZipWriter::fail() {
    m_failed = true;
    return false;
}

bool ZipWriter::flushOut() {
    State& s = *m_state;
    if (s.used == 0)
        return true;
    const std::string_view bytes(reinterpret_cast<const char*>(s.out.data()), s.used);
    if (!m_sink.write(bytes))
        return fail();
    s.sent += s.used;
    s.used = 0;
    return true;
}

bool ZipWriter::putBytes(std::string_view bytes) {
    State& s = *m_state;
    while (!bytes.empty()) {
        if (s.used == OutCapacity && !flushOut())
            return false;
        const std::size_t piece = std::min(bytes.size(), OutCapacity - s.used);
        std::copy_n(bytes.data(), piece, reinterpret_cast<char*>(s.out.data() + s.used));
        s.used += piece;
        bytes.remove_prefix(piece);
    }
    return true;
}

bool ZipWriter::deflateInto(int flush) {
    State& s = *m_state;
    for (;;) {
        if (s.used == OutCapacity && !flushOut())
            return false;
        const auto room = static_cast<uInt>(OutCapacity - s.used);
        s.stream.next_out = s.out.data() + s.used;
        s.stream.avail_out = room;
        const int result = deflate(&s.stream, flush);
        const std::size_t produced = room - s.stream.avail_out;
        s.used += produced;
        s.compressed += produced;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return fail();
        if (s.compressed > m_limits.maxBytes)
            return fail();
        if (flush == Z_FINISH) {
            if (result == Z_STREAM_END)
                return true;
        } else if (s.stream.avail_in == 0 && s.stream.avail_out != 0) {
            return true;
        }
    }
}

bool ZipWriter::beginEntry(std::string_view name) {
    State& s = *m_state;
    if (m_failed || s.inEntry || s.finished)
        return fail();
    if (name.empty() || name.size() > 0xFFFF || s.entries >= m_limits.maxEntries ||
        s.position() > m_limits.maxBytes)
        return fail();
    s.name.assign(name);
    s.flags = FlagDataDescriptor | (plainAscii(name) ? 0 : FlagUtf8Name);
    s.offset = s.position();
    s.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    s.size = 0;
    s.compressed = 0;
    if (deflateReset(&s.stream) != Z_OK)
        return fail();

    // CRC and sizes are not known yet: zero here, in the data descriptor after the data.
    std::string header;
    append32(header, LocalHeaderSignature);
    append16(header, VersionNeeded);
    append16(header, s.flags);
    append16(header, MethodDeflate);
    append16(header, DosTime);
    append16(header, DosDate);
    append32(header, 0); // CRC-32
    append32(header, 0); // compressed size
    append32(header, 0); // size
    append16(header, static_cast<std::uint32_t>(name.size()));
    append16(header, 0); // extra field length
    if (!putBytes(header) || !putBytes(name))
        return false;
    s.inEntry = true;
    return true;
}

bool ZipWriter::write(std::string_view bytes) {
    State& s = *m_state;
    if (m_failed || !s.inEntry)
        return fail();
    if (bytes.size() > m_limits.maxBytes - s.size)
        return fail();
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), ZlibPiece);
        const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
        s.crc = static_cast<std::uint32_t>(crc32(s.crc, data, static_cast<uInt>(piece)));
        s.stream.next_in = const_cast<Bytef*>(data);
        s.stream.avail_in = static_cast<uInt>(piece);
        if (!deflateInto(Z_NO_FLUSH))
            return false;
        s.size += piece;
        bytes.remove_prefix(piece);
    }
    return true;
}

bool ZipWriter::endEntry() {
    State& s = *m_state;
    if (m_failed || !s.inEntry)
        return fail();
    s.stream.next_in = nullptr;
    s.stream.avail_in = 0;
    if (!deflateInto(Z_FINISH))
        return false;
    s.inEntry = false;
    const auto crc = s.crc;
    const auto compressed = static_cast<std::uint32_t>(s.compressed);
    const auto size = static_cast<std::uint32_t>(s.size);

    std::string descriptor;
    append32(descriptor, DataDescriptorSignature);
    append32(descriptor, crc);
    append32(descriptor, compressed);
    append32(descriptor, size);
    if (!putBytes(descriptor))
        return false;

    std::string& c = s.central;
    append32(c, CentralHeaderSignature);
    append16(c, VersionMadeBy);
    append16(c, VersionNeeded);
    append16(c, s.flags);
    append16(c, MethodDeflate);
    append16(c, DosTime);
    append16(c, DosDate);
    append32(c, crc);
    append32(c, compressed);
    append32(c, size);
    append16(c, static_cast<std::uint32_t>(s.name.size()));
    append16(c, 0); // extra field length
    append16(c, 0); // comment length
    append16(c, 0); // disk number
    append16(c, 0); // internal attributes
    append32(c, 0); // external attributes
    append32(c, static_cast<std::uint32_t>(s.offset));
    c += s.name;
    ++s.entries;
    return true;
}

bool ZipWriter::addEntry(std::string_view name, std::string_view bytes) {
    return beginEntry(name) && write(bytes) && endEntry();
}

bool ZipWriter::finish() {
    State& s = *m_state;
    if (m_failed || s.inEntry || s.finished)
        return fail();
    const std::uint64_t centralOffset = s.position();
    if (centralOffset > m_limits.maxBytes || s.central.size() > m_limits.maxBytes - centralOffset)
        return fail();
    std::string end;
    append32(end, EndRecordSignature);
    append16(end, 0); // this disk
    append16(end, 0); // disk of the central directory
    append16(end, s.entries);
    append16(end, s.entries);
    append32(end, static_cast<std::uint32_t>(s.central.size()));
    append32(end, static_cast<std::uint32_t>(centralOffset));
    append16(end, 0); // comment length
    if (!putBytes(s.central) || !putBytes(end) || !flushOut())
        return false;
    s.finished = true;
    return true;
}

} // namespace wordprocessor
