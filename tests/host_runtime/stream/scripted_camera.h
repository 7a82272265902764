// A camera that answers the RTSP exchange of one connection and behaves as a
// script says: for what camsim never sends (garbage, frames cut off, replies
// between frames, silence) and for the habits of real cameras (media before
// the PLAY answer or between a keep-alive and its answer, stale replies,
// other interleaved channel ids, Digest variants, a short Public list, a
// stall). It keeps every byte it received, to check the wire.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sstest {

struct Script {
    std::string transport = "RTP/AVP/TCP;unicast;interleaved=0-1";  // of the SETUP answer
    std::string session = "1234;timeout=2";                         // Session header of SETUP
    std::string public_methods = "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER";
    // after "a=fmtp:96 ", "" none; by default the parameter sets the stream session opens with
    std::string fmtp = "sprop-parameter-sets=Z0IAHpWo,aM48gA==";
    int media_before_play_reply = 0;       // frames sent ahead of the PLAY answer
    bool stale_reply_before_play = false;  // an answer to the previous CSeq ahead of the PLAY answer
    std::string after_play;                // bytes right behind the PLAY answer
    bool close_after = false;              // close once after_play is out
    int media_after_play = 0;              // frames sent after PLAY, one every media_interval_ms
    int media_interval_ms = 20;
    int stall_before = -1;  // frame number (from 0, counted over all frames) after a stall
    int stall_ms = 0;
    int media_before_keep_alive_reply = 0;    // frames between a keep-alive request and its answer
    std::string challenge;                    // Digest parameters of the 401 ("" asks no login)
    int stale_after = -1;                     // authorised requests before one "stale=true" with a new nonce
    std::string stale_text = ", stale=true";  // how that 401 says it
    std::string realm = "scripted";           // unescaped; sent as a quoted-string
    bool fold_challenge = false;              // WWW-Authenticate on two lines (RFC 2616 section 2.2 LWS)
    std::string between_frames;               // bytes right behind media frame number between_after (from 1)
    int between_after = -1;
    // The answer to the first keep-alive after PLAY, "{cseq}" standing for
    // its CSeq; its rest goes out a media interval later, ahead of the next
    // frame. A nonce in it becomes the camera's.
    std::string keep_alive_answer, keep_alive_answer_rest;
    int keep_alive_answer_delay_ms = 0;  // keep-alives after PLAY answered this late
    std::string oversized_answer_to;     // method whose answer has a header line over the client's limits
    int lifetime_ms = 10000;
};

// A request as the camera saw it, with the time since the connection.
struct SeenRequest {
    long long at_ms;
    std::string text;
};

class ScriptedCamera {
public:
    static constexpr char kUser[] = "admin";
    static constexpr char kPassword[] = "s3cret";
    static constexpr uint32_t kSsrc = 0x5CA77E00;

    explicit ScriptedCamera(Script script);
    // after_play goes out right behind the PLAY answer; then the connection
    // closes when close_after is set, else stays open until destruction.
    ScriptedCamera(std::string after_play, bool close_after);
    ~ScriptedCamera();
    ScriptedCamera(const ScriptedCamera&) = delete;
    ScriptedCamera& operator=(const ScriptedCamera&) = delete;
    int port() const { return port_; }

    // Every byte received so far, and the requests among them.
    std::string received() const;
    std::vector<SeenRequest> requests() const;
    // Interleaved frames the client sent, by channel id, each "$"-framed payload.
    std::vector<std::pair<int, std::string>> client_frames() const;
    // Media frames sent so far; their RTP sequence numbers are 1 up to this.
    int media_sent() const { return media_sent_; }
    // Authorisations refused (wrong response, or a nonce that is not the camera's).
    int refused_logins() const { return refused_; }

private:
    void serve();
    bool handle(int fd, const std::string& request, long long at_ms);
    bool authorised(const std::string& request);
    std::string next_media();
    int media_channel() const;

    Script script_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::string nonce_ = "n1";
    bool keep_alive_answered_ = false;
    std::string answer_rest_;
    std::vector<std::pair<long long, std::string>> delayed_;  // due time since start, bytes
    int authorised_count_ = 0;
    bool stale_sent_ = false;
    bool playing_ = false;
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<SeenRequest> requests_;
    std::vector<std::pair<int, std::string>> client_frames_;
    std::atomic<int> media_sent_{0};
    std::atomic<int> refused_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One interleaved frame: "$", channel, length, data.
std::string interleaved(uint8_t channel, const std::string& data);
// An RTP packet (version 2, payload type 96) around payload.
std::string rtp_packet(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload, uint32_t ssrc = 0);
// A header parameter of an Authorization or WWW-Authenticate value (quoted or
// not, quoted-pairs undone), "" absent.
std::string auth_param(const std::string& header, const std::string& name);

}  // namespace sstest
