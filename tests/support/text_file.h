// Reading back what a test's peer wrote: whole files and counts of a text.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// How often what stands in text (overlapping occurrences counted).
inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace testsupport
