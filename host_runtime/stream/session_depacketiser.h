// The stream session's view of the camera's RTP video: one RTP packet in,
// the bytes the recorder stores out (H.264 as Annex B with a start code in
// front of each NAL unit that starts, MPEG-4 unchanged), and a description
// of what was handed over: key, index within its access unit, sequence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host_stream {

struct RtpView {
    uint16_t seq = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    bool marker = false;
    uint8_t payload_type = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
};

// False when data is no RTP version 2 packet whose header, CSRCs, extension
// and padding all lie inside length.
bool parse_rtp(const uint8_t* data, size_t length, RtpView& out);

enum class VideoCodec { kUnknown, kH264, kMpeg4 };

// key marks the packet that begins a key unit (parameter sets or an IDR
// picture, a VOS/VOL, a GOV or an intra VOP): where the recorder may start
// a recording. The unit's later packets are not key: after a gap they are
// of no use on their own.
//
// A session opens with its parameter sets (H.264 SPS and PPS; MPEG-4 the
// configuration headers cut in two at a start code) as two key packets of
// index 0 and 1, numbered with the two sequence numbers in front of the
// first packet's, before any unit. The recorder's reader drops those two
// (every key unit carries its own sets) and takes every unit from the
// first; no packet of a unit is key at index 1 or later.
struct PacketDescription {
    bool key = false;
    int index = 0;
    uint16_t seq = 0;
    uint32_t timestamp = 0;
};

// Answer of take() for a packet that does not fit out; nothing is written.
constexpr int kTooBig = -1;

class SessionDepacketiser {
public:
    static constexpr size_t kMaxParameterSet = 256;

    void reset(VideoCodec codec);
    VideoCodec codec() const { return codec_; }
    // Parameter sets from the session description (NAL header byte first);
    // each keeps only a set of its own type.
    void set_sps(const uint8_t* sps, size_t length);
    void set_pps(const uint8_t* pps, size_t length);
    // MPEG-4 configuration (VOS, VO, VOL headers) from the session description.
    void set_mpeg4_config(const uint8_t* config, size_t length);

    // Bytes written to out for one packet; 0 when it carries nothing to hand
    // over; kTooBig when its output would not fit capacity. While the session
    // opens, what is written may be one of its parameter sets instead: then
    // holds_packet() is true and the same packet is to be taken again.
    int take(const RtpView& rtp, uint8_t* out, size_t capacity);
    bool holds_packet() const { return holds_packet_; }
    // Packets dropped for a sequence number already seen or just behind it.
    unsigned stale_packets() const { return stale_packets_; }
    const PacketDescription& last() const { return last_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Bytes {
        uint8_t data[kMaxParameterSet];
        size_t length = 0;
    };
    bool sets_known() const;
    void learn_sets(const RtpView& rtp);
    int take_opening(const RtpView& rtp, uint8_t* out, size_t capacity);
    int hand_opening_set(const RtpView& rtp, uint8_t* out, size_t capacity);
    int replay_sps(uint8_t* out, size_t capacity);
    bool is_stale(uint16_t seq) const;
    void begin_unit_if_new(const RtpView& rtp);
    int describe(const RtpView& rtp, bool starts_key, int bytes);
    int take_h264(const RtpView& rtp, uint8_t* out, size_t capacity);
    int take_h264_single(const RtpView& rtp, uint8_t* out, size_t capacity);
    int take_h264_fragment(const RtpView& rtp, uint8_t* out, size_t capacity);
    int take_h264_aggregate(const RtpView& rtp, uint8_t* out, size_t capacity);
    int take_mpeg4(const RtpView& rtp, uint8_t* out, size_t capacity);
    int write_mpeg4_key_start(const RtpView& rtp, uint8_t* out, size_t capacity);
    int write_nal_start(uint8_t header, const uint8_t* data, size_t length, uint8_t* out, size_t capacity);
    void note_parameter_set(const uint8_t* nal, size_t length);
    void note_mpeg4_headers(const uint8_t* data, size_t length);

    VideoCodec codec_ = VideoCodec::kUnknown;
    Bytes sps_, pps_;
    Bytes config_;             // MPEG-4 configuration headers
    size_t config_split_ = 0;  // where its second opening packet begins
    int width_ = 0, height_ = 0;
    PacketDescription last_;
    bool have_unit_ = false;
    uint32_t unit_timestamp_ = 0;
    bool previous_marker_ = false;
    int next_index_ = 0;
    bool unit_has_sps_ = false, unit_has_pps_ = false;  // the camera sent them in band in this unit
    // The open unit's first packet was handed over (an FU-A start, an MPEG-4
    // packet with a start code): its continuations may follow it.
    bool start_arrived_ = false;
    bool have_seq_ = false;
    uint16_t last_seq_ = 0;
    bool gap_ = false;  // the packet in hand does not follow the one before
    unsigned stale_packets_ = 0;
    // Opening: how many of the two parameter-set packets were handed; an
    // in-band SPS packet taken before its PPS is handed again behind them.
    int opening_sent_ = 0;
    bool opened_ = false;
    bool holds_packet_ = false;
    bool sps_pending_ = false;
    uint16_t sps_seq_ = 0;
    uint32_t sps_timestamp_ = 0;
};

}  // namespace host_stream
