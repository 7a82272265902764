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
    bool marker = false;
    uint8_t payload_type = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
};

// False when data is no RTP version 2 packet whose header, CSRCs, extension
// and padding all lie inside length.
bool parse_rtp(const uint8_t* data, size_t length, RtpView& out);

enum class VideoCodec { kUnknown, kH264, kMpeg4 };

struct PacketDescription {
    bool key = false;
    int index = 0;
    uint16_t seq = 0;
    uint32_t timestamp = 0;
};

// What take() did with a packet.
struct TakeResult {
    int bytes = 0;       // written to out; 0 nothing to hand over; -1 does not fit out
    bool again = false;  // a parameter set went out in front: offer the same packet again
};

class SessionDepacketiser {
public:
    static constexpr size_t kMaxParameterSet = 256;

    void reset(VideoCodec codec);
    VideoCodec codec() const { return codec_; }
    // Parameter sets from the session description (NAL header byte first).
    void set_sps(const uint8_t* sps, size_t length);
    void set_pps(const uint8_t* pps, size_t length);
    // MPEG-4 configuration (VOS, VO, VOL headers) from the session description.
    void set_mpeg4_config(const uint8_t* config, size_t length);

    TakeResult take(const RtpView& rtp, uint8_t* out, size_t capacity);
    const PacketDescription& last() const { return last_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Bytes {
        uint8_t data[kMaxParameterSet];
        size_t length = 0;
    };
    void begin_unit_if_new(const RtpView& rtp);
    void describe(const RtpView& rtp, bool key);
    TakeResult take_h264(const RtpView& rtp, uint8_t* out, size_t capacity);
    TakeResult take_h264_single(const RtpView& rtp, uint8_t* out, size_t capacity);
    TakeResult take_h264_fragment(const RtpView& rtp, uint8_t* out, size_t capacity);
    TakeResult take_h264_aggregate(const RtpView& rtp, uint8_t* out, size_t capacity);
    TakeResult take_mpeg4(const RtpView& rtp, uint8_t* out, size_t capacity);
    // The picture's first packet must not be one of the first two of its
    // unit: those the driver drops, taking them for in-band parameter sets.
    bool needs_lead_in() const { return next_index_ < 2; }
    TakeResult lead_in(const RtpView& rtp, const Bytes& set, uint8_t* out, size_t capacity);
    int write_idr_start(uint8_t header, const uint8_t* data, size_t length, uint8_t* out, size_t capacity) const;
    void note_parameter_set(const uint8_t* nal, size_t length);
    void note_mpeg4_headers(const uint8_t* data, size_t length);

    VideoCodec codec_ = VideoCodec::kUnknown;
    Bytes sps_, pps_, mpeg4_config_;
    int width_ = 0, height_ = 0;
    PacketDescription last_;
    bool have_unit_ = false;
    bool offering_again_ = false;  // the packet of the last take() comes again: same unit
    uint32_t unit_timestamp_ = 0;
    bool previous_marker_ = false;
    int next_index_ = 0;
    int taken_in_unit_ = 0;  // camera packets of the unit handed over
    bool unit_key_ = false;
    bool fragment_open_ = false;
};

}  // namespace host_stream
