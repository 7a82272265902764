// Sends a clip in a loop over RTP/UDP with real timing (30 frames a second,
// 90 kHz timestamps) to one client, with the stream's fault switches, and
// reads the client's RTCP.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "tools/camsim/options.h"
#include "tools/camsim/rtsp/clip.h"

namespace camsim {

class RtpStream {
public:
    RtpStream() = default;
    ~RtpStream();
    RtpStream(const RtpStream&) = delete;
    RtpStream& operator=(const RtpStream&) = delete;

    // Binds an even/odd port pair on 127.0.0.1; false when none was found.
    bool open();
    int server_port() const { return rtp_port_; }
    uint32_t ssrc() const { return ssrc_; }
    uint16_t first_seq() const { return seq_; }

    // Starts sending to 127.0.0.1:client_port (RTCP expected on +1). The
    // stream stops by itself when activity() was not called for timeout_s.
    void play(uint16_t client_port, const Clip& clip, const Options& options, int timeout_s);
    // Interleaved in the RTSP connection (RFC 2326 section 10.12): every
    // packet goes to sink instead of a UDP port; the sink frames it.
    using Sink = std::function<void(const uint8_t* packet, size_t length)>;
    void play_interleaved(Sink sink, const Clip& clip, const Options& options, int timeout_s);
    void stop();
    void activity();

private:
    void run(uint16_t client_port, const Clip* clip, const Options* options, int timeout_s);
    void start(uint16_t client_port, const Clip& clip, const Options& options, int timeout_s);
    void read_rtcp();

    int rtp_fd_ = -1;
    int rtcp_fd_ = -1;
    int rtp_port_ = 0;
    uint32_t ssrc_ = 0;
    uint16_t seq_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> last_activity_ms_{0};
    std::thread thread_;
    Sink sink_;
};

}  // namespace camsim
