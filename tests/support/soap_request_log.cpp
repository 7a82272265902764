/*
 * Splits camsim's request log back into requests by following HTTP framing: a head up to the blank
 * line, then as many body bytes as Content-Length says. A refusal note in between is attached to
 * the request before it. operation() and count_operation() then work on the parsed entries, taking
 * the name from the SOAPAction header.
 */
#include "tests/support/soap_request_log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soaptest {

namespace {

// camsim writes this, a blank line and nothing else after a request it refused.
const char kRefusalMark[] = "camsim refused: ";

}  // namespace

std::string LoggedRequest::header(const std::string& name) const {
    for (const auto& h : headers)
        if (h.first == name) return h.second;
    return "";
}

// The value "urn:a#Go", quotes included, is cut after its last '#' to Go" and then loses the
// closing quote. Without a '#' the result is empty.
std::string LoggedRequest::operation() const {
    std::string action = header("SOAPAction");
    auto hash = action.rfind('#');
    if (hash == std::string::npos) return "";
    std::string op = action.substr(hash + 1);
    if (!op.empty() && op.back() == '"') op.pop_back();
    return op;
}

std::vector<LoggedRequest> read_request_log(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream ss;
    ss << file.rdbuf();
    const std::string all = ss.str();
    std::vector<LoggedRequest> out;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t head_end = all.find("\r\n\r\n", pos);
        // A head without its blank line, such as one still being written, ends the parse and is
        // left out.
        if (head_end == std::string::npos) break;
        if (all.compare(pos, sizeof kRefusalMark - 1, kRefusalMark) == 0) {
            // sizeof counts the mark's terminating zero, hence the - 1 and + 1: for "camsim
            // refused: bad" at position 0, head_end is 19 and 19 - 17 + 1 = 3 characters are
            // taken.
            if (!out.empty())
                out.back().refusal =
                    all.substr(pos + sizeof kRefusalMark - 1, head_end - pos - sizeof kRefusalMark + 1);
            pos = head_end + 4;
            continue;
        }
        LoggedRequest r;
        size_t line_end = all.find("\r\n", pos);
        r.request_line = all.substr(pos, line_end - pos);
        size_t cursor = line_end + 2;
        while (cursor < head_end + 2) {
            size_t end = all.find("\r\n", cursor);
            std::string line = all.substr(cursor, end - cursor);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ') ++v;
                r.headers.emplace_back(line.substr(0, colon), line.substr(v));
            }
            cursor = end + 2;
        }
        // Without a Content-Length, strtoul gives 0, so the body is empty and the next entry
        // starts right after the blank line. A body cut short by the end of the log is kept as far
        // as it goes, since substr clips.
        size_t length = std::strtoul(r.header("Content-Length").c_str(), nullptr, 10);
        r.body = all.substr(head_end + 4, length);
        r.bytes = all.substr(pos, head_end + 4 + length - pos);
        pos = head_end + 4 + length;
        out.push_back(std::move(r));
    }
    return out;
}

int count_operation(const std::vector<LoggedRequest>& log, const std::string& op) {
    int n = 0;
    for (const auto& r : log) n += (r.operation() == op);
    return n;
}

}  // namespace soaptest
