// Everything a created RTPSession holds.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "packet_pool.h"
#include "rtpsessionparams.h"
#include "source_state.h"
#include "udp_pair.h"

namespace jrtplib::internal {

// Senders tracked at once: the camera, plus room for strays (a restarted
// camera with a new SSRC, a foreign sender) without evicting the camera.
constexpr int kMaxSources = 8;
constexpr int kMaxDestinations = 4;
// Datagrams taken from the kernel per recvmmsg call.
constexpr int kReceiveBatch = 32;
// RFC 3550 section 6.2: at least 5 s between reports; the first after half.
constexpr uint64_t kReportIntervalUs = 5000000;
// An RTCP compound sent or read, within one Ethernet frame.
constexpr size_t kMaxRtcpBytes = 1500;

struct Destination {
    uint32_t ip;
    uint16_t rtp_port;
    uint16_t rtcp_port;
};

struct SessionState {
    bool created = false;
    RTPSessionParams params;
    UdpPair sockets;
    uint32_t own_ssrc = 0;
    std::string cname;
    PacketPool pool;
    std::array<SourceState, kMaxSources> sources;
    int current_source = -1;
    std::vector<Destination> destinations;
    uint64_t next_report_us = 0;
    bool received_since_report = false;

    // recvmmsg scratch, kept so a poll allocates nothing.
    std::array<mmsghdr, kReceiveBatch> messages{};
    std::array<iovec, kReceiveBatch> vectors{};
    std::array<int, kReceiveBatch> batch_slots{};

    int receive_rtp();
    void receive_rtcp(uint64_t now_us);
    void accept_packet(int slot, uint64_t arrival_us);
    SourceState* source_for(uint32_t ssrc, uint16_t seq);
    void send_compound(bool with_bye, const void* reason, size_t reason_length);
    void free_discarded(SourceState& source);
};

uint64_t now_microseconds();

}  // namespace jrtplib::internal
