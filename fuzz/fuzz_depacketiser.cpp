// The own path's depacketisers on arbitrary sequences of RTP payloads: every
// byte from a camera is untrusted, sequence numbers jump, wrap and repeat,
// and nothing may be written past the read's room.
//
// Input: a flags byte (bit 0 MPEG-4, bit 1 no parameter sets from the
// session description), a room byte (room = 1 + 8 * byte, so short buffers
// are exercised too), then per packet its sequence number (2 bytes, big
// endian), its length (2 bytes) and that many payload bytes; a last packet
// cut short takes what is left.
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/log.h"
#include "host_runtime/config/stand_in_log.h"
#include "pelco/pelco.h"

namespace {

constexpr size_t kMaxPackets = 256;

TPelcoMediaSource& source() {
    static TPelcoMediaSource* s = [] {
        log_set_level(-1);
        auto* made = new TPelcoMediaSource();
        made->nvr_channel_id = 190;  // its marker files stay apart from a real channel's
        return made;
    }();
    return *s;
}

// Each input is a connection of its own.
void start_connection(TPelcoMediaSource& s, bool parameter_sets) {
    s.frame_header.key_frame = 0;
    s.frame_header.packet_index = 0;
    s.frame_header.nal_start = 0;
    s.continuity.reset();
    s.sps_len = parameter_sets ? 40 : 0;
    s.pps_len = parameter_sets ? 8 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TPelcoMediaSource& s = source();
    const bool mpeg4 = data[0] & 1;
    start_connection(s, (data[0] & 2) == 0);
    const int cap = 1 + data[1] * 8;
    std::vector<unsigned char> out(static_cast<size_t>(cap));
    size_t at = 2;
    for (size_t packets = 0; at + 4 <= size && packets < kMaxPackets; ++packets) {
        s.frame_header.rtp_seq = static_cast<uint16_t>((data[at] << 8) | data[at + 1]);
        size_t length = (static_cast<size_t>(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        if (length > size - at) length = size - at;
        std::vector<unsigned char> in(data + at, data + at + length);  // exact size: ASan sees any overread
        at += length;
        int n = static_cast<int>(in.size());
        int r = mpeg4 ? s.process_mpeg4_packet(in.data(), n, out.data(), cap)
                      : s.process_h264_packet(in.data(), n, out.data(), cap);
        if (r > cap) __builtin_trap();  // answered more than it had room for
    }
    return 0;
}
