/*
 * Turns the text of single RTSP header values into small structs and lists, with no I/O and no
 * shared state. The header parsers cut a value at its separators with split, then match parameter
 * names by case-insensitive prefix. Numbers go through strtol with end-pointer and range checks,
 * so an unusable parameter leaves its number at the default instead of failing the whole header.
 */
#include "host_runtime/rtsp/rtsp_headers.h"

#include <strings.h>

#include <cstdlib>

namespace host_rtsp {
namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "a-b" or "a" (then b is a + 1): the numbers within [0, limit]; false
// when unreadable or past the limit.
bool parse_range(const std::string& text, long limit, int& first, int& second) {
    char* end = nullptr;
    long a = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || a < 0 || a > limit) return false;
    // A lone number stands for a pair: "6" gives 6 and 7. With a limit of 255 a lone "255" is
    // refused by the next check, because 256 would not fit.
    long b = a + 1;
    if (*end == '\0' && b > limit) return false;
    if (*end == '-') {
        const char* start = end + 1;
        // end moves on to the end of the second number, so the last check rejects trailing text in
        // both forms: "0-1x" fails just as "0x" does.
        b = std::strtol(start, &end, 10);
        if (end == start || b < 0 || b > limit) return false;
    }
    if (*end != '\0') return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

std::vector<std::string> split(const std::string& value, char separator) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= value.size()) {
        size_t next = value.find(separator, at);
        std::string item = trim(value.substr(at, next == std::string::npos ? std::string::npos : next - at));
        // Empty items vanish: "a,,b" gives two items, so an index here need not match a position
        // in the text.
        if (!item.empty()) out.push_back(item);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

}  // namespace

std::vector<std::string> split_list(const std::string& value) { return split(value, ','); }

bool parse_session_header(const std::string& value, SessionHeader& out) {
    out = SessionHeader();
    out.id = trim(value.substr(0, value.find(';')));
    if (out.id.empty()) return false;
    std::vector<std::string> parts = split(value, ';');
    // The id is known to be non-empty, so split kept it as parts[0] and the parameters start at 1.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (strncasecmp(parts[i].c_str(), "timeout=", 8) != 0) continue;
        char* end = nullptr;
        long v = std::strtol(parts[i].c_str() + 8, &end, 10);
        if (end != parts[i].c_str() + 8 && v > 0 && v <= kMaxSessionTimeoutSeconds) out.timeout_s = static_cast<int>(v);
    }
    return true;
}

TransportHeader parse_transport_header(const std::string& value) {
    TransportHeader out;
    std::string first = value.substr(0, value.find(','));
    std::vector<std::string> parts = split(first, ';');
    if (parts.empty()) return out;
    out.tcp = strncasecmp(parts[0].c_str(), "RTP/AVP/TCP", 11) == 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        int a = 0, b = 0;
        if (strncasecmp(p.c_str(), "interleaved=", 12) == 0) {
            // Some cameras answer "RTP/AVP;...;interleaved=0-1": only TCP has channels.
            out.tcp = true;
            // a and b are written only on success; on a refusal both channel ids stay at -1.
            out.interleaved_refused = !parse_range(p.substr(12), 255, a, b);
            if (out.interleaved_refused) continue;
            out.interleaved_rtp = a;
            out.interleaved_rtcp = b;
        } else if (strncasecmp(p.c_str(), "server_port=", 12) == 0 && parse_range(p.substr(12), 65535, a, b) && a > 0) {
            out.server_port = a;
        }
    }
    return out;
}

bool lists_method(const std::string& value, const char* method) {
    for (const std::string& item : split_list(value))
        if (strcasecmp(item.c_str(), method) == 0) return true;
    return false;
}

}  // namespace host_rtsp
