// H.264 RTP payloads (RFC 6184) to the Annex B byte stream, with the
// session description's parameter sets in front of every IDR picture. The
// header's packet_index carries the state between packets: -1 marks a unit
// whose start was seen but not yet written. Beside it, continuity knows
// whether the open unit's start arrived and which packet came before, so a
// fragment behind a loss is dropped instead of joined to another unit.
#include <cstdio>
#include <cstring>

#include "host/log.h"
#include "host/media_helpers.h"
#include "media/h264_nal.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

constexpr int kUnitStarted = -1;

// Marks a packet type the driver does not take, for whoever looks after the recorder.
void mark_unhandled_type(int channel, int type) {
    char path[128];
    int n = std::snprintf(path, sizeof path, "%s/pelco_ch_%d_h264_nal_%d_error", "/tmp", channel, type);
    if (n > 0 && static_cast<size_t>(n) < sizeof path) touch_file(path);
}

struct Packet {
    unsigned char nal_header = 0;
    const unsigned char* data = nullptr;
    int data_length = 0;
};

// A refused packet is lost: the unit it may have belonged to now has a hole.
int refuse(UnitContinuity& continuity) {
    continuity.start_arrived = false;
    return ERR_FAILED;
}

}  // namespace

int TPelcoMediaSource::process_h264_packet(unsigned char* in, int n, unsigned char* out, int cap) {
    const bool gap = continuity.gap_before(frame_header.rtp_seq);
    if (n > cap) {
        log_Console("pelco read_rtp_stream packet too big");
        return refuse(continuity);
    }
    if (n < 1) return 0;
    frame_header.nal_start = 0;
    const unsigned char b0 = in[0];
    const int type = media::h264::nal_type(b0);
    Packet p;
    int reported = 0;  // bytes a following fragment delivers
    if (type == media::h264::kNalFuA) {
        // RFC 6184 section 5.8: FU indicator, FU header, then the fragment.
        if (n < 2) return refuse(continuity);  // no fragment header
        const unsigned char b1 = in[1];
        p = Packet{media::h264::fu_nal_header(b0, b1), in + 2, n - 2};
        if (b1 & 0x80) {
            frame_header.packet_index = kUnitStarted;
            frame_header.nal_start = 1;
            continuity.start_arrived = true;
            reported = n - 1;
        } else if (gap || !continuity.start_arrived) {
            // Its unit lost a packet in front of it, or its start never came
            // (the first packet of a connection): it waits for the next unit.
            continuity.start_arrived = false;
            return 0;
        } else {
            reported = n - 2;
        }
    } else if (type == media::h264::kNalStapA) {
        log_Debug("pelco(%d) rtp is aggregate type, need to be implemented", nvr_channel_id);
        return refuse(continuity);
    } else if (type == 0 || type > 23) {
        // FU-B (29) belongs to the interleaved mode, which is never negotiated.
        log_Debug("pelco(%d) rtp h264 packet type is [%d], not implemented yet", nvr_channel_id, type);
        mark_unhandled_type(nvr_channel_id, type);
        return refuse(continuity);
    } else {
        // RFC 6184 section 5.6: a single NAL unit.
        p = Packet{b0, in + 1, n - 1};
        frame_header.packet_index = kUnitStarted;
        frame_header.nal_start = 1;
        continuity.start_arrived = true;
        reported = n;
    }

    const int nal = media::h264::nal_type(p.nal_header);
    // Parameter sets come from the session description; SEI is not recorded.
    if (nal == media::h264::kNalSei || nal == media::h264::kNalSps || nal == media::h264::kNalPps) return 0;

    if (frame_header.packet_index != kUnitStarted) {
        if (reported == 0) return 0;  // a fragment without data
        ++frame_header.packet_index;
        std::memcpy(out, p.data, static_cast<size_t>(p.data_length));
        return reported;
    }

    const bool idr = nal == media::h264::kNalIdr;
    media::h264::ParameterSets sets;
    if (idr && sps_len > 0) sets.sps = sps, sets.sps_length = static_cast<size_t>(sps_len);
    if (idr && pps_len > 0) sets.pps = pps, sets.pps_length = static_cast<size_t>(pps_len);
    // Refused before anything is written when prefix, header byte and data do not fit.
    if (static_cast<int>(media::h264::unit_prefix_size(sets)) + 1 + p.data_length > cap) {
        log_Console("pelco read_rtp_stream packet too big");
        return refuse(continuity);
    }
    size_t at = media::h264::write_unit_prefix(sets, out);
    frame_header.key_frame = idr ? 1 : 0;
    out[at++] = p.nal_header;
    std::memcpy(out + at, p.data, static_cast<size_t>(p.data_length));
    frame_header.packet_index = 0;
    // What was written: a continuation fragment taken as a unit's first packet
    // gains its rebuilt header byte, which its own length does not count.
    return static_cast<int>(at) + p.data_length;
}
