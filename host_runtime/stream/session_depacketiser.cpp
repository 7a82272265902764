// Depacketising of the stream session (RFC 6184 single NAL unit, FU-A and
// STAP-A; RFC 3016 MPEG-4 visual). Every length is the camera's: each is
// checked against the packet before it is read and against out before it is
// written, and nothing is written for a packet that does not fit whole.
// Behind a lost packet, continuations are dropped up to the next unit start,
// so no unit handed over has a hole in it; a repeated packet, or one that
// arrives behind a later one, is dropped, so no unit start is handed twice.
#include "host_runtime/stream/session_depacketiser.h"

#include <cstring>

#include "media/h264_nal.h"
#include "media/h264_sps.h"
#include "media/mpeg4_vol.h"
#include "rtp/shared/rtp_header.h"
#include "rtp/shared/sequence.h"

namespace host_stream {

namespace {

using media::h264::kStartCode;
using media::h264::kStartCodeSize;
using rtp_shared::seq_distance;
using rtp_shared::seq_follows;
// take_opening(): the packet in hand goes on to the depacketiser.
constexpr int kOpened = -2;

size_t put(uint8_t* out, size_t at, const uint8_t* data, size_t length) {
    std::memcpy(out + at, data, length);
    return at + length;
}

bool is_key_nal(uint8_t type) {
    return type == media::h264::kNalIdr || type == media::h264::kNalSps || type == media::h264::kNalPps;
}

bool is_mpeg4_config_code(uint8_t code) {
    using namespace media::mpeg4;
    return code == kVisualObjectSequenceStart || code == kVisualObjectStart || code <= kVideoObjectLast ||
           is_vol_code(code);
}

bool starts_mpeg4_config(const uint8_t* p, size_t n) {
    return media::mpeg4::begins_with_start_code(p, n) && is_mpeg4_config_code(p[3]);
}

// A unit that starts with configuration headers, a group of VOPs (which
// an intra VOP follows), or an intra VOP.
bool starts_mpeg4_key(const uint8_t* p, size_t n) {
    using namespace media::mpeg4;
    if (!begins_with_start_code(p, n)) return false;
    uint8_t code = p[3];
    if (is_mpeg4_config_code(code) || code == kGroupOfVopStart) return true;
    return code == kVopStart && n >= 5 && (p[4] >> 6) == 0;
}

}  // namespace

bool parse_rtp(const uint8_t* data, size_t length, RtpView& out) {
    rtp_shared::RtpHeader h;
    if (rtp_shared::parse_rtp_header(data, length, h) != rtp_shared::RtpHeaderFault::kNone) return false;
    out.marker = h.marker;
    out.payload_type = h.payload_type;
    out.seq = h.seq;
    out.timestamp = h.timestamp;
    out.ssrc = h.ssrc;
    out.payload = data + h.payload_offset;
    out.length = h.payload_length;
    return true;
}

void SessionDepacketiser::reset(VideoCodec codec) {
    *this = SessionDepacketiser();
    codec_ = codec;
}

void SessionDepacketiser::set_sps(const uint8_t* sps, size_t length) { note_parameter_set(sps, length); }
void SessionDepacketiser::set_pps(const uint8_t* pps, size_t length) { note_parameter_set(pps, length); }

void SessionDepacketiser::note_parameter_set(const uint8_t* nal, size_t length) {
    if (!nal || length < 2 || length > kMaxParameterSet) return;  // a longer set is not kept, the stream still passes
    uint8_t type = media::h264::nal_type(nal[0]);
    if (type == media::h264::kNalPps) {
        std::memcpy(pps_.data, nal, length);
        pps_.length = length;
        return;
    }
    if (type != media::h264::kNalSps) return;
    std::memcpy(sps_.data, nal, length);
    sps_.length = length;
    media::h264::SpsInfo info;
    if (media::h264::decode_sps(nal + 1, length - 1, info) == media::h264::SpsResult::kOk) {
        width_ = info.width;
        height_ = info.height;
    }
}

void SessionDepacketiser::set_mpeg4_config(const uint8_t* config, size_t length) { note_mpeg4_headers(config, length); }

// The configuration headers in front of the first GOV or VOP, kept when
// they fit, and cut for the opening in front of the last VOL header (or
// the second header when no VOL stands behind the first); the picture size
// of a VOL header among them.
void SessionDepacketiser::note_mpeg4_headers(const uint8_t* data, size_t length) {
    if (!data || !starts_mpeg4_config(data, length)) return;
    size_t end = 4;
    while ((end = media::mpeg4::find_any_start_code(data, length, end)) < length &&
           data[end + 3] != media::mpeg4::kGroupOfVopStart && data[end + 3] != media::mpeg4::kVopStart)
        end += 4;
    if (end <= kMaxParameterSet) {
        std::memcpy(config_.data, data, end);
        config_.length = end;
        config_split_ = 0;
        for (size_t at = 4; (at = media::mpeg4::find_any_start_code(data, end, at)) < end; at += 4)
            if (config_split_ == 0 || media::mpeg4::is_vol_code(data[at + 3])) config_split_ = at;
    }
    size_t vol = media::mpeg4::find_vol(data, length);
    media::mpeg4::VolInfo info;
    if (vol < length && media::mpeg4::decode_vol(data + vol, length - vol, info)) {
        width_ = info.width;
        height_ = info.height;
    }
}

void SessionDepacketiser::begin_unit_if_new(const RtpView& rtp) {
    if (have_unit_ && rtp.timestamp == unit_timestamp_ && !previous_marker_) return;
    have_unit_ = true;
    unit_timestamp_ = rtp.timestamp;
    next_index_ = 0;
    unit_has_sps_ = unit_has_pps_ = false;
    start_arrived_ = false;
}

// Only the unit's first packet handed over can begin a key unit.
int SessionDepacketiser::describe(const RtpView& rtp, bool starts_key, int bytes) {
    last_.key = starts_key && next_index_ == 0;
    last_.index = next_index_++;
    last_.seq = rtp.seq;
    last_.timestamp = rtp.timestamp;
    return bytes;
}

bool SessionDepacketiser::sets_known() const {
    return codec_ == VideoCodec::kMpeg4 ? config_.length > 0 : sps_.length > 0 && pps_.length > 0;
}

// Parameter sets the camera sends in band, for a session description without them.
void SessionDepacketiser::learn_sets(const RtpView& rtp) {
    if (codec_ == VideoCodec::kMpeg4) return note_mpeg4_headers(rtp.payload, rtp.length);
    if (rtp.length < 1) return;
    uint8_t type = media::h264::nal_type(rtp.payload[0]);
    if (type != media::h264::kNalStapA) return note_parameter_set(rtp.payload, rtp.length);
    media::h264::StapAReader units(rtp.payload, rtp.length);
    const uint8_t* nal = nullptr;
    size_t size = 0;
    while (units.next(nal, size)) note_parameter_set(nal, size);
}

// Until the two parameter-set packets are handed, the first packet that
// may be handed waits (holds_packet()); packets before the sets are known
// have nothing a recording could start with and are dropped. An in-band
// SPS taken before its PPS arrived is handed again behind the two, as the
// first packet of its key unit. kOpened: the packet in hand goes on.
int SessionDepacketiser::take_opening(const RtpView& rtp, uint8_t* out, size_t capacity) {
    if (!sets_known() && opening_sent_ == 0) {
        bool follows_sps = sps_pending_ && seq_follows(rtp.seq, sps_seq_);
        learn_sets(rtp);
        sps_pending_ = follows_sps;
        if (!sets_known()) {
            bool lone_sps = codec_ != VideoCodec::kMpeg4 && rtp.length > 0 &&
                            media::h264::nal_type(rtp.payload[0]) == media::h264::kNalSps;
            sps_pending_ = lone_sps && sps_.length > 0;
            sps_seq_ = rtp.seq;
            sps_timestamp_ = rtp.timestamp;
            return 0;
        }
    }
    if (opening_sent_ < 2) return hand_opening_set(rtp, out, capacity);
    if (sps_pending_) return replay_sps(out, capacity);
    opened_ = true;
    return kOpened;
}

// Set opening_sent_ (0: SPS or the configuration's first part; 1: PPS or
// its second part) behind a start code, a key packet of that index.
int SessionDepacketiser::hand_opening_set(const RtpView& rtp, uint8_t* out, size_t capacity) {
    const int index = opening_sent_++;
    holds_packet_ = true;
    const uint8_t* data = nullptr;
    size_t length = 0, prefix = 0;
    if (codec_ == VideoCodec::kMpeg4) {
        size_t split = config_split_ ? config_split_ : config_.length;  // one header: it is handed twice
        data = index == 0 ? config_.data : config_.data + (config_split_ ? split : 0);
        length = index == 0 ? split : config_.length - (config_split_ ? split : 0);
    } else {
        const Bytes& set = index == 0 ? sps_ : pps_;
        data = set.data;
        length = set.length;
        prefix = kStartCodeSize;
    }
    // The first packet's unit and sequence count start afresh behind the sets.
    have_unit_ = have_seq_ = false;
    if (prefix + length > capacity) return 0;
    size_t n = put(out, put(out, 0, kStartCode, prefix), data, length);
    uint16_t first = sps_pending_ ? sps_seq_ : rtp.seq;
    last_ = PacketDescription{true, index, rtp_shared::seq_add(first, index - 2),
                              sps_pending_ ? sps_timestamp_ : rtp.timestamp};
    return static_cast<int>(n);
}

// The in-band SPS packet, again, as the opening of its key unit.
int SessionDepacketiser::replay_sps(uint8_t* out, size_t capacity) {
    sps_pending_ = false;
    holds_packet_ = true;
    if (kStartCodeSize + sps_.length > capacity) return 0;
    have_unit_ = true;
    unit_timestamp_ = sps_timestamp_;
    previous_marker_ = false;
    next_index_ = 0;
    unit_has_sps_ = true;
    unit_has_pps_ = false;
    start_arrived_ = false;
    have_seq_ = true;
    last_seq_ = sps_seq_;
    RtpView replayed;
    replayed.seq = sps_seq_;
    replayed.timestamp = sps_timestamp_;
    size_t n = put(out, put(out, 0, kStartCode, kStartCodeSize), sps_.data, sps_.length);
    return describe(replayed, true, static_cast<int>(n));
}

// A packet at most kMaxMisorder behind the latest is a late or repeated one
// (RFC 3550 appendix A.1); one further behind is taken as the camera
// starting its numbering again.
bool SessionDepacketiser::is_stale(uint16_t seq) const {
    return have_seq_ && seq_distance(seq, last_seq_) < rtp_shared::kMaxMisorder;
}

int SessionDepacketiser::take(const RtpView& rtp, uint8_t* out, size_t capacity) {
    holds_packet_ = false;
    if (!opened_) {
        int n = take_opening(rtp, out, capacity);
        if (n != kOpened) return n;
    }
    if (is_stale(rtp.seq)) {
        ++stale_packets_;
        return 0;
    }
    gap_ = have_seq_ && !seq_follows(rtp.seq, last_seq_);
    have_seq_ = true;
    last_seq_ = rtp.seq;
    begin_unit_if_new(rtp);
    int n = codec_ == VideoCodec::kMpeg4 ? take_mpeg4(rtp, out, capacity) : take_h264(rtp, out, capacity);
    if (n == kTooBig) start_arrived_ = false;  // a packet not handed over leaves a hole in its unit
    previous_marker_ = rtp.marker;
    return n;
}

// Start code, header byte, data. An IDR picture whose unit did not bring
// its parameter sets in band gets the latest ones in front (each behind a
// start code), so that it decodes wherever a recording starts.
int SessionDepacketiser::write_nal_start(uint8_t header, const uint8_t* data, size_t length, uint8_t* out,
                                         size_t capacity) {
    media::h264::ParameterSets sets;
    if (media::h264::nal_type(header) == media::h264::kNalIdr) {
        if (!unit_has_sps_) sets.sps = sps_.data, sets.sps_length = sps_.length;
        if (!unit_has_pps_) sets.pps = pps_.data, sets.pps_length = pps_.length;
    }
    if (media::h264::unit_prefix_size(sets) + 1 + length > capacity) return kTooBig;
    size_t n = media::h264::write_unit_prefix(sets, out);
    out[n++] = header;
    return static_cast<int>(put(out, n, data, length));
}

int SessionDepacketiser::take_h264(const RtpView& rtp, uint8_t* out, size_t capacity) {
    if (rtp.length < 1) return 0;
    uint8_t type = media::h264::nal_type(rtp.payload[0]);
    // Fragments of one unit come one after another: any other packet ends
    // the open one, and a later fragment without a start has no unit to join.
    if (type != media::h264::kNalFuA) start_arrived_ = false;
    if (type >= 1 && type <= 23) return take_h264_single(rtp, out, capacity);
    if (type == media::h264::kNalFuA) return take_h264_fragment(rtp, out, capacity);
    if (type == media::h264::kNalStapA) return take_h264_aggregate(rtp, out, capacity);
    return 0;  // reserved and interleaved-mode types carry nothing this stream uses
}

int SessionDepacketiser::take_h264_single(const RtpView& rtp, uint8_t* out, size_t capacity) {
    uint8_t header = rtp.payload[0];
    uint8_t type = media::h264::nal_type(header);
    int n = write_nal_start(header, rtp.payload + 1, rtp.length - 1, out, capacity);
    if (n == kTooBig) return kTooBig;
    start_arrived_ = false;  // a whole unit: no fragment continues it
    note_parameter_set(rtp.payload, rtp.length);
    unit_has_sps_ = unit_has_sps_ || type == media::h264::kNalSps;
    unit_has_pps_ = unit_has_pps_ || type == media::h264::kNalPps;
    return describe(rtp, is_key_nal(type), n);
}

int SessionDepacketiser::take_h264_fragment(const RtpView& rtp, uint8_t* out, size_t capacity) {
    if (rtp.length < 2) return 0;
    uint8_t fu = rtp.payload[1];
    uint8_t header = media::h264::fu_nal_header(rtp.payload[0], fu);
    const uint8_t* data = rtp.payload + 2;
    size_t length = rtp.length - 2;
    bool start = (fu & 0x80) != 0, end = (fu & 0x40) != 0;
    if (!start) {
        // Behind a lost packet, or without its start, a fragment would put a
        // hole into the unit: it waits for the next unit start.
        if (gap_) start_arrived_ = false;
        if (!start_arrived_ || length == 0) return 0;
        if (length > capacity) return kTooBig;
        if (end) start_arrived_ = false;
        return describe(rtp, false, static_cast<int>(put(out, 0, data, length)));
    }
    int n = write_nal_start(header, data, length, out, capacity);
    if (n == kTooBig) return kTooBig;
    start_arrived_ = !end;
    return describe(rtp, is_key_nal(media::h264::nal_type(header)), n);
}

// The aggregated units, each behind a start code, as one packet; they are
// walked twice so that a truncated one refuses the packet before anything is written.
int SessionDepacketiser::take_h264_aggregate(const RtpView& rtp, uint8_t* out, size_t capacity) {
    size_t needed = 0;
    bool key = false;
    const uint8_t* nal = nullptr;
    size_t size = 0;
    media::h264::StapAReader sizing(rtp.payload, rtp.length);
    while (sizing.next(nal, size)) {
        key = key || is_key_nal(media::h264::nal_type(nal[0]));
        needed += kStartCodeSize + size;
    }
    if (!sizing.whole() || needed == 0) return 0;
    if (needed > capacity) return kTooBig;
    size_t n = 0;
    media::h264::StapAReader units(rtp.payload, rtp.length);
    while (units.next(nal, size)) {
        note_parameter_set(nal, size);
        unit_has_sps_ = unit_has_sps_ || media::h264::nal_type(nal[0]) == media::h264::kNalSps;
        unit_has_pps_ = unit_has_pps_ || media::h264::nal_type(nal[0]) == media::h264::kNalPps;
        n = put(out, put(out, n, kStartCode, kStartCodeSize), nal, size);
    }
    return describe(rtp, key, static_cast<int>(n));
}

int SessionDepacketiser::take_mpeg4(const RtpView& rtp, uint8_t* out, size_t capacity) {
    if (rtp.length == 0) return 0;
    // A packet without a start code continues the one before; behind a loss
    // it waits for the next packet that begins with a start code.
    if (media::mpeg4::begins_with_start_code(rtp.payload, rtp.length)) {
        start_arrived_ = true;
    } else if (gap_ || !start_arrived_) {
        start_arrived_ = false;
        return 0;
    }
    bool key = next_index_ == 0 && starts_mpeg4_key(rtp.payload, rtp.length);
    if (key) return write_mpeg4_key_start(rtp, out, capacity);
    if (rtp.length > capacity) return kTooBig;
    return describe(rtp, false, static_cast<int>(put(out, 0, rtp.payload, rtp.length)));
}

// A key unit that does not bring its configuration headers (it opens with a
// GOV or an intra VOP) gets the latest ones in front, so that it decodes
// wherever a recording starts.
int SessionDepacketiser::write_mpeg4_key_start(const RtpView& rtp, uint8_t* out, size_t capacity) {
    bool in_band = starts_mpeg4_config(rtp.payload, rtp.length);
    size_t prefix = in_band ? 0 : config_.length;
    if (prefix + rtp.length > capacity) return kTooBig;
    if (in_band) note_mpeg4_headers(rtp.payload, rtp.length);
    size_t n = put(out, put(out, 0, config_.data, prefix), rtp.payload, rtp.length);
    return describe(rtp, true, static_cast<int>(n));
}

}  // namespace host_stream
