// Reads back the requests camsim appended to its --request-log file, split
// into request line, headers (in the order sent) and body, each with the
// exact bytes received and the reason camsim gave when it refused it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace soaptest {

struct LoggedRequest {
    std::string bytes;    // as received
    std::string refusal;  // empty when camsim answered the request
    std::string request_line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string& name) const;
    // The operation named after '#' in the SOAPAction header.
    std::string operation() const;
};

std::vector<LoggedRequest> read_request_log(const std::string& path);

// How many logged requests called op.
int count_operation(const std::vector<LoggedRequest>& log, const std::string& op);

}  // namespace soaptest
