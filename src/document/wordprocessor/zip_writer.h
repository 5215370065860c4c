#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wordprocessor {

/// Where the bytes of an archive go, in order, in pieces.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Appends the bytes; false when they could not be written.
    virtual bool write(std::string_view bytes) = 0;
};

/// A sink that appends to a string.
class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    bool write(std::string_view bytes) override {
        m_out.append(bytes);
        return true;
    }

private:
    std::string& m_out;
};

/// What a ZIP archive without the ZIP64 extension can hold; smaller limits only for tests.
struct ZipLimits {
    /// An entry's size, compressed or not, and every offset stay below 4 GiB (0xFFFFFFFF
    /// itself tells a reader to look for ZIP64 fields).
    std::uint64_t maxBytes = 0xFFFFFFFEu;
    /// 0xFFFF entries would likewise ask for ZIP64.
    std::uint32_t maxEntries = 0xFFFEu;
};

/// Writes a ZIP archive of deflated entries into a sink that only appends: each entry's data
/// is streamed through raw deflate as it is written, and its CRC-32 and sizes follow it in a
/// data descriptor. Every entry carries the same time, 1 January 1980 00:00, so the same
/// entries always give the same bytes. Bytes go to the sink in pieces of up to 64 KiB.
///
/// Once a step fails (the sink refuses bytes, deflate fails, a limit is passed, a call out of
/// order) every later call fails too and `finish` writes no end record, so a failed archive is
/// never mistaken for a whole one. What it cannot hold is refused: an entry or archive reaching
/// 4 GiB, more than 65,534 entries, an empty name or one of more than 65,535 bytes.
class ZipWriter {
public:
    /// `level` is zlib's compression level, 0 (stored in deflate blocks) to 9.
    explicit ZipWriter(ByteSink& sink, int level, ZipLimits limits = {});
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Starts an entry; names are stored as given, flagged as UTF-8 when not plain ASCII.
    bool beginEntry(std::string_view name);
    /// Adds bytes to the entry begun last.
    bool write(std::string_view bytes);
    /// Ends the entry begun last.
    bool endEntry();
    /// An entry with these bytes: begin, write, end.
    bool addEntry(std::string_view name, std::string_view bytes);
    /// Writes the central directory and the end record; nothing can be added afterwards.
    bool finish();

    bool failed() const { return m_failed; }

private:
    struct State;
    bool fail();
    bool deflateInto(int flush);
    bool flushOut();
    bool putBytes(std::string_view bytes);

    ByteSink& m_sink;
    ZipLimits m_limits;
    std::unique_ptr<State> m_state;
    bool m_failed = false;
};

} // namespace wordprocessor
