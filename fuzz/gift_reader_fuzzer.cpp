// ReadGift on any text: whole questions or reasons, and what it read survives WriteGift.
#include "fuzz_support.h"
#include "interchange_check.h"

#include "interchange/gift_format.h"
#include "text/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = DecodeText(fuzzsupport::Bytes(data, size));
    CheckReadQuestions(
        ReadGift(text), [](std::span<const InterchangeQuestion> q) { return WriteGift(q, "Fuzz"); },
        [](const std::string& t) { return ReadGift(t); }, true);
    return 0;
}
