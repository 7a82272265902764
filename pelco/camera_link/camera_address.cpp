#include "pelco/camera_link/camera_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/log.h"
#include "pelco/source/pelco_media_source.h"

namespace {

bool is_dotted_quad(std::string_view address) {
    char text[PELCO_DOTTED_IPV4_SIZE];
    if (address.size() >= sizeof text) return false;
    std::memcpy(text, address.data(), address.size());
    text[address.size()] = '\0';
    in_addr parsed{};
    return inet_pton(AF_INET, text, &parsed) == 1;
}

bool is_host_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

bool is_usable_camera_address(std::string_view address) {
    if (address.empty() || address.size() > PELCO_MAX_HOST_NAME) return false;
    // A NUL would end the text early for every C function that reads it.
    if (address.find('\0') != address.npos) return false;
    return is_dotted_quad(address) || std::all_of(address.begin(), address.end(), is_host_name_char);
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
    return false;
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
