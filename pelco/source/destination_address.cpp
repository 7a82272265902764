#include "pelco/source/destination_address.h"

#include <cstdlib>
#include <cstring>

namespace {

bool blank_only(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

// Base-10 value of a part: leading white space, a sign, digits up to the
// first other character; no digits give 0.
long part_value(const char* begin, const char* end) {
    char part[64];
    size_t n = static_cast<size_t>(end - begin);
    if (n >= sizeof part) n = sizeof part - 1;
    std::memcpy(part, begin, n);
    part[n] = '\0';
    return std::strtol(part, nullptr, 10);
}

}  // namespace

bool parse_destination_address(const char* text, uint8_t out[4]) {
    if (!text) return false;
    int found = 0;
    const char* begin = text;
    for (;;) {
        const char* dot = std::strchr(begin, '.');
        const char* end = dot ? dot : begin + std::strlen(begin);
        if (end > begin && !blank_only(begin, end)) {
            out[found++] = static_cast<uint8_t>(static_cast<unsigned long>(part_value(begin, end)) & 0xFF);
            if (found == 4) return true;
        }
        if (!dot) return false;
        begin = dot + 1;
    }
}
