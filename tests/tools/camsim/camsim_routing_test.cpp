// camsim answers a request only where a camera would: at its service's path,
// with a SOAPAction that names the body's operation and a body its interface
// declares. Each case bends one part of a request the driver really sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/soap_camera.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The request with its Content-Length set to what its body now holds.
std::string with_length(const std::string& request) {
    size_t head_end = request.find("\r\n\r\n");
    size_t body = request.size() - head_end - 4;
    size_t at = request.find("Content-Length: ");
    size_t end = request.find("\r\n", at);
    return request.substr(0, at) + "Content-Length: " + std::to_string(body) + request.substr(end);
}

// Sends one request and returns the status line of the answer.
std::string exchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

struct RoutingCase {
    const char* name;
    const char* from;  // a text of the driver's stream-0 query
    const char* to;    // and what it becomes
    const char* status;
    const char* refusal;  // the start of what camsim logs; "" when it answers
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

const RoutingCase kRoutingCases[] = {
    {"DriverQueryAnswered", "", "", "HTTP/1.1 200 OK", ""},
    {"OtherServicePath", "/control/StreamConfiguration-1", "/control/StreamConfig-9", "HTTP/1.1 404 Not Found",
     "404 no service at /control/StreamConfig-9"},
    {"OperationOnAnotherServicesPath", "POST /control/StreamConfiguration-1", "POST /control/LensControl-1",
     "HTTP/1.1 500 Internal Server Error", "<GetCurrentConfiguration> in namespace"},
    {"SoapActionNamesAnotherOperation", "1#GetCurrentConfiguration\"", "1#SaveAllSettings\"",
     "HTTP/1.1 500 Internal Server Error",
     "SOAPAction \"urn:schemas-pelco-com:service:StreamConfiguration:1#SaveAllSettings\""},
    {"RenamedChild", "<id>0</id>", "<streamId>0</streamId>", "HTTP/1.1 500 Internal Server Error",
     "unexpected element <streamId> in <stream>"},
    {"QualifiedChild", "<stream><type/>", "<stream><ns1:type/>", "HTTP/1.1 500 Internal Server Error",
     "element <ns1:type> in <stream> must be unqualified"},
    {"NotANumber", "<id>0</id>", "<id>zero</id>", "HTTP/1.1 500 Internal Server Error", "stream id is not an xsd:int"},
    {"OperationTheCameraLacks", "GetCurrentConfiguration", "GetStreamCount", "HTTP/1.1 500 Internal Server Error",
     "GetStreamCount is not supported"},
    {"GetOfAServicePath", "POST ", "GET ", "HTTP/1.1 405 Method Not Allowed", "405 GET"},
};

class CamsimRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(CamsimRouting, Request) {
    const RoutingCase& c = GetParam();
    soaptest::Camera camera;
    ASSERT_TRUE(camera.camsim.running());
    std::string request = testsupport::read_text_file(testsupport::test_data("soap/requests/query_stream0.http"));
    request = replaced(request, "{port}", std::to_string(camera.camsim.http_port()));
    std::string bent = request;
    // Every occurrence: an operation name stands in the SOAPAction and twice in the body.
    for (size_t at = bent.find(c.from); *c.from && at != std::string::npos; at = bent.find(c.from, at + 1))
        bent.replace(at, std::string(c.from).size(), c.to);
    EXPECT_EQ(exchange(camera.camsim.http_port(), with_length(bent)), c.status);
    auto log = camera.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].refusal.rfind(c.refusal, 0), 0u) << log[0].refusal;
    EXPECT_EQ(log[0].refusal.empty(), std::string(c.status) == "HTTP/1.1 200 OK");
}

INSTANTIATE_TEST_SUITE_P(Requests, CamsimRouting, ::testing::ValuesIn(kRoutingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
