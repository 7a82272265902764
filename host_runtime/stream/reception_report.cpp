#include "host_runtime/stream/reception_report.h"

#include <cstring>

namespace host_stream {
namespace {

using rtp_shared::kMaxDropout;
using rtp_shared::kMaxMisorder;
using rtp_shared::kSeqMod;
constexpr uint8_t kTypeSR = 200;
constexpr uint8_t kTypeRR = 201;
constexpr uint8_t kTypeSDES = 202;
constexpr uint8_t kSdesCname = 1;

class Writer {
public:
    Writer(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
    bool room(size_t n) const { return length_ + n <= capacity_; }
    void u8(uint8_t v) { out_[length_++] = v; }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v >> 16));
        u16(static_cast<uint16_t>(v));
    }
    // The length field of the packet that began at start: 32-bit words less one.
    void close_packet(size_t start) {
        size_t words = (length_ - start) / 4 - 1;
        out_[start + 2] = static_cast<uint8_t>(words >> 8);
        out_[start + 3] = static_cast<uint8_t>(words);
    }
    size_t length() const { return length_; }
    uint8_t* at() { return out_ + length_; }
    void skip(size_t n) { length_ += n; }

private:
    uint8_t* out_;
    size_t capacity_;
    size_t length_ = 0;
};

uint32_t read32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

void ReceptionReport::reset(uint32_t clock_rate) {
    *this = ReceptionReport();
    if (clock_rate > 0) clock_rate_ = clock_rate;
}

void ReceptionReport::restart(uint32_t ssrc, uint16_t seq) {
    uint32_t rate = clock_rate_;
    const uint32_t sr_ssrc = sr_ssrc_, lsr = lsr_;
    const uint64_t lsr_arrival = lsr_arrival_us_;
    reset(rate);
    if (lsr_arrival != 0 && sr_ssrc == ssrc) {
        sr_ssrc_ = sr_ssrc;
        lsr_ = lsr;
        lsr_arrival_us_ = lsr_arrival;
    }
    have_sender_ = true;
    ssrc_ = ssrc;
    counts_.init(seq);
}

void ReceptionReport::on_rtp(uint32_t ssrc, uint16_t seq, uint32_t timestamp, uint64_t arrival_us) {
    if (!have_sender_ || ssrc != ssrc_) restart(ssrc, seq);
    else {
        uint16_t delta = static_cast<uint16_t>(seq - counts_.max_seq);
        if (delta < kMaxDropout) {
            if (seq < counts_.max_seq) counts_.cycles += kSeqMod;
            counts_.max_seq = seq;
        } else if (delta <= kSeqMod - kMaxMisorder) {
            // A large jump: a restarted sender once it is confirmed by the next packet.
            if (seq != counts_.bad_seq) {
                counts_.bad_seq = (uint32_t{seq} + 1) & (kSeqMod - 1);
                return;
            }
            restart(ssrc, seq);
        }
    }
    ++counts_.received;
    jitter_.on_packet(timestamp, arrival_us, clock_rate_);
}

void ReceptionReport::on_rtcp(const uint8_t* data, size_t length, uint64_t now_us) {
    // Sender report (RFC 3550 section 6.4.1): SSRC, then the NTP time stamp,
    // whose middle 32 bits are the LSR.
    if (length < 16 || (data[0] >> 6) != 2 || data[1] != kTypeSR) return;
    if (have_sender_ && read32(data + 4) != ssrc_) return;
    sr_ssrc_ = read32(data + 4);
    lsr_ = read32(data + 10);
    lsr_arrival_us_ = now_us;
}

size_t ReceptionReport::write(uint32_t own_ssrc, const std::string& cname, uint64_t now_us, uint8_t* out,
                              size_t capacity) {
    Writer w(out, capacity);
    size_t text = cname.size() > 255 ? 255 : cname.size();
    size_t sdes_body = 4 + 2 + text + 1;
    if (!w.room(8 + (have_sender_ ? 24 : 0) + 4 + ((sdes_body + 3) & ~size_t{3}))) return 0;
    size_t start = w.length();
    w.u8(static_cast<uint8_t>(0x80 | (have_sender_ ? 1 : 0)));
    w.u8(kTypeRR);
    w.u16(0);
    w.u32(own_ssrc);
    if (have_sender_) {
        const rtp_shared::SequenceCounts::Loss loss = counts_.next_interval();
        w.u32(ssrc_);
        w.u8(loss.fraction);
        w.u8(static_cast<uint8_t>(loss.cumulative >> 16));
        w.u16(static_cast<uint16_t>(loss.cumulative));
        w.u32(extended_max());
        w.u32(jitter());
        w.u32(lsr_);
        // Delay since that sender report, in 1/65536 s.
        w.u32(lsr_arrival_us_ ? static_cast<uint32_t>(((now_us - lsr_arrival_us_) << 16) / 1000000) : 0);
    }
    w.close_packet(start);
    start = w.length();
    w.u8(0x81);
    w.u8(kTypeSDES);
    w.u16(0);
    w.u32(own_ssrc);
    w.u8(kSdesCname);
    w.u8(static_cast<uint8_t>(text));
    std::memcpy(w.at(), cname.data(), text);
    w.skip(text);
    w.u8(0);  // end of the item list
    while ((w.length() - start) % 4 != 0) w.u8(0);
    w.close_packet(start);
    return w.length();
}

}  // namespace host_stream
