// The camera's SOAP face: one thread per connection reads the whole request
// (so its bytes can be logged and a transport fault chosen), then hands it to
// the generated dispatcher, which answers over the same socket.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>

#include "camsim_soapH.h"
#include "tools/camsim/services.h"
#include "tools/camsim/soap/camera_state.h"
#include "tools/camsim/soap/fault_plan.h"
#include "tools/camsim/soap/http_request.h"
#include "tools/camsim/soap/soap_call.h"

namespace camsim {

namespace {

// Longest a "hang" connection is held open when nobody stops the camera.
constexpr auto kHangLimit = std::chrono::seconds(120);
// How long stop waits for connections still being answered.
constexpr auto kDrainLimit = std::chrono::seconds(3);

struct BufferReader {
    const std::string* bytes;
    size_t offset;
};

size_t recv_from_buffer(struct soap* soap, char* buf, size_t len) {
    auto* reader = static_cast<BufferReader*>(soap->data[0]);
    size_t left = reader->bytes->size() - reader->offset;
    size_t n = left < len ? left : len;
    std::memcpy(buf, reader->bytes->data() + reader->offset, n);
    reader->offset += n;
    return n;
}

// The connection belongs to handle_connection, which closes it.
int keep_socket(struct soap*) { return SOAP_OK; }

void wait_or_stop(double seconds, const std::atomic<bool>& stop) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

const char kHttp401[] =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camsim\"\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";
const char kHttp500Body[] = "<html><body>internal error</body></html>";
const char kMalformedBody[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><result><setting>"
    "<name>encoding</na";

// Written by hand: the generated server would send a required member it
// lacks as an xsi:nil element, not leave it out as such a camera does.
const char kNoResultBody[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ns1=\"urn:schemas-pelco-com:service:StreamConfiguration:1\"><SOAP-ENV:Body>"
    "<ns1:GetCurrentConfigurationResponse></ns1:GetCurrentConfigurationResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";

std::string plain_answer(const char* status, const char* type, const char* body) {
    char head[256];
    std::snprintf(head, sizeof head, "HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
                  status, type, std::strlen(body));
    return std::string(head) + body;
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream ss;
    ss << file.rdbuf();
    return ss.str();
}

// Plays a transport fault; true when the request is answered (or dropped) by it.
bool play_transport_fault(int fd, const SoapCall& call, const std::atomic<bool>& stop) {
    if (call.hits("close")) return true;
    if (call.hits("hang")) {
        wait_or_stop(std::chrono::duration<double>(kHangLimit).count(), stop);
        return true;
    }
    if (call.hits("http-401")) return write_all(fd, kHttp401), true;
    if (call.hits("http-500")) return write_all(fd, plain_answer("500 Internal Server Error", "text/html", kHttp500Body)), true;
    if (call.operation == "GetCurrentConfiguration" && call.hits("no-result"))
        return write_all(fd, plain_answer("200 OK", "text/xml; charset=utf-8", kNoResultBody)), true;
    if (call.hits("malformed")) return write_all(fd, plain_answer("200 OK", "text/xml; charset=utf-8", kMalformedBody)), true;
    return false;
}

void answer_with_soap(int fd, const HttpRequest& request, SoapCall& call) {
    struct soap* soap = soap_new();
    if (!soap) return;
    BufferReader reader{&request.bytes, 0};
    soap->user = &call;
    soap->data[0] = &reader;
    soap->socket = fd;
    soap->frecv = recv_from_buffer;
    soap->fclose = keep_socket;
    camsim_soap::soap_serve(soap);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

void handle_connection(int fd, const Options& options, CameraState& state, FaultPlan& faults,
                       const std::atomic<bool>& stop) {
    HttpRequest request;
    if (read_http_request(fd, stop, request)) {
        append_request_log(options.request_log, request.bytes);
        SoapCall call;
        call.state = &state;
        call.faults = &faults;
        call.operation = request.operation;
        call.call = faults.count_call(request.operation);
        if (faults.slow_seconds() > 0) wait_or_stop(faults.slow_seconds(), stop);
        if (stop || play_transport_fault(fd, call, stop)) {
            // answered, dropped or stopping
        } else if (!options.soap_answer.empty()) {
            write_all(fd, plain_answer("200 OK", "text/xml; charset=utf-8", file_text(options.soap_answer).c_str()));
        } else {
            answer_with_soap(fd, request, call);
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Shared by the connection threads, which may outlive serve_soap by a little.
struct Camera {
    explicit Camera(const Options& options) : faults(options) {}
    CameraState state;
    FaultPlan faults;
    std::atomic<int> active{0};
};

}  // namespace

void serve_soap(int listen_fd, const Options& options, std::atomic<bool>& stop) {
    auto camera = std::make_shared<Camera>(options);
    if (!options.soap_state.empty()) {
        std::string error;
        if (!camera->state.load(options.soap_state, error)) std::fprintf(stderr, "camsim: %s\n", error.c_str());
    }
    while (!stop) {
        pollfd p{listen_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++camera->active;
        std::thread([fd, &options, camera, &stop] {
            handle_connection(fd, options, camera->state, camera->faults, stop);
            --camera->active;
        }).detach();
    }
    auto until = std::chrono::steady_clock::now() + kDrainLimit;
    while (camera->active > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace camsim
