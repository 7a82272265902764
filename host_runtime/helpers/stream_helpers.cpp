// The host's stream-description decoders and address helpers.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cctype>
#include <cstring>

#include "host/media_helpers.h"
#include "media/h264_sps.h"
#include "media/mpeg4_vol.h"

int h264_decode_seq_parameter_set(unsigned char* sps, int len, int& width, int& height, int& cr, int& cb) {
    if (!sps || len <= 0) return -1;
    media::h264::SpsInfo info;
    if (media::h264::decode_sps(sps, static_cast<size_t>(len), info) != media::h264::SpsResult::kOk) return -1;
    width = info.width;
    height = info.height;
    cr = info.chroma_format_idc;
    cb = info.bit_depth_luma;
    return 0;
}

static_assert(media::mpeg4::kMaxVolHeaderBytes <= NVR_MPEG4_VOL_MAX_BYTES,
              "the decoder stays within what callers of nvr_mpeg4_get_resolution provide");

int nvr_mpeg4_get_resolution(unsigned char* vol, int& width, int& height) {
    // The caller gives no length: the decoder stops at the height field, which
    // lies within the header's fixed maximum size.
    media::mpeg4::VolInfo info;
    if (!media::mpeg4::decode_vol(vol, media::mpeg4::kMaxVolHeaderBytes, info)) return -1;
    width = info.width;
    height = info.height;
    return 0;
}

bool is_domain_name(const char* text) {
    if (!text || !*text) return false;
    in_addr addr{};
    if (inet_pton(AF_INET, text, &addr) == 1) return false;
    for (const char* p = text; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p))) return true;
    return false;
}

bool resolve_ip(char* out, const char* name) {
    if (!out || !name || !*name) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    char text[INET_ADDRSTRLEN] = {0};
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    bool ok = inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    if (!ok || std::strlen(text) >= 32) return false;
    std::memcpy(out, text, std::strlen(text) + 1);
    return true;
}
