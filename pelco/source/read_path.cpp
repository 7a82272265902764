// Read hook of the camera object: one header-prefixed packet per call, from
// the host's stream session (models 2 to 6) or from the host's RTP receiver
// through a depacketiser (models 0 and 1). Nothing here waits or allocates.
#include <cstring>

#include "host/log.h"
#include "host/rtp_speeder.h"
#include "media/h264_nal.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"
#include "rtppacket.h"
#include "rtpsession.h"

namespace {

constexpr int kHeaderSize = static_cast<int>(sizeof(MediaFrameHeader));

// A non-key packet that starts a unit with a four-byte start code and an SEI NAL unit.
bool is_leading_sei(const unsigned char* payload, int n, int packet_index) {
    using namespace media::h264;
    return packet_index == 0 && n > 4 && std::memcmp(payload, kStartCode, kStartCodeSize) == 0 &&
           nal_type(payload[kStartCodeSize]) == kNalSei;
}

}  // namespace

// The camera rule for key packets of index 0 and 1: the first two are
// dropped, and a key packet of index 2 or more re-arms the drop. The host's
// stream session opens every session with its two parameter sets as key
// packets 0 and 1, which this drops (each key unit carries its own sets),
// and then hands every unit from index 0, key-marked on its first packet
// only: so no unit is dropped and the count is never re-armed. A reopened
// source keeps its count, so a later session's two sets are recorded.
bool TPelcoMediaSource::drops_key_packet(bool key, int index) {
    if (!key) return false;
    if (index == 0 || index == 1) {
        if (key_drop_count <= 1) {
            ++key_drop_count;
            return true;
        }
    } else if (index >= 2) {
        key_drop_count = 0;
    }
    return false;
}

int TPelcoMediaSource::__ReadStreamData(unsigned long long stream, unsigned char* buf, int len) {
    if (reconnect) {
        reconnect = false;
        return ERR_FAILED;
    }
    if (stream > 1) return ERR_NOT_SUPPORTED;
    // A buffer without room for the header and a payload byte cannot take a packet.
    if (!buf || len <= kHeaderSize) return ERR_FAILED;
    unsigned char* payload = buf + kHeaderSize;
    int cap = len - kHeaderSize;
    int n = 0;
    if (stream == 1 && uses_stream_session()) {
        n = stream_session.GetVideoData(payload, cap, 0);
        if (n == 0) return 0;
        if (n < 0) {
            log_Debug("Pelco1(%d): reconnectting... due to fail!!, ret = %d", nvr_channel_id, n);
            reconnect = true;
            return n;
        }
        if (n > cap) return ERR_FAILED;  // the session must never hand more than it was given room for
        TRtpVideoCodecType codec = RTP_VIDEO_UNKNOWN;
        bool key = false;
        int index = frame_header.packet_index;
        unsigned short seq = 0;
        stream_session.GetVideoInfo(codec, key, index, frame_header.width, frame_header.height, seq, nullptr);
        frame_header.key_frame = key ? 1 : 0;
        frame_header.packet_index = index;
        frame_header.rec_file_fmt = rec_file_fmt;
        frame_header.rtp_seq = seq;
        if (drops_key_packet(key, index)) return 0;
        if (!key && is_leading_sei(payload, n, index)) return 0;
    } else if (stream == 1) {
        n = read_rtp_stream(true, payload, cap);
        if (n <= 0) return n;
    } else {
        if (!has_audio) return 0;
        n = read_rtp_stream(false, payload, cap);
        if (n <= 0) return n;
    }
    std::memcpy(buf, &frame_header, sizeof frame_header);
    return n + kHeaderSize;
}

int TPelcoMediaSource::read_rtp_stream(bool video, unsigned char* out, int cap) {
    if (!video) {
        if (!audio_rtp_sess) return 0;
        if (!audio_iterating) {
            if (audio_rtp_sess->Poll() < 0) return 0;
            if (!audio_rtp_sess->GotoFirstSourceWithData()) return 0;
            audio_iterating = true;
        }
        jrtplib::RTPPacket* packet = audio_rtp_sess->GetNextPacket();
        if (!packet) {
            audio_iterating = false;
            return 0;
        }
        int length = static_cast<int>(packet->GetPayloadLength());
        if (length > cap) {
            log_Debug("pelco read_rtp_stream packet too big");
            audio_rtp_sess->DeletePacket(packet);
            return ERR_FAILED;
        }
        std::memcpy(out, packet->GetPayloadData(), static_cast<size_t>(length));
        audio_rtp_sess->DeletePacket(packet);
        return length;
    }
    if (!video_rtp_sess) return 0;
    int m = cap < PELCO_RTP_BUFFER_SIZE ? cap : PELCO_RTP_BUFFER_SIZE;
    unsigned int seq = 0;
    int n = rtp_speeder_get_data(nvr_channel_id, rtp_buf, m, seq, 0);
    if (n <= 0) return 0;  // nothing queued; a negative answer never reaches the depacketisers
    // The depacketisers see a loss in this number.
    frame_header.rtp_seq = static_cast<uint16_t>(seq & 0xFFFF);
    if (rec_file_fmt == REC_FMT_MPEG4) return process_mpeg4_packet(rtp_buf, n, out, m);
    if (rec_file_fmt == REC_FMT_H264) return process_h264_packet(rtp_buf, n, out, m);
    log_Debug("pelco(%d) read_rtp_stream rec_file_fmt=%d", nvr_channel_id, rec_file_fmt);
    return ERR_FAILED;
}
