// Decoding and encoding of file text: any bytes decode to valid UTF-8, text written by the
// program reads back unchanged, and the streaming UTF-8 check agrees with a plain one however
// the bytes are cut into pieces.
#include "fuzz_support.h"

#include "text/text_encoding.h"
#include "text/utf8_check.h"

#include <algorithm>

using fuzzsupport::IsStrictUtf8;

namespace {

Utf8Check::Verdict expectedVerdict(std::string_view bytes) {
    if (!IsStrictUtf8(bytes))
        return Utf8Check::Verdict::Invalid;
    const bool multiByte = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return multiByte ? Utf8Check::Verdict::MultiByte : Utf8Check::Verdict::AsciiOnly;
}

Utf8Check::Verdict verdictInPieces(std::string_view bytes, std::size_t pieceSize) {
    Utf8Check check;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        check.feed(bytes.substr(at, pieceSize));
    return check.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::Bytes(data, size);

    const Utf8Check::Verdict expected = expectedVerdict(bytes);
    FUZZ_CHECK(verdictInPieces(bytes, std::max<std::size_t>(bytes.size(), 1)) == expected,
               "Utf8Check on the whole input");
    FUZZ_CHECK(verdictInPieces(bytes, 1) == expected, "Utf8Check fed byte by byte");
    if (size > 2)
        FUZZ_CHECK(verdictInPieces(bytes, data[0] % (size - 1) + 1) == expected,
                   "Utf8Check fed in pieces");
    if (!bytes.empty()) {
        const Utf8Sequence decoded = DecodeUtf8Sequence(bytes);
        char32_t codePoint = 0;
        FUZZ_CHECK(decoded.length == fuzzsupport::Utf8SequenceAt(bytes, 0, codePoint),
                   "DecodeUtf8Sequence's length");
        FUZZ_CHECK(decoded.length == 0 || decoded.codePoint == codePoint,
                   "DecodeUtf8Sequence's code point");
    }

    const std::string text = DecodeText(bytes);
    FUZZ_CHECK(IsStrictUtf8(text), "DecodeText gave invalid UTF-8");
    if (expected == Utf8Check::Verdict::MultiByte && !bytes.starts_with(Utf8ByteOrderMark))
        FUZZ_CHECK(text == bytes, "valid UTF-8 without a mark is taken as it is");
    if (expected == Utf8Check::Verdict::AsciiOnly)
        FUZZ_CHECK(text == bytes, "ASCII is taken as it is");

    // What the program writes, it reads back unchanged.
    FUZZ_CHECK(DecodeText(EncodeText(text)) == text, "EncodeText then DecodeText");

    const std::string sanitized = SanitizeUtf8(bytes);
    FUZZ_CHECK(IsStrictUtf8(sanitized), "SanitizeUtf8 gave invalid UTF-8");
    if (expected != Utf8Check::Verdict::Invalid)
        FUZZ_CHECK(sanitized == bytes, "SanitizeUtf8 changed valid UTF-8");

    const std::string windows = DecodeWindows1252(bytes);
    FUZZ_CHECK(IsStrictUtf8(windows), "DecodeWindows1252 gave invalid UTF-8");
    FUZZ_CHECK(windows.size() >= bytes.size(), "DecodeWindows1252 lost bytes");

    // Any bytes at all, invalid UTF-8 included, encode to something that decodes to valid text.
    FUZZ_CHECK(IsStrictUtf8(DecodeText(EncodeText(bytes))), "EncodeText of raw bytes");
    return 0;
}
