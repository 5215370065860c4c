// The line reader on a real file: the lines are those of the whole file's decoded text split at
// CR LF, lone CR and lone LF, whether lines are read or passed over. Inputs stay below the size
// from which the reader reads in chunks: that path costs a megabyte per run.
#include "fuzz_support.h"

#include "text/line_reader.h"
#include "text/text_encoding.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::Bytes(data, size);
    const std::filesystem::path file = fuzzsupport::WorkFolder() / "lines.txt";
    fuzzsupport::WriteFile(file, bytes);

    const std::vector<std::string> expected = fuzzsupport::SplitLines(DecodeText(bytes));

    std::optional<LineReader> reader = LineReader::open(file);
    FUZZ_CHECK(reader.has_value(), "a plain file opens");
    std::vector<std::string> lines;
    std::string holder = "held";
    while (!reader->atEnd()) {
        FUZZ_CHECK(reader->readLine(holder), "readLine before the end");
        lines.push_back(holder);
        FUZZ_CHECK(lines.size() <= expected.size(), "more lines than the file has");
    }
    FUZZ_CHECK(lines == expected, "the lines differ from the split text");
    const std::string last = holder;
    FUZZ_CHECK(!reader->readLine(holder) && holder == last, "a read at the end keeps the holder");
    FUZZ_CHECK(!reader->skipLine(), "skipLine at the end");

    // Passing over every other line leaves the rest as they were.
    reader = LineReader::open(file);
    FUZZ_CHECK(reader.has_value(), "a plain file opens again");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i % 2 == 0) {
            FUZZ_CHECK(reader->skipLine(), "skipLine before the end");
        } else {
            FUZZ_CHECK(reader->readLine(holder) && holder == expected[i], "line after a skip");
        }
    }
    FUZZ_CHECK(reader->atEnd(), "at the end after every line");
    return 0;
}
