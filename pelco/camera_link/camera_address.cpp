#include "pelco/camera_link/camera_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/log.h"
#include "pelco/camera_link/connection_ranges.h"
#include "pelco/source/pelco_media_source.h"

namespace {

constexpr size_t kMaxLabel = 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four decimal octets 0 to 255, no leading zero: resolvers read the octal,
// hexadecimal and shortened forms (0177.0.0.01, 0x7f.1, 127.1, 2130706433) as
// other addresses than the text shows.
bool is_dotted_quad(std::string_view address) {
    int octets = 0;
    size_t at = 0;
    while (octets < 4) {
        size_t end = at;
        while (end < address.size() && is_digit(address[end])) ++end;
        size_t digits = end - at;
        if (digits == 0 || digits > 3 || (digits > 1 && address[at] == '0')) return false;
        int value = 0;
        for (size_t i = at; i < end; ++i) value = value * 10 + (address[i] - '0');
        if (value > 255) return false;
        ++octets;
        if (end == address.size()) return octets == 4;
        if (address[end] != '.' || octets == 4) return false;
        at = end + 1;
    }
    return false;
}

bool is_label_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '-'; }

// One to 63 letters, digits and hyphens, with no hyphen at either end.
bool is_label(std::string_view label) {
    if (label.empty() || label.size() > kMaxLabel) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), is_label_char);
}

// A host name of RFC 1123 labels whose last label is not all digits, so that
// no resolver takes it for a numeric address.
bool is_host_name(std::string_view address) {
    size_t at = 0;
    std::string_view label;
    for (;;) {
        size_t dot = address.find('.', at);
        label = address.substr(at, dot == address.npos ? address.npos : dot - at);
        if (!is_label(label)) return false;
        if (dot == address.npos) break;
        at = dot + 1;
    }
    return !std::all_of(label.begin(), label.end(), is_digit);
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

bool is_usable_camera_address(std::string_view address) {
    if (address.empty() || address.size() > PELCO_MAX_HOST_NAME) return false;
    // A NUL would end the text early for every C function that reads it.
    if (address.find('\0') != address.npos) return false;
    return is_dotted_quad(address) || is_host_name(address);
}

bool is_usable_camera_credential(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos;
}

bool camera_target_refused(const TPelcoMediaSource& camera) {
    if (!camera.ip_address.empty() && !is_usable_camera_address(camera.ip_address)) {
        // The text itself is not logged: it may hold line breaks of its own.
        log_Debug("pelco(%d) camera address refused: not an IPv4 address or host name", camera.nvr_channel_id);
        return true;
    }
    if (!is_usable_camera_credential(camera.user_name) || !is_usable_camera_credential(camera.password)) {
        log_Debug("pelco(%d) camera user name or password refused: holds a line break", camera.nvr_channel_id);
        return true;
    }
    return camera_ports_refused(camera);
}

bool resolve_camera_ipv4(const std::string& address, char (&dotted)[PELCO_DOTTED_IPV4_SIZE]) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    return inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted) != nullptr;
}
