#include "text/line_reader.h"

#include "text/text_encoding.h"
#include "text/utf8_check.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <cerrno>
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
    bool open(const std::filesystem::path& path, long long& size) {
#ifdef _WIN32
        if (_wsopen_s(&m_fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) {
            m_fd = -1;
            return false;
        }
        struct _stat64 st {};
        if (_fstat64(m_fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
            close();
            return false;
        }
        size = st.st_size;
        return true;
#else
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close();
            return false;
        }
        // O_NONBLOCK, which kept a pipe from blocking the open, changes nothing for a regular file.
        size = st.st_size;
        return true;
#endif
    }

    // Bytes read, 0 at the end; a read error counts as the end of the file.
    std::size_t read(char* into, std::size_t count) {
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

    bool rewind() {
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
};

} // namespace

struct LineReader::State {
    RawFile file;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t len = 0;
    bool endOfFile = false; // nothing more comes from the file beyond the buffer
    bool utf8 = false;
    bool checkedWhole = false; // the buffer holds the whole file and it is valid UTF-8
    std::string raw;           // the bytes of the line being read, reused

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
        if (len == 0) {
            endOfFile = true;
            file.close();
        }
        return len != 0;
    }

    // Passes over the next line and gives its bytes, valid until the next call. A line that lies
    // whole in the buffer is given in place; one that spans chunks is gathered in `raw`.
    std::string_view scanLine(bool keep) {
        raw.clear();
        bool gathered = false;
        for (;;) {
            if (!fill())
                return gathered ? std::string_view(raw) : std::string_view();
            const char* start = buffer.data() + pos;
            const auto* cr = static_cast<const char*>(std::memchr(start, '\r', len - pos));
            if (cr == nullptr) {
                if (endOfFile && !gathered) {
                    pos = len;
                    return {start, len - (start - buffer.data())};
                }
                if (keep)
                    raw.append(start, len - pos);
                gathered = true;
                pos = len;
                continue;
            }
            const std::size_t length = std::size_t(cr - start);
            pos += length + 1;
            // CR LF is one line end, even when the two bytes lie in different chunks; reading the
            // next chunk overwrites the buffer, so the line is gathered first.
            if (pos < len || endOfFile) {
                if (pos < len && buffer[pos] == '\n')
                    ++pos;
                if (!gathered)
                    return {start, length};
                if (keep)
                    raw.append(start, length);
                return raw;
            }
            if (keep)
                raw.append(start, length);
            if (fill() && buffer[pos] == '\n')
                ++pos;
            return raw;
        }
    }
};

std::optional<LineReader> LineReader::open(const std::filesystem::path& path) {
    auto state = State::take();
    long long size = 0;
    if (!state->file.open(path, size)) {
        State::recycle(std::move(state));
        return std::nullopt;
    }

    bool byteOrderMark = false;
    if (size >= 0 && std::size_t(size) <= WholeFileLimit) {
        // Read whole, as long as it was when opened (it may shrink meanwhile).
        state->buffer.resize(std::size_t(size));
        std::size_t got = 0;
        while (got < state->buffer.size()) {
            const std::size_t n =
                state->file.read(state->buffer.data() + got, state->buffer.size() - got);
            if (n == 0)
                break;
            got += n;
        }
        state->file.close();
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
    const std::string_view line = m_state->scanLine(true);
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
    return true;
}

bool LineReader::skipLine() {
    if (!m_state->fill())
        return false;
    m_state->scanLine(false);
    return true;
}
