#include "rtcp_packets.h"

#include <cstring>

namespace jrtplib::internal {
namespace {

constexpr uint8_t kTypeRR = 201;
constexpr uint8_t kTypeSDES = 202;
constexpr uint8_t kTypeBYE = 203;
constexpr uint8_t kSdesCname = 1;

}  // namespace

void RtcpWriter::put16(uint16_t v) {
    put8(static_cast<uint8_t>(v >> 8));
    put8(static_cast<uint8_t>(v));
}

void RtcpWriter::put32(uint32_t v) {
    put16(static_cast<uint16_t>(v >> 16));
    put16(static_cast<uint16_t>(v));
}

void RtcpWriter::patch_length(size_t start) {
    size_t words = (length_ - start) / 4 - 1;
    out_[start + 2] = static_cast<uint8_t>(words >> 8);
    out_[start + 3] = static_cast<uint8_t>(words);
}

bool RtcpWriter::receiver_report(uint32_t own_ssrc, const SourceState::Report* blocks, int count) {
    if (count > kMaxReportBlocks) count = kMaxReportBlocks;
    size_t start = length_;
    if (!room(8 + 24 * static_cast<size_t>(count))) return false;
    put8(static_cast<uint8_t>(0x80 | count));
    put8(kTypeRR);
    put16(0);
    put32(own_ssrc);
    for (int i = 0; i < count; ++i) {
        const SourceState::Report& r = blocks[i];
        put32(r.ssrc);
        put8(r.fraction_lost);
        put8(static_cast<uint8_t>(r.lost_total >> 16));
        put16(static_cast<uint16_t>(r.lost_total));
        put32(r.extended_max);
        put32(r.jitter);
        put32(r.lsr);
        put32(r.dlsr_units);
    }
    patch_length(start);
    return true;
}

bool RtcpWriter::sdes_cname(uint32_t own_ssrc, const std::string& cname) {
    size_t text = cname.size() > 255 ? 255 : cname.size();
    size_t body = 4 + 2 + text + 1;               // SSRC, item header, text, end of list
    size_t padded = (body + 3) & ~size_t{3};
    if (!room(4 + padded)) return false;
    size_t start = length_;
    put8(0x81);
    put8(kTypeSDES);
    put16(0);
    put32(own_ssrc);
    put8(kSdesCname);
    put8(static_cast<uint8_t>(text));
    std::memcpy(out_ + length_, cname.data(), text);
    length_ += text;
    while ((length_ - start) % 4 != 0 || length_ - start < 4 + body) put8(0);
    patch_length(start);
    return true;
}

bool RtcpWriter::bye(uint32_t own_ssrc, const void* reason, size_t reason_length) {
    if (!reason) reason_length = 0;
    if (reason_length > 255) reason_length = 255;
    size_t body = 4 + (reason_length ? 1 + reason_length : 0);
    size_t padded = (body + 3) & ~size_t{3};
    if (!room(4 + padded)) return false;
    size_t start = length_;
    put8(0x81);
    put8(kTypeBYE);
    put16(0);
    put32(own_ssrc);
    if (reason_length) {
        put8(static_cast<uint8_t>(reason_length));
        std::memcpy(out_ + length_, reason, reason_length);
        length_ += reason_length;
    }
    while ((length_ - start) % 4 != 0) put8(0);
    patch_length(start);
    return true;
}

}  // namespace jrtplib::internal
