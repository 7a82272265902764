// RTP packets as a camera (or anyone on the network) may send them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rtppacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);  // exact size: ASan sees any overread
    jrtplib::RTPPacket p;
    if (p.Parse(copy.data(), copy.size()) != 0) return 0;
    const uint8_t* end = copy.data() + copy.size();
    if (p.GetPayloadData() < copy.data() || p.GetPayloadData() + p.GetPayloadLength() > end) std::abort();
    if (p.HasExtension() && p.GetExtensionData() + p.GetExtensionLength() > end) std::abort();
    for (int i = 0; i < p.GetCSRCCount(); ++i) (void)p.GetCSRC(i);
    return 0;
}
