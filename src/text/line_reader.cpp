#include "text/line_reader.h"

#include "text/text_encoding.h"
#include "text/utf8_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Files up to this size are read whole; larger ones are read in chunks of ChunkSize.
constexpr std::size_t WholeFileLimit = 1 << 20;
constexpr std::size_t ChunkSize = 1 << 16;
// A reader's buffers up to this size are kept for the next reader on the same thread.
constexpr std::size_t KeptBufferLimit = 1 << 18;

// A regular file opened for reading, as a plain descriptor.
class RawFile {
public:
    RawFile() = default;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    ~RawFile() { close(); }

    // Opens only regular files: a folder, a device or a pipe (which could block) is refused.
    // On failure `error` is the system's reason, EISDIR for a folder, EINVAL for any other file
    // that is not a regular file.
    bool open(const std::filesystem::path& path, long long& size, int& error) {
#ifdef _WIN32
        if (const errno_t opened =
                _wsopen_s(&m_fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
            opened != 0) {
            m_fd = -1;
            error = opened;
            return false;
        }
        struct _stat64 st {};
        if (_fstat64(m_fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
            error = (st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
            close();
            return false;
        }
        size = st.st_size;
        return true;
#else
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) {
            error = errno;
            return false;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            error = errno;
            close();
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            close();
            return false;
        }
        // O_NONBLOCK, which kept a pipe from blocking the open, changes nothing for a regular file.
        size = st.st_size;
        return true;
#endif
    }

    // Reads go no further than this many bytes from the start.
    void limitTo(std::size_t limit) {
        m_limit = limit;
        m_left = limit;
    }

    // Bytes read, 0 at the end; a read error counts as the end of the file.
    std::size_t read(char* into, std::size_t count) {
        count = std::min(count, m_left);
        if (count == 0)
            return 0;
        const std::size_t got = readSome(into, count);
        m_left -= got;
        return got;
    }

    bool rewind() {
        m_left = m_limit;
#ifdef _WIN32
        return _lseeki64(m_fd, 0, SEEK_SET) == 0;
#else
        return ::lseek(m_fd, 0, SEEK_SET) == 0;
#endif
    }

    void close() {
        if (m_fd >= 0) {
#ifdef _WIN32
            _close(m_fd);
#else
            ::close(m_fd);
#endif
        }
        m_fd = -1;
    }

private:
    int m_fd = -1;
    std::size_t m_limit = std::size_t(-1);
    std::size_t m_left = std::size_t(-1);

    std::size_t readSome(char* into, std::size_t count) {
#ifdef _WIN32
        const int n = _read(m_fd, into, static_cast<unsigned>(count));
        return n > 0 ? std::size_t(n) : 0;
#else
        for (;;) {
            const ssize_t n = ::read(m_fd, into, count);
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR)
                return 0;
        }
#endif
    }
};

// The length of `bytes` without a UTF-8 sequence cut off at its end ("\xC3" of "é").
std::size_t withoutCutSequence(std::string_view bytes) {
    std::size_t i = bytes.size();
    int continuations = 0;
    while (i > 0 && continuations < 3 &&
           (static_cast<unsigned char>(bytes[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuations;
    }
    if (i == 0)
        return bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[i - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return i - 1 + length > bytes.size() ? i - 1 : bytes.size();
}

// Cuts UTF-8 text after `offset` to at most `limit` bytes, before a character; true when it cut.
bool cutText(std::string& text, std::size_t offset, std::size_t limit) {
    if (text.size() - offset <= limit)
        return false;
    std::size_t end = offset + limit;
    while (end > offset && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return true;
}

} // namespace

struct LineReader::State {
    RawFile file;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t len = 0;
    bool endOfFile = false; // nothing more comes from the file beyond the buffer
    bool utf8 = false;
    bool checkedWhole = false; // the buffer holds the whole file and it is valid UTF-8
    bool fileCut = false;      // the file goes on beyond its byte limit
    bool lineCut = false;      // a line read was longer than MaxLineBytes
    bool lastLineCut = false;  // the line scanned last was
    std::string raw;           // the bytes of the line being read, reused
    // Where the next CR and LF lie in the buffer: len when there is none up to its end,
    // Unsearched after a fill. Each byte of the buffer is searched once for each.
    static constexpr std::size_t Unsearched = std::size_t(-1);
    std::size_t nextCr = Unsearched;
    std::size_t nextLf = Unsearched;

    // A state left by a closed reader, kept for the next one on this thread so that reading many
    // small files allocates no buffers.
    static std::unique_ptr<State>& spare() {
        thread_local std::unique_ptr<State> kept;
        return kept;
    }

    static std::unique_ptr<State> take() {
        std::unique_ptr<State>& kept = spare();
        if (kept)
            return std::move(kept);
        return std::make_unique<State>();
    }

    // Keeps a finished state for reuse, its file closed and its fields as new; large buffers are
    // let go.
    static void recycle(std::unique_ptr<State> state) {
        if (!state)
            return;
        std::unique_ptr<State>& kept = spare();
        if (kept || state->buffer.capacity() > KeptBufferLimit)
            return;
        state->file.close();
        state->buffer.clear();
        state->pos = 0;
        state->len = 0;
        state->endOfFile = false;
        state->utf8 = false;
        state->checkedWhole = false;
        state->fileCut = false;
        state->lineCut = false;
        state->lastLineCut = false;
        state->nextCr = Unsearched;
        state->nextLf = Unsearched;
        if (state->raw.capacity() > KeptBufferLimit)
            state->raw = std::string();
        else
            state->raw.clear();
        kept = std::move(state);
    }

    // Reads the next chunk when the buffer is used up; false when nothing is left.
    bool fill() {
        if (pos < len)
            return true;
        if (endOfFile)
            return false;
        pos = 0;
        len = file.read(buffer.data(), buffer.size());
        nextCr = Unsearched;
        nextLf = Unsearched;
        if (len == 0) {
            endOfFile = true;
            file.close();
        }
        return len != 0;
    }

    // Where the next `c` lies at or after pos in the buffer; len when there is none.
    std::size_t nextOf(char c, std::size_t& found) const {
        if (found == Unsearched || found < pos) {
            const void* hit = std::memchr(buffer.data() + pos, c, len - pos);
            found =
                hit != nullptr ? std::size_t(static_cast<const char*>(hit) - buffer.data()) : len;
        }
        return found;
    }

    // Keeps more bytes of a line being gathered, up to MaxLineBytes in all.
    void gather(const char* bytes, std::size_t count) {
        const std::size_t room = LineReader::MaxLineBytes - raw.size();
        if (count > room) {
            lastLineCut = true;
            count = room;
        }
        raw.append(bytes, count);
    }

    // A line lying whole in the buffer, in place, cut to MaxLineBytes.
    std::string_view inPlace(const char* start, std::size_t length) {
        if (length > LineReader::MaxLineBytes) {
            lastLineCut = true;
            length = LineReader::MaxLineBytes;
        }
        return {start, length};
    }

    // Passes over the next line and gives its first MaxLineBytes bytes, valid until the next
    // call. A line that lies whole in the buffer is given in place; one that spans chunks is
    // gathered in `raw`.
    std::string_view scanLine(bool keep) {
        raw.clear();
        lastLineCut = false;
        bool gathered = false;
        for (;;) {
            if (!fill())
                return gathered ? std::string_view(raw) : std::string_view();
            const char* start = buffer.data() + pos;
            const std::size_t end = std::min(nextOf('\r', nextCr), nextOf('\n', nextLf));
            if (end == len) {
                if (endOfFile && !gathered) {
                    pos = len;
                    return inPlace(start, std::size_t(buffer.data() + len - start));
                }
                if (keep)
                    gather(start, len - pos);
                gathered = true;
                pos = len;
                continue;
            }
            const std::size_t length = end - pos;
            pos = end + 1;
            // CR LF is one line end, even when the two bytes lie in different chunks; reading the
            // next chunk overwrites the buffer, so the line is gathered first.
            if (buffer[end] == '\n' || pos < len || endOfFile) {
                if (buffer[end] == '\r' && pos < len && buffer[pos] == '\n')
                    ++pos;
                if (!gathered)
                    return keep ? inPlace(start, length) : std::string_view();
                if (keep)
                    gather(start, length);
                return raw;
            }
            if (keep)
                gather(start, length);
            if (fill() && buffer[pos] == '\n')
                ++pos;
            return raw;
        }
    }
};

std::optional<LineReader> LineReader::open(const std::filesystem::path& path,
                                           std::size_t byteLimit) {
    std::error_code why;
    return open(path, byteLimit, why);
}

std::optional<LineReader> LineReader::open(const std::filesystem::path& path, std::size_t byteLimit,
                                           std::error_code& why) {
    auto state = State::take();
    long long size = 0;
    int error = 0;
    if (!state->file.open(path, size, error)) {
        State::recycle(std::move(state));
        why = std::error_code(error, std::generic_category());
        return std::nullopt;
    }
    state->fileCut = size >= 0 && std::size_t(size) > byteLimit;
    state->file.limitTo(byteLimit);

    bool byteOrderMark = false;
    if (size >= 0 && (std::size_t(size) <= WholeFileLimit || state->fileCut)) {
        // Read whole, as long as it was when opened (it may shrink meanwhile); a file longer than
        // its limit is read up to the limit.
        state->buffer.resize(std::min(std::size_t(size), byteLimit));
        std::size_t got = 0;
        while (got < state->buffer.size()) {
            const std::size_t n =
                state->file.read(state->buffer.data() + got, state->buffer.size() - got);
            if (n == 0)
                break;
            got += n;
        }
        state->file.close();
        if (state->fileCut)
            got = withoutCutSequence(std::string_view(state->buffer.data(), got));
        state->len = got;
        state->endOfFile = true;
        const std::string_view bytes(state->buffer.data(), got);
        if (bytes.starts_with(Utf8ByteOrderMark)) {
            byteOrderMark = true;
        } else {
            Utf8Check check;
            check.feed(bytes);
            state->utf8 = check.finish() == Utf8Check::Verdict::MultiByte;
            state->checkedWhole = state->utf8;
        }
    } else {
        // A first pass decides the encoding; it stops at the first byte that is not UTF-8.
        state->buffer.resize(ChunkSize);
        Utf8Check check;
        bool first = true;
        for (;;) {
            const std::size_t n = state->file.read(state->buffer.data(), state->buffer.size());
            if (n == 0)
                break;
            std::string_view chunk(state->buffer.data(), n);
            if (first && chunk.size() >= 3 && chunk.starts_with(Utf8ByteOrderMark)) {
                byteOrderMark = true;
                break;
            }
            first = false;
            if (!check.feed(chunk))
                break;
        }
        state->utf8 = !byteOrderMark && check.finish() == Utf8Check::Verdict::MultiByte;
        if (!state->file.rewind()) {
            why = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
            State::recycle(std::move(state));
            return std::nullopt;
        }
    }
    if (byteOrderMark) {
        state->utf8 = true;
        // Drop the mark: three bytes at the very start.
        for (int k = 0; k < 3 && state->fill(); ++k)
            ++state->pos;
    }
    return LineReader(std::move(state));
}

LineReader::LineReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
LineReader::LineReader(LineReader&&) noexcept = default;
LineReader& LineReader::operator=(LineReader&&) noexcept = default;
LineReader::~LineReader() {
    State::recycle(std::move(m_state));
}

bool LineReader::atEnd() const {
    return !m_state->fill();
}

bool LineReader::readLine(std::string& holder) {
    return readLine(holder, {});
}

bool LineReader::readLine(std::string& holder, std::string_view prefix) {
    if (!m_state->fill())
        return false;
    std::string_view line = m_state->scanLine(true);
    if (m_state->lastLineCut && m_state->utf8)
        line = line.substr(0, withoutCutSequence(line));
    if (!m_state->utf8) {
        holder.assign(prefix);
        AppendWindows1252(line, holder); // sized once, for the decoded length
    } else if (m_state->checkedWhole) {
        holder.clear();
        holder.reserve(prefix.size() + line.size());
        holder.append(prefix);
        holder.append(line);
    } else {
        // Read in chunks: the file may have changed since the check.
        std::string text = SanitizeUtf8(line);
        if (prefix.empty()) {
            holder = std::move(text);
        } else {
            holder.assign(prefix);
            holder.append(text);
        }
    }
    // Decoding may lengthen the text: Windows-1252 "\x80" becomes the three bytes of "€".
    if (cutText(holder, prefix.size(), MaxLineBytes) || m_state->lastLineCut)
        m_state->lineCut = true;
    return true;
}

bool LineReader::cut() const {
    return m_state->fileCut || m_state->lineCut;
}

bool LineReader::skipLine() {
    if (!m_state->fill())
        return false;
    m_state->scanLine(false);
    return true;
}

std::optional<LineList> ReadLineList(const std::filesystem::path& path) {
    std::optional<LineReader> reader = LineReader::open(path, MaxListBytes);
    if (!reader)
        return std::nullopt;
    LineList list;
    std::string line;
    while (reader->readLine(line)) {
        list.lines.push_back(line);
        if (list.lines.size() == MaxListLines)
            break;
    }
    list.cut = reader->cut() || !reader->atEnd();
    return list;
}
