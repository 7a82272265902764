// Depacketising of the stream session (RFC 6184 single NAL unit, FU-A and
// STAP-A; RFC 3016 MPEG-4 visual). Every length is the camera's: each is
// checked against the packet before it is read and against out before it is
// written, and nothing is written for a packet that does not fit whole.
// Behind a lost packet, continuations are dropped up to the next unit start,
// so no unit handed over has a hole in it.
#include "host_runtime/session_depacketiser.h"

#include <cstring>

#include "media/h264_nal.h"
#include "media/h264_sps.h"
#include "media/mpeg4_vol.h"

namespace host_stream {

namespace {

using media::h264::kStartCode;
using media::h264::kStartCodeSize;
constexpr size_t kRtpHeader = 12;

size_t put(uint8_t* out, size_t at, const uint8_t* data, size_t length) {
    std::memcpy(out + at, data, length);
    return at + length;
}

bool is_key_nal(uint8_t type) {
    return type == media::h264::kNalIdr || type == media::h264::kNalSps || type == media::h264::kNalPps;
}

// A unit that starts with configuration headers, or with an intra VOP.
bool starts_mpeg4_key(const uint8_t* p, size_t n) {
    using namespace media::mpeg4;
    if (!begins_with_start_code(p, n)) return false;
    uint8_t code = p[3];
    if (code == kVisualObjectSequenceStart || code == kVisualObjectStart || code <= kVideoObjectLast ||
        is_vol_code(code))
        return true;
    return code == kVopStart && n >= 5 && (p[4] >> 6) == 0;
}

}  // namespace

bool parse_rtp(const uint8_t* data, size_t length, RtpView& out) {
    if (!data || length < kRtpHeader || (data[0] >> 6) != 2) return false;
    size_t header = kRtpHeader + 4u * (data[0] & 0x0F);
    if (header > length) return false;
    if (data[0] & 0x10) {
        if (header + 4 > length) return false;
        header += 4 + 4u * ((static_cast<size_t>(data[header + 2]) << 8) | data[header + 3]);
        if (header > length) return false;
    }
    size_t padding = 0;
    if (data[0] & 0x20) {
        padding = data[length - 1];
        if (padding == 0 || header + padding > length) return false;
    }
    out.marker = (data[1] & 0x80) != 0;
    out.payload_type = data[1] & 0x7F;
    out.seq = static_cast<uint16_t>((data[2] << 8) | data[3]);
    out.timestamp = (static_cast<uint32_t>(data[4]) << 24) | (static_cast<uint32_t>(data[5]) << 16) |
                    (static_cast<uint32_t>(data[6]) << 8) | data[7];
    out.ssrc = (static_cast<uint32_t>(data[8]) << 24) | (static_cast<uint32_t>(data[9]) << 16) |
               (static_cast<uint32_t>(data[10]) << 8) | data[11];
    out.payload = data + header;
    out.length = length - header - padding;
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

void SessionDepacketiser::set_mpeg4_config(const uint8_t* config, size_t length) {
    note_mpeg4_headers(config, length);
}

// The picture size of a VOL header among the headers.
void SessionDepacketiser::note_mpeg4_headers(const uint8_t* data, size_t length) {
    if (!data) return;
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

int SessionDepacketiser::take(const RtpView& rtp, uint8_t* out, size_t capacity) {
    gap_ = have_seq_ && rtp.seq != static_cast<uint16_t>(last_seq_ + 1);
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
    for (size_t at = 1; at < rtp.length;) {
        if (at + 2 > rtp.length) return 0;
        size_t size = (static_cast<size_t>(rtp.payload[at]) << 8) | rtp.payload[at + 1];
        if (size == 0 || at + 2 + size > rtp.length) return 0;
        key = key || is_key_nal(media::h264::nal_type(rtp.payload[at + 2]));
        needed += kStartCodeSize + size;
        at += 2 + size;
    }
    if (needed == 0) return 0;
    if (needed > capacity) return kTooBig;
    size_t n = 0;
    for (size_t at = 1; at < rtp.length;) {
        size_t size = (static_cast<size_t>(rtp.payload[at]) << 8) | rtp.payload[at + 1];
        const uint8_t* nal = rtp.payload + at + 2;
        note_parameter_set(nal, size);
        unit_has_sps_ = unit_has_sps_ || media::h264::nal_type(nal[0]) == media::h264::kNalSps;
        unit_has_pps_ = unit_has_pps_ || media::h264::nal_type(nal[0]) == media::h264::kNalPps;
        n = put(out, put(out, n, kStartCode, kStartCodeSize), nal, size);
        at += 2 + size;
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
    if (rtp.length > capacity) return kTooBig;
    bool key = next_index_ == 0 && starts_mpeg4_key(rtp.payload, rtp.length);
    if (key) note_mpeg4_headers(rtp.payload, rtp.length);
    return describe(rtp, key, static_cast<int>(put(out, 0, rtp.payload, rtp.length)));
}

}  // namespace host_stream
