// A camera that answers the RTSP exchange of one connection like camsim and
// then sends exactly the bytes a test gives it: for what camsim never sends
// (garbage, frames cut off, replies between frames, silence). It announces a
// session time-out of 2 s.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace sstest {

class ScriptedCamera {
public:
    // after_play goes out right behind the PLAY answer; then the connection
    // closes when close_after is set, else stays open until destruction.
    ScriptedCamera(std::string after_play, bool close_after);
    ~ScriptedCamera();
    ScriptedCamera(const ScriptedCamera&) = delete;
    ScriptedCamera& operator=(const ScriptedCamera&) = delete;
    int port() const { return port_; }

private:
    void serve();
    int listen_fd_ = -1;
    int port_ = 0;
    std::string after_play_;
    bool close_after_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One interleaved frame: "$", channel, length, data.
std::string interleaved(uint8_t channel, const std::string& data);
// An RTP packet (version 2, payload type 96) around payload.
std::string rtp_packet(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload);

}  // namespace sstest
