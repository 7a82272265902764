#include "rtpsession.h"

#include <time.h>
#include <unistd.h>

#include <random>

#include "rtp/shared/rtcp_packets.h"
#include "rtperrors.h"
#include "rtpipv4address.h"
#include "session_state.h"

namespace jrtplib {

using internal::SessionState;

namespace internal {

uint64_t now_microseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

namespace {

std::string default_cname() {
    char host[128] = "localhost";
    gethostname(host, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    return std::string("nvr@") + host;
}

// RFC 3550 section 6.3.1: spread reports over [0.5, 1.5] of the interval so
// many channels started together do not report in step.
uint64_t jittered(uint64_t interval_us, std::minstd_rand& rng) { return interval_us / 2 + rng() % interval_us; }

std::minstd_rand& report_rng() {
    static thread_local std::minstd_rand rng(std::random_device{}());
    return rng;
}

}  // namespace

SourceState* SessionState::source_for(uint32_t ssrc, uint16_t seq) {
    SourceState* unused = nullptr;
    for (SourceState& s : sources) {
        if (s.in_use() && s.ssrc() == ssrc) return &s;
        if (!s.in_use() && !unused) unused = &s;
    }
    if (!unused) {
        // Full table: a stray that never validated gives way to the newcomer.
        for (SourceState& s : sources)
            if (!s.validated()) {
                for (int slot : s.drain()) pool.give(slot);
                s.release();
                unused = &s;
                break;
            }
    }
    if (unused) unused->start(ssrc, seq);
    return unused;
}

void SessionState::free_discarded(SourceState& source) {
    for (int slot : source.discarded()) pool.give(slot);
    source.discarded().clear();
}

namespace {

// The RTP clock of a payload type (RFC 3551 section 6): the session is told
// no rate, and the video it receives uses dynamic types at 90 kHz.
uint32_t clock_rate_for(uint8_t payload_type) {
    switch (payload_type) {
        case 6: return 16000;
        case 10:
        case 11: return 44100;
        case 14: return 90000;
        default: return payload_type < 24 ? 8000 : 90000;
    }
}

}  // namespace

void SessionState::accept_packet(int slot, uint64_t arrival_us) {
    RTPPacket& p = pool.slot(slot).packet;
    if (!params.AcceptOwnPackets() && p.GetSSRC() == own_ssrc) {
        pool.give(slot);
        return;
    }
    SourceState* source = source_for(p.GetSSRC(), p.GetSequenceNumber());
    if (!source) {
        pool.give(slot);
        return;
    }
    uint32_t ext = 0;
    internal::Admit admit = source->admit(p.GetSequenceNumber(), ext);
    free_discarded(*source);
    if (admit != internal::Admit::kQueue && admit != internal::Admit::kProbation) {
        pool.give(slot);
        return;
    }
    p.SetExtendedSequenceNumber(ext);
    source->note_arrival(p.GetTimestamp(), arrival_us, clock_rate_for(p.GetPayloadType()));
    int evicted = source->enqueue(slot, ext);
    if (evicted >= 0) pool.give(evicted);
    received_since_report = true;
}

int SessionState::receive_rtp() {
    int taken = 0;
    uint64_t arrival_us = now_microseconds();  // one time for a batch: they were all waiting
    for (;;) {
        int want = pool.free_count() < kReceiveBatch ? pool.free_count() : kReceiveBatch;
        if (want == 0) return taken;  // the rest waits in the kernel until drained
        for (int i = 0; i < want; ++i) {
            int slot = pool.take();
            batch_slots[i] = slot;
            vectors[i].iov_base = pool.slot(slot).data;
            vectors[i].iov_len = kSlotBytes;
            messages[i].msg_hdr = msghdr{};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_len = 0;
        }
        int got = ::recvmmsg(sockets.rtp_fd(), messages.data(), static_cast<unsigned>(want), MSG_DONTWAIT, nullptr);
        if (got < 0) got = 0;
        for (int i = 0; i < want; ++i) {
            int slot = batch_slots[i];
            if (i >= got || (messages[i].msg_hdr.msg_flags & MSG_TRUNC)) {
                pool.give(slot);
                continue;
            }
            if (pool.slot(slot).packet.Parse(pool.slot(slot).data, messages[i].msg_len) != 0) {
                pool.give(slot);
                continue;
            }
            accept_packet(slot, arrival_us);
        }
        taken += got;
        if (got < want) return taken;
    }
}

void SessionState::receive_rtcp(uint64_t now_us) {
    uint8_t buffer[kMaxRtcpBytes];
    for (int i = 0; i < kReceiveBatch; ++i) {
        ssize_t n = ::recv(sockets.rtcp_fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return;
        rtp_shared::read_sender_reports(buffer, static_cast<size_t>(n), [&](uint32_t ssrc, uint32_t middle) {
            for (SourceState& s : sources)
                if (s.in_use() && s.ssrc() == ssrc) s.on_sender_report(middle, now_us);
        });
    }
}

void SessionState::send_compound(bool with_bye, const void* reason, size_t reason_length) {
    if (destinations.empty()) return;
    SourceState::Report blocks[kMaxSources];
    int count = 0;
    uint64_t now = now_microseconds();
    for (SourceState& s : sources)
        if (s.in_use() && s.validated()) blocks[count++] = s.report(now);
    uint8_t out[kMaxRtcpBytes];
    rtp_shared::RtcpWriter writer(out, sizeof out);
    bool ok = writer.receiver_report(own_ssrc, blocks, count) && writer.sdes_cname(own_ssrc, cname);
    if (ok && with_bye) ok = writer.bye(own_ssrc, reason, reason_length);
    if (!ok) return;
    for (const Destination& d : destinations) sockets.send_rtcp(d.ip, d.rtcp_port, out, writer.length());
}

}  // namespace internal

RTPSession::RTPSession(RTPRandom*, RTPMemoryManager*) {}

RTPSession::~RTPSession() { Destroy(); }

int RTPSession::Create(const RTPSessionParams& sessparams, const RTPTransmissionParams* transparams,
                       RTPTransmitter::TransmissionProtocol proto) {
    if (state && state->created) return ERR_RTP_SESSION_ALREADYCREATED;
    if (proto != RTPTransmitter::IPv4UDPProto) return ERR_RTP_SESSION_UNSUPPORTEDTRANSMISSIONPROTOCOL;
    if (transparams && transparams->GetTransmissionProtocol() != RTPTransmitter::IPv4UDPProto)
        return ERR_RTP_SESSION_UNSUPPORTEDTRANSMISSIONPROTOCOL;
    auto fresh = std::make_unique<SessionState>();
    RTPUDPv4TransmissionParams defaults;
    const auto& udp = transparams ? static_cast<const RTPUDPv4TransmissionParams&>(*transparams) : defaults;
    int status = fresh->sockets.open(udp);
    if (status < 0) return status;
    fresh->params = sessparams;
    fresh->cname = sessparams.GetCNAME().empty() ? internal::default_cname() : sessparams.GetCNAME();
    std::random_device seed;
    fresh->own_ssrc = (static_cast<uint32_t>(seed()) << 16) ^ static_cast<uint32_t>(seed());
    fresh->destinations.reserve(internal::kMaxDestinations);
    fresh->next_report_us =
        internal::now_microseconds() + internal::jittered(internal::kReportIntervalUs / 2, internal::report_rng());
    fresh->created = true;
    state = std::move(fresh);
    return 0;
}

void RTPSession::Destroy() { state.reset(); }

void RTPSession::BYEDestroy(const RTPTime&, const void* reason, size_t reasonlength) {
    if (state && state->created) state->send_compound(true, reason, reasonlength);
    Destroy();
}

bool RTPSession::IsActive() { return state && state->created; }

uint32_t RTPSession::GetLocalSSRC() { return state ? state->own_ssrc : 0; }

int RTPSession::AddDestination(const RTPAddress& addr) {
    if (!state) return ERR_RTP_SESSION_NOTCREATED;
    if (addr.GetAddressType() != RTPAddress::IPv4Address) return ERR_RTP_UDPV4TRANS_INVALIDADDRESSTYPE;
    const auto& v4 = static_cast<const RTPIPv4Address&>(addr);
    if (state->destinations.size() >= static_cast<size_t>(internal::kMaxDestinations))
        return ERR_RTP_UDPV4TRANS_TOOMANYDESTINATIONS;
    state->destinations.push_back({v4.GetIP(), v4.GetPort(), v4.GetRTCPSendPort()});
    return 0;
}

int RTPSession::DeleteDestination(const RTPAddress& addr) {
    if (!state) return ERR_RTP_SESSION_NOTCREATED;
    if (addr.GetAddressType() != RTPAddress::IPv4Address) return ERR_RTP_UDPV4TRANS_INVALIDADDRESSTYPE;
    const auto& v4 = static_cast<const RTPIPv4Address&>(addr);
    auto& list = state->destinations;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->ip == v4.GetIP() && it->rtp_port == v4.GetPort()) {
            list.erase(it);
            return 0;
        }
    return ERR_RTP_UDPV4TRANS_NOSUCHENTRY;
}

void RTPSession::ClearDestinations() {
    if (state) state->destinations.clear();
}

RTPTransmissionInfo* RTPSession::GetTransmissionInfo() {
    if (!state) return nullptr;
    const auto& s = state->sockets;
    return new RTPUDPv4TransmissionInfo(s.rtp_fd(), s.rtcp_fd(), s.portbase(), static_cast<uint16_t>(s.portbase() + 1));
}

void RTPSession::DeleteTransmissionInfo(RTPTransmissionInfo* inf) { delete inf; }

int RTPSession::Poll() {
    if (!state) return ERR_RTP_SESSION_NOTCREATED;
    uint64_t now = internal::now_microseconds();
    state->receive_rtp();
    state->receive_rtcp(now);
    if (now >= state->next_report_us) {
        if (state->received_since_report) state->send_compound(false, nullptr, 0);
        state->received_since_report = false;
        state->next_report_us = now + internal::jittered(internal::kReportIntervalUs, internal::report_rng());
    }
    return 0;
}

void RTPSession::BeginDataAccess() {}
void RTPSession::EndDataAccess() {}

bool RTPSession::GotoFirstSourceWithData() {
    if (!state) return false;
    state->current_source = -1;
    return GotoNextSourceWithData();
}

bool RTPSession::GotoNextSourceWithData() {
    if (!state) return false;
    for (int i = state->current_source + 1; i < internal::kMaxSources; ++i)
        if (state->sources[static_cast<size_t>(i)].has_data()) {
            state->current_source = i;
            return true;
        }
    state->current_source = internal::kMaxSources;
    return false;
}

RTPPacket* RTPSession::GetNextPacket() {
    if (!state || state->current_source < 0 || state->current_source >= internal::kMaxSources) return nullptr;
    internal::SourceState& source = state->sources[static_cast<size_t>(state->current_source)];
    if (!source.validated()) return nullptr;
    int slot = source.dequeue();
    return slot < 0 ? nullptr : &state->pool.slot(slot).packet;
}

void RTPSession::DeletePacket(RTPPacket* p) {
    if (!state || !p) return;
    int slot = state->pool.index_of(p);
    if (slot >= 0) state->pool.give(slot);
}

}  // namespace jrtplib
