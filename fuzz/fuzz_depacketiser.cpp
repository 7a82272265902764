// The own path's depacketisers on arbitrary RTP payloads: every byte from a
// camera is untrusted, and nothing may be written past the read's room.
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/log.h"
#include "pelco/pelco.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TPelcoMediaSource* source = [] {
        log_set_level(-1);
        auto* s = new TPelcoMediaSource();
        s->nvr_channel_id = 190;  // its marker files stay apart from a real channel's
        s->sps_len = 40;
        s->pps_len = 8;
        return s;
    }();
    if (size < 2) return 0;
    // First byte: the room the read leaves, so short buffers are exercised too.
    const int cap = 1 + data[0] * 8;
    std::vector<unsigned char> in(data + 1, data + size);
    std::vector<unsigned char> out(static_cast<size_t>(cap));
    int n = static_cast<int>(in.size());
    int r = (data[0] & 1) ? source->process_mpeg4_packet(in.data(), n, out.data(), cap)
                          : source->process_h264_packet(in.data(), n, out.data(), cap);
    if (r > cap) __builtin_trap();  // answered more than it had room for
    return 0;
}
