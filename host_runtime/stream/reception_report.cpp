#include "host_runtime/stream/reception_report.h"

#include "rtp/shared/rtcp_packets.h"

namespace host_stream {

void ReceptionReport::reset(uint32_t clock_rate) {
    *this = ReceptionReport();
    if (clock_rate > 0) clock_rate_ = clock_rate;
}

void ReceptionReport::restart(uint32_t ssrc, uint16_t seq) {
    const SenderReport sr = last_sr_;
    reset(clock_rate_);
    if (sr.arrival_us != 0 && sr.ssrc == ssrc) last_sr_ = sr;
    have_sender_ = true;
    ssrc_ = ssrc;
    counts_.init(seq);
}

void ReceptionReport::on_rtp(uint32_t ssrc, uint16_t seq, uint32_t timestamp, uint64_t arrival_us) {
    if (!have_sender_ || ssrc != ssrc_) restart(ssrc, seq);
    else {
        // A large jump: a restarted sender once it is confirmed by the next packet.
        const rtp_shared::SequenceCounts::Move move = counts_.move(seq);
        if (move == rtp_shared::SequenceCounts::Move::kJump) return;
        if (move == rtp_shared::SequenceCounts::Move::kRestart) restart(ssrc, seq);
    }
    ++counts_.received;
    jitter_.on_packet(timestamp, arrival_us, clock_rate_);
}

void ReceptionReport::on_rtcp(const uint8_t* data, size_t length, uint64_t now_us) {
    // Sender report (RFC 3550 section 6.4.1): SSRC, then the NTP time stamp,
    // whose middle 32 bits are the LSR.
    rtp_shared::read_sender_reports(data, length, [&](uint32_t ssrc, uint32_t ntp_middle) {
        if (have_sender_ && ssrc != ssrc_) return;
        last_sr_ = SenderReport{ssrc, ntp_middle, now_us};
    });
}

size_t ReceptionReport::write(uint32_t own_ssrc, const std::string& cname, uint64_t now_us, uint8_t* out,
                              size_t capacity) {
    const int blocks = have_sender_ ? 1 : 0;
    // Checked whole before the report starts a new loss interval.
    if (rtp_shared::receiver_report_bytes(blocks) + rtp_shared::sdes_cname_bytes(cname.size()) > capacity) return 0;
    rtp_shared::ReportBlock block{};
    if (have_sender_) {
        const rtp_shared::SequenceCounts::Loss loss = counts_.next_interval();
        block.ssrc = ssrc_;
        block.fraction_lost = loss.fraction;
        block.lost_total = loss.cumulative;
        block.extended_max = extended_max();
        block.jitter = jitter();
        block.lsr = last_sr_.lsr;
        block.dlsr_units = rtp_shared::dlsr_units(last_sr_.arrival_us, now_us);
    }
    rtp_shared::RtcpWriter w(out, capacity);
    w.receiver_report(own_ssrc, &block, blocks);
    w.sdes_cname(own_ssrc, cname);
    return w.length();
}

}  // namespace host_stream
