/*
 * Reads, writes and logs whole messages on plain file descriptors. read_http_request gathers bytes
 * until a blank line ends the headers, learns the body's length from them, then goes on until the
 * body is complete. The log shares one mutex across callers, while reading and writing keep no
 * state between calls.
 */
#include "tools/camsim/soap/http_request.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace camsim {

namespace {

// Larger than any settings list or script request a driver sends.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;
// A client that stops sending mid-request is dropped after this long.
constexpr auto kRequestDeadline = std::chrono::seconds(30);

// Value of the header name in the head, "" when absent.
std::string header_value(const std::string& head, const char* name) {
    size_t name_len = std::char_traits<char>::length(name);
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        size_t start = pos + 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        // The colon must follow the name directly, so a longer header that begins with the same
        // letters does not match.
        if (end - start > name_len && head[start + name_len] == ':' &&
            strncasecmp(head.c_str() + start, name, name_len) == 0) {
            size_t v = start + name_len + 1;
            while (v < end && head[v] == ' ') ++v;
            return head.substr(v, end - v);
        }
        pos = end;
    }
    return "";
}

std::string unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

bool read_http_request(int fd, const std::atomic<bool>& stop, HttpRequest& out) {
    auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
    size_t head_end = std::string::npos;
    size_t total = 0;
    char buffer[16 * 1024];
    // The deadline covers the request as a whole, not a single read. out must arrive empty,
    // because received bytes are appended to it.
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (head_end != std::string::npos && out.bytes.size() >= total) break;
        pollfd p{fd, POLLIN, 0};
        // Waits at most 100 ms at a time, so that stop and the deadline are looked at even while
        // the peer is silent.
        int ready = ::poll(&p, 1, 100);
        if (ready < 0) return false;
        if (ready == 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        out.bytes.append(buffer, static_cast<size_t>(n));
        if (head_end == std::string::npos) {
            // Searches from the start again, so a blank line split between two reads is still
            // found.
            head_end = out.bytes.find("\r\n\r\n");
            if (head_end == std::string::npos) {
                if (out.bytes.size() > kMaxHeaderBytes) return false;
                continue;
            }
            std::string head = out.bytes.substr(0, head_end);
            size_t length = std::strtoul(header_value(head, "Content-Length").c_str(), nullptr, 10);
            if (length > kMaxBodyBytes) return false;
            // A 200-byte head with Content-Length 50 makes total 200 + 4 + 50 = 254; without that
            // header the length is 0 and the body empty.
            total = head_end + 4 + length;
            size_t space = head.find(' ');
            size_t second = space == std::string::npos ? space : head.find(' ', space + 1);
            if (second != std::string::npos) {
                out.method = head.substr(0, space);
                out.path = head.substr(space + 1, second - space - 1);
            }
            out.soap_action = unquote(header_value(head, "SOAPAction"));
            size_t hash = out.soap_action.rfind('#');
            if (hash != std::string::npos) out.operation = out.soap_action.substr(hash + 1);
        }
    }
    if (head_end == std::string::npos || out.bytes.size() < total) return false;
    // Bytes received past total stay in out.bytes but not in the body.
    out.body = out.bytes.substr(head_end + 4, total - head_end - 4);
    return true;
}

bool write_all(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which by
        // default ends the process.
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void append_request_log(const std::string& path, const std::string& bytes) {
    // One lock for the whole process keeps requests from different threads apart even when a write
    // is partial.
    static std::mutex mutex;
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(mutex);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace camsim
