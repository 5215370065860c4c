// ReadMoodleXml on any bytes: whole questions, reasons or one error, nothing expanded or
// fetched, and what it read survives WriteMoodleXml.
#include "fuzz_support.h"
#include "interchange_check.h"

#include "interchange/moodle_xml_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReadQuestions(
        ReadMoodleXml(fuzzsupport::Bytes(data, size)),
        [](std::span<const InterchangeQuestion> q) { return WriteMoodleXml(q, "Fuzz"); },
        [](const std::string& t) { return ReadMoodleXml(t); }, false);
    return 0;
}
