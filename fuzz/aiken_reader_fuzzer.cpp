// ReadAiken on any text: whole questions or reasons, and what it read survives WriteAiken.
#include "fuzz_support.h"
#include "interchange_check.h"

#include "interchange/aiken_format.h"
#include "text/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = DecodeText(fuzzsupport::Bytes(data, size));
    CheckReadQuestions(
        ReadAiken(text), [](std::span<const InterchangeQuestion> q) { return WriteAiken(q); },
        [](const std::string& t) { return ReadAiken(t); }, true);
    return 0;
}
