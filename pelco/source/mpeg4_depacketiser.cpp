// MPEG-4 visual RTP payloads (RFC 3016) are copied unchanged; their start
// codes set the header's unit fields and, from a VOL header, the picture size.
// A packet without a start code continues the picture before it, so behind a
// lost packet such packets are dropped until one begins with a start code.
#include <cstring>

#include "host/log.h"
#include "host/media_helpers.h"
#include "media/mpeg4_start_codes.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

bool starts_with_code(const unsigned char* in, int n, unsigned char code) {
    return n >= 0 && media::mpeg4::begins_with(in, static_cast<size_t>(n), code);
}

}  // namespace

int TPelcoMediaSource::process_mpeg4_packet(unsigned char* in, int n, unsigned char* out, int cap) {
    const bool gap = continuity.gap_before(frame_header.rtp_seq);
    if (n > cap) {
        log_Debug("read_rtp_stream packet too big");
        continuity.start_arrived = false;  // lost like the network's losses
        return ERR_FAILED;
    }
    if (n < 1) return 0;  // an empty payload writes nothing
    if (media::mpeg4::begins_with_start_code(in, static_cast<size_t>(n))) {
        continuity.start_arrived = true;
    } else if (gap || !continuity.start_arrived) {
        continuity.start_arrived = false;
        return 0;
    }
    if (starts_with_code(in, n, media::mpeg4::kVisualObjectSequenceStart)) {
        frame_header.key_frame = 1;
        frame_header.packet_index = 0;
        for (int at = 0; at + 4 <= n; ++at) {
            if (!starts_with_code(in + at, n - at, media::mpeg4::kVideoObjectLayerFirst)) continue;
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
    } else if (starts_with_code(in, n, media::mpeg4::kVopStart)) {
        frame_header.key_frame = 0;
        frame_header.packet_index = 0;
    } else {
        ++frame_header.packet_index;
    }
    std::memcpy(out, in, static_cast<size_t>(n));
    return n;
}
