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

// Answer of a packet type's reader when the packet goes on to be written.
constexpr int kTaken = 1;

// What one packet carries, once its type was read.
struct Taken {
    Packet p;
    int reported = 0;  // bytes a following fragment delivers
};

void begin_unit(TPelcoMediaSource& s) {
    s.frame_header.packet_index = kUnitStarted;
    s.frame_header.nal_start = 1;
}

// RFC 6184 section 5.8: FU indicator, FU header, then the fragment. A
// fragment joins only the unit whose start came right before it, and
// nothing follows an end fragment but a new start.
int take_fragment(TPelcoMediaSource& s, const unsigned char* in, int n, bool gap, Taken& t) {
    if (n < 2) return refuse(s.continuity);  // no fragment header
    const unsigned char b1 = in[1];
    const bool start = (b1 & 0x80) != 0, end = (b1 & 0x40) != 0;
    t.p = Packet{media::h264::fu_nal_header(in[0], b1), in + 2, n - 2};
    if (start) {
        begin_unit(s);
        s.continuity.start_arrived = !end;
        t.reported = n - 1;
        return kTaken;
    }
    if (gap || !s.continuity.start_arrived) {
        // Its unit lost a packet in front of it, its start never came (the
        // first packet of a connection), or it ended already: it waits for the next unit.
        s.continuity.start_arrived = false;
        return 0;
    }
    if (end) s.continuity.start_arrived = false;
    t.reported = n - 2;
    return kTaken;
}

bool is_dropped_type(int nal) {
    return nal == media::h264::kNalSei || nal == media::h264::kNalSps || nal == media::h264::kNalPps;
}

// RFC 6184 section 5.6: a whole NAL unit, which ends any fragmented one.
// Behind a parameter set or SEI, which are not written, a fragment starts
// the unit; behind a unit that was written, a fragment has nothing to join.
int take_single(TPelcoMediaSource& s, const unsigned char* in, int n, Taken& t) {
    t.p = Packet{in[0], in + 1, n - 1};
    begin_unit(s);
    s.continuity.start_arrived = is_dropped_type(media::h264::nal_type(in[0]));
    t.reported = n;
    return kTaken;
}

int refuse_aggregate(TPelcoMediaSource& s) {
    log_Debug("pelco(%d) rtp is aggregate type, need to be implemented", s.nvr_channel_id);
    return refuse(s.continuity);
}

// FU-B (29) belongs to the interleaved mode, which is never negotiated.
int refuse_unhandled(TPelcoMediaSource& s, int type) {
    log_Debug("pelco(%d) rtp h264 packet type is [%d], not implemented yet", s.nvr_channel_id, type);
    mark_unhandled_type(s.nvr_channel_id, type);
    return refuse(s.continuity);
}

int read_packet_type(TPelcoMediaSource& s, const unsigned char* in, int n, bool gap, Taken& t) {
    const int type = media::h264::nal_type(in[0]);
    if (type == media::h264::kNalFuA) return take_fragment(s, in, n, gap, t);
    if (type == media::h264::kNalStapA) return refuse_aggregate(s);
    if (type == 0 || type > 23) return refuse_unhandled(s, type);
    return take_single(s, in, n, t);
}

// A later fragment of the unit being written.
int write_continuation(TPelcoMediaSource& s, const Taken& t, unsigned char* out) {
    if (t.reported == 0) return 0;  // a fragment without data
    ++s.frame_header.packet_index;
    std::memcpy(out, t.p.data, static_cast<size_t>(t.p.data_length));
    return t.reported;
}

// A unit's first packet: start code and header byte, an IDR picture with
// the session description's parameter sets in front.
int write_unit_start(TPelcoMediaSource& s, const Taken& t, unsigned char* out, int cap) {
    const bool idr = media::h264::nal_type(t.p.nal_header) == media::h264::kNalIdr;
    media::h264::ParameterSets sets;
    if (idr && s.sps_len > 0) sets.sps = s.sps, sets.sps_length = static_cast<size_t>(s.sps_len);
    if (idr && s.pps_len > 0) sets.pps = s.pps, sets.pps_length = static_cast<size_t>(s.pps_len);
    // Refused before anything is written when prefix, header byte and data do not fit.
    if (static_cast<int>(media::h264::unit_prefix_size(sets)) + 1 + t.p.data_length > cap) {
        log_Console("pelco read_rtp_stream packet too big");
        return refuse(s.continuity);
    }
    size_t at = media::h264::write_unit_prefix(sets, out);
    s.frame_header.key_frame = idr ? 1 : 0;
    out[at++] = t.p.nal_header;
    std::memcpy(out + at, t.p.data, static_cast<size_t>(t.p.data_length));
    s.frame_header.packet_index = 0;
    // What was written: a continuation fragment taken as a unit's first packet
    // gains its rebuilt header byte, which its own length does not count.
    return static_cast<int>(at) + t.p.data_length;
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
    Taken t;
    if (int r = read_packet_type(*this, in, n, gap, t); r != kTaken) return r;
    // Parameter sets come from the session description; SEI is not recorded.
    if (is_dropped_type(media::h264::nal_type(t.p.nal_header))) return 0;
    if (frame_header.packet_index != kUnitStarted) return write_continuation(*this, t, out);
    return write_unit_start(*this, t, out, cap);
}
