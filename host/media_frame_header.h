// The 144-byte record in front of every buffer the media source delivers.
// It is a shared-memory format read back by the frame-group maker and by the
// host's own builders, so every offset, width and zero byte is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct MediaFrameHeader {
    uint64_t umsid;             // camera model identifier (vendor 41, model index)
    int32_t video_size;         // resolution code of the configuration
    int32_t video_fps;          // always 30
    int32_t frame_rate;         // frame-rate code (a code of 0 is stored as 30)
    int32_t audio_fps;          // always 0
    char fcc[8];                // "qMP4", "q264" or "qIVG", a NUL, three zero bytes
    int32_t rec_file_fmt;       // 0 MPEG-4, 1 H.264, other JPEG
    char nvr_channel_info[64];  // host's channel text
    int32_t nvr_channel_id;
    int32_t audio_type;     // always 5
    uint8_t audio_enabled;  // always 0
    uint8_t reserved0[3];
    int32_t audio_channels;   // always 1
    int32_t bits_per_sample;  // always 8
    int32_t width;
    int32_t height;
    uint8_t key_frame;  // 1: the packet belongs to a key unit
    uint8_t reserved1[3];
    int32_t packet_index;  // 0: first packet of a unit, then 1, 2, ...
    uint16_t rtp_seq;
    uint8_t nal_start;  // 1: the packet begins an H.264 NAL unit (own H.264 path)
    uint8_t reserved2[5];
};

static_assert(sizeof(MediaFrameHeader) == 144, "the frame header is 144 bytes");
static_assert(offsetof(MediaFrameHeader, umsid) == 0);
static_assert(offsetof(MediaFrameHeader, video_size) == 8);
static_assert(offsetof(MediaFrameHeader, video_fps) == 12);
static_assert(offsetof(MediaFrameHeader, frame_rate) == 16);
static_assert(offsetof(MediaFrameHeader, audio_fps) == 20);
static_assert(offsetof(MediaFrameHeader, fcc) == 24);
static_assert(offsetof(MediaFrameHeader, rec_file_fmt) == 32);
static_assert(offsetof(MediaFrameHeader, nvr_channel_info) == 36);
static_assert(offsetof(MediaFrameHeader, nvr_channel_id) == 100);
static_assert(offsetof(MediaFrameHeader, audio_type) == 104);
static_assert(offsetof(MediaFrameHeader, audio_enabled) == 108);
static_assert(offsetof(MediaFrameHeader, reserved0) == 109);
static_assert(offsetof(MediaFrameHeader, audio_channels) == 112);
static_assert(offsetof(MediaFrameHeader, bits_per_sample) == 116);
static_assert(offsetof(MediaFrameHeader, width) == 120);
static_assert(offsetof(MediaFrameHeader, height) == 124);
static_assert(offsetof(MediaFrameHeader, key_frame) == 128);
static_assert(offsetof(MediaFrameHeader, reserved1) == 129);
static_assert(offsetof(MediaFrameHeader, packet_index) == 132);
static_assert(offsetof(MediaFrameHeader, rtp_seq) == 136);
static_assert(offsetof(MediaFrameHeader, nal_start) == 138);
static_assert(offsetof(MediaFrameHeader, reserved2) == 139);

// Codec codes of rec_file_fmt and their FourCCs.
constexpr int REC_FMT_MPEG4 = 0;
constexpr int REC_FMT_H264 = 1;
constexpr const char* FCC_MPEG4 = "qMP4";
constexpr const char* FCC_H264 = "q264";
constexpr const char* FCC_JPEG = "qIVG";
