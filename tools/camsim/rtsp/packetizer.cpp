/*
 * Turns one frame into the ordered list of RTP payloads that carry it, without RTP headers. H.264
 * units go out whole when they fit the MTU and as FU-A fragments otherwise, with the fault
 * switches adding STAP-A and unknown-type packets; MPEG-4 frames are simply sliced at the MTU.
 * Both entry points clear the output first and set the marker on the last payload only, which
 * tells the receiver that the picture is complete.
 */
#include "tools/camsim/rtsp/packetizer.h"

#include "media/h264_nal.h"

namespace camsim {
namespace {

using media::h264::nal_type;

bool is_parameter_set(const std::vector<uint8_t>& nal) {
    uint8_t t = nal_type(nal[0]);
    return t == media::h264::kNalSps || t == media::h264::kNalPps;
}

// RFC 6184 section 5.7.1: NAL units each behind a 16-bit size.
Payload stap_a(const std::vector<const std::vector<uint8_t>*>& nals) {
    Payload p;
    uint8_t nri = 0;
    // The packet header takes over the importance bits of its units: 0x67 and 0x68 both give 0x60,
    // so the first byte becomes 0x78.
    for (const auto* n : nals) nri |= (*n)[0] & 0x60;
    p.bytes.push_back(static_cast<uint8_t>(nri | media::h264::kNalStapA));
    for (const auto* n : nals) {
        // The size goes high byte first: a unit of 300 bytes is preceded by 0x01 0x2C.
        p.bytes.push_back(static_cast<uint8_t>(n->size() >> 8));
        p.bytes.push_back(static_cast<uint8_t>(n->size()));
        p.bytes.insert(p.bytes.end(), n->begin(), n->end());
    }
    return p;
}

// RFC 6184 section 5.8: fragments carry the unit's data behind two header bytes.
void fu_a(const std::vector<uint8_t>& nal, size_t mtu, std::vector<Payload>& out) {
    const size_t chunk = mtu - 2;
    // Starts at 1 because the unit's own header byte is not sent; its bits are spread over the
    // indicator and the FU header.
    for (size_t at = 1; at < nal.size(); at += chunk) {
        size_t n = nal.size() - at < chunk ? nal.size() - at : chunk;
        Payload p;
        p.bytes.push_back(media::h264::fu_indicator(nal[0]));
        p.bytes.push_back(media::h264::fu_header(nal[0], at == 1, at + n == nal.size()));
        p.bytes.insert(p.bytes.end(), nal.begin() + static_cast<long>(at), nal.begin() + static_cast<long>(at + n));
        out.push_back(std::move(p));
    }
}

}  // namespace

void packetize_h264(const ClipFrame& frame, const PacketizerFaults& faults, std::vector<Payload>& out) {
    out.clear();
    if (faults.unknown_nal && frame.key) out.push_back(Payload{{0x7E, 0x00, 0x01, 0x02}, false});  // type 30
    // Points into frame.units, which stays unchanged during the call, so nothing is copied until
    // the sets are packed.
    std::vector<const std::vector<uint8_t>*> sets;
    for (const auto& nal : frame.units) {
        if (nal.empty()) continue;
        if (faults.stap_a && is_parameter_set(nal)) {
            sets.push_back(&nal);
            continue;
        }
        // Collected sets must leave before the next other unit, or the slice would arrive ahead of
        // the parameters it needs.
        if (!sets.empty()) {
            out.push_back(stap_a(sets));
            sets.clear();
        }
        if (nal.size() <= faults.mtu) out.push_back(Payload{nal, false});
        else fu_a(nal, faults.mtu, out);
    }
    // Covers a frame whose last units are parameter sets, with no other unit behind them to
    // trigger the flush.
    if (!sets.empty()) out.push_back(stap_a(sets));
    if (!out.empty()) out.back().marker = true;
}

void packetize_mpeg4(const ClipFrame& frame, size_t mtu, std::vector<Payload>& out) {
    out.clear();
    for (const auto& unit : frame.units)
        for (size_t at = 0; at < unit.size(); at += mtu) {
            // The last piece takes what is left: 3000 bytes at mtu 1400 give 1400, 1400 and 200.
            size_t n = unit.size() - at < mtu ? unit.size() - at : mtu;
            out.push_back(
                Payload{{unit.begin() + static_cast<long>(at), unit.begin() + static_cast<long>(at + n)}, false});
        }
    if (!out.empty()) out.back().marker = true;
}

}  // namespace camsim
