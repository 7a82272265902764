// MPEG-4 visual RTP payloads (RFC 3016) are copied unchanged; their start
// codes set the header's unit fields and, from a VOL header, the picture size.
#include <cstring>

#include "host/log.h"
#include "host/media_helpers.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

bool starts_with_code(const unsigned char* in, int n, unsigned char code) {
    return n >= 4 && in[0] == 0 && in[1] == 0 && in[2] == 1 && in[3] == code;
}

constexpr unsigned char kVisualObjectSequence = 0xB0;
constexpr unsigned char kVideoObjectPlane = 0xB6;
constexpr unsigned char kVideoObjectLayer = 0x20;

}  // namespace

int TPelcoMediaSource::process_mpeg4_packet(unsigned char* in, int n, unsigned char* out, int cap) {
    if (n > cap) {
        log_Debug("read_rtp_stream packet too big");
        return ERR_FAILED;
    }
    if (starts_with_code(in, n, kVisualObjectSequence)) {
        frame_header.key_frame = 1;
        frame_header.packet_index = 0;
        for (int at = 0; at + 4 <= n; ++at) {
            if (!starts_with_code(in + at, n - at, kVideoObjectLayer)) continue;
            // The host's decoder takes no length: hand it a bounded, zero-padded copy
            // so a VOL cut short at the end of the packet is never read past.
            unsigned char vol[NVR_MPEG4_VOL_MAX_BYTES] = {0};
            int available = n - at < NVR_MPEG4_VOL_MAX_BYTES ? n - at : NVR_MPEG4_VOL_MAX_BYTES;
            std::memcpy(vol, in + at, static_cast<size_t>(available));
            if (nvr_mpeg4_get_resolution(vol, vol_width, vol_height) >= 0) {
                mpeg4_width = frame_header.width = vol_width;
                mpeg4_height = frame_header.height = vol_height;
            } else {
                frame_header.width = mpeg4_width;
                frame_header.height = mpeg4_height;
            }
            break;
        }
    } else if (starts_with_code(in, n, kVideoObjectPlane)) {
        frame_header.key_frame = 0;
        frame_header.packet_index = 0;
    } else {
        ++frame_header.packet_index;
    }
    std::memcpy(out, in, static_cast<size_t>(n));
    return n;
}
