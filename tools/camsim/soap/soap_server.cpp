// The camera's SOAP face: one thread per connection reads the whole request
// (so its bytes can be logged and a transport fault chosen), routes it by
// path and SOAPAction as a camera does, and answers over the same socket.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/camsim/services.h"
#include "tools/camsim/soap/camera_state.h"
#include "tools/camsim/soap/fault_plan.h"
#include "tools/camsim/soap/http_request.h"
#include "tools/camsim/soap/soap_envelope.h"
#include "tools/camsim/soap/soap_services.h"

namespace camsim {

namespace {

// Longest a "hang" connection is held open when nobody stops the camera.
constexpr auto kHangLimit = std::chrono::seconds(120);
// How long stop waits for connections still being answered.
constexpr auto kDrainLimit = std::chrono::seconds(3);
// Marks a refusal in the request log, right after the request it refuses.
const char kRefusalMark[] = "camsim refused: ";

void wait_or_stop(double seconds, const std::atomic<bool>& stop) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

const char kHttp401[] =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camsim\"\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";
const char kHttp500Body[] = "<html><body>internal error</body></html>";
const char kHttp404Body[] = "<html><body>not found</body></html>";
const char kMalformedBody[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><result><setting>"
    "<name>encoding</na";
// A camera that leaves the required result out.
const char kNoResultBody[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ns1=\"urn:schemas-pelco-com:service:StreamConfiguration:1\"><SOAP-ENV:Body>"
    "<ns1:GetCurrentConfigurationResponse></ns1:GetCurrentConfigurationResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";

const char* status_text(int status) {
    switch (status) {
        case 200: return "200 OK";
        case 404: return "404 Not Found";
        case 405: return "405 Method Not Allowed";
        default: return "500 Internal Server Error";
    }
}

std::string plain_answer(int status, const char* type, const std::string& body) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
                  status_text(status), type, body.size());
    return std::string(head) + body;
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream ss;
    ss << file.rdbuf();
    return ss.str();
}

SoapAnswer refused(SoapAnswer answer, const std::string& why) {
    answer.refusal = why;
    return answer;
}

// Where a camera sends a request: the service at its path, the operation its
// body names, which its SOAPAction must name too.
SoapAnswer route(const HttpRequest& request, SoapCall& call, OperationHandler& handler, pugi::xml_document& doc) {
    handler = nullptr;
    const SoapService* service = service_at(request.path);
    if (!service) {
        SoapAnswer a;
        a.status = 404;
        a.body = kHttp404Body;
        return refused(a, "404 no service at " + request.path);
    }
    if (request.method != "POST") {
        SoapAnswer a;
        a.status = 405;
        return refused(a, "405 " + request.method + " " + request.path);
    }
    std::string error;
    pugi::xml_node element = request_element(doc, request.body, error);
    if (!element) return refused(soap_fault("Client", error), error);
    const std::string op = local_name(element);
    if (namespace_of(element) != service->space) {
        std::string why = "<" + op + "> in namespace \"" + namespace_of(element) + "\" sent to " + service->path;
        return refused(soap_fault("Client", why), why);
    }
    if (request.soap_action != std::string(service->space) + "#" + op) {
        std::string why = "SOAPAction \"" + request.soap_action + "\" does not name the body's " + op;
        return refused(soap_fault("Client", why), why);
    }
    handler = handler_of(*service, op);
    if (!handler) {
        std::string why = op + " is not supported by this camera";
        return refused(soap_fault("Server", why), why);
    }
    if (!children_as_declared(element, error)) {
        handler = nullptr;
        return refused(soap_fault("Client", error), error);
    }
    call.operation = op;
    call.request = element;
    return {};
}

// Plays a transport fault; true when the request is answered (or dropped) by it.
bool play_transport_fault(int fd, const SoapCall& call, const std::atomic<bool>& stop) {
    if (call.hits("close")) return true;
    if (call.hits("hang")) {
        wait_or_stop(std::chrono::duration<double>(kHangLimit).count(), stop);
        return true;
    }
    if (call.hits("http-401")) return write_all(fd, kHttp401), true;
    if (call.hits("http-500")) return write_all(fd, plain_answer(500, "text/html", kHttp500Body)), true;
    if (call.operation == "GetCurrentConfiguration" && call.hits("no-result"))
        return write_all(fd, plain_answer(200, "text/xml; charset=utf-8", kNoResultBody)), true;
    if (call.hits("malformed"))
        return write_all(fd, plain_answer(200, "text/xml; charset=utf-8", kMalformedBody)), true;
    return false;
}

// Written whole and renamed into place, so a reader never sees half a state.
void write_state(const std::string& path, const CameraState& state) {
    static std::mutex mutex;
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string next = path + ".next";
    {
        std::ofstream out(next, std::ios::trunc);
        out << state.describe();
    }
    std::rename(next.c_str(), path.c_str());
}

void note_refusal(const Options& options, const HttpRequest& request, const std::string& why) {
    append_request_log(options.request_log, kRefusalMark + why + "\r\n\r\n");
    std::fprintf(stderr, "camsim: refused %s %s: %s\n", request.method.c_str(), request.path.c_str(), why.c_str());
}

void handle_connection(int fd, const Options& options, CameraState& state, FaultPlan& faults,
                       const std::atomic<bool>& stop) {
    HttpRequest request;
    if (read_http_request(fd, stop, request)) {
        append_request_log(options.request_log, request.bytes);
        SoapCall call;
        call.state = &state;
        call.faults = &faults;
        pugi::xml_document doc;
        OperationHandler handler = nullptr;
        SoapAnswer refusal = route(request, call, handler, doc);
        if (!handler) {
            note_refusal(options, request, refusal.refusal);
            write_all(fd, plain_answer(refusal.status, refusal.status == 404 ? "text/html" : "text/xml; charset=utf-8",
                                       refusal.body));
        } else {
            call.call = faults.count_call(call.operation);
            if (faults.slow_seconds() > 0) wait_or_stop(faults.slow_seconds(), stop);
            if (stop || play_transport_fault(fd, call, stop)) {
                // answered, dropped or stopping
            } else if (!options.soap_answer.empty()) {
                write_all(fd, plain_answer(200, "text/xml; charset=utf-8", file_text(options.soap_answer)));
            } else {
                SoapAnswer answer = handler(call);
                if (!answer.refusal.empty()) note_refusal(options, request, answer.refusal);
                write_state(options.state_out, state);
                write_all(fd, plain_answer(answer.status, "text/xml; charset=utf-8", answer.body));
            }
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
    write_state(options.state_out, camera->state);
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
