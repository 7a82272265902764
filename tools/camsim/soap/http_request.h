// One HTTP request read whole from a connection, bounded in size and time, so
// that the camera can log its exact bytes and pick a fault before answering.
#pragma once

#include <atomic>
#include <string>

namespace camsim {

struct HttpRequest {
    std::string bytes;        // request line, headers and body as received
    std::string method;       // of the request line
    std::string path;         // of the request line
    std::string body;         // what follows the headers, Content-Length bytes
    std::string soap_action;  // SOAPAction header without its quotes
    std::string operation;    // the part of the SOAPAction after '#'
};

// Reads one request from fd; false when the peer closed, the request is too
// large or stop was set first.
bool read_http_request(int fd, const std::atomic<bool>& stop, HttpRequest& out);

// Writes all of text to fd; false on a send error.
bool write_all(int fd, const std::string& text);

// Appends the request's bytes to path, one write per request.
void append_request_log(const std::string& path, const std::string& bytes);

}  // namespace camsim
