#include "common/tool_output.h"

#include <cstdio>

std::string OneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return line;
}

// Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
std::string Joined(std::string_view first, std::string_view second, std::string_view third) {
    std::string text;
    text.reserve(first.size() + second.size() + third.size());
    text += first;
    text += second;
    text += third;
    return text;
}

bool PrintText(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}
