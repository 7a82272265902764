#include "pelco/framegroup/pelco_frame_group_maker.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/audio_fcc.h"
#include "host/canonical_audio_frame_group_builder.h"
#include "host/delivered_packet.h"
#include "host/media_frame_header.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host/typical_jpeg_frame_group_builder.h"
#include "pelco/camera_model.h"
#include "pelco/framegroup/frame_rate_by_model.h"
#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/result_codes.h"

namespace {

constexpr int kHeaderBytes = static_cast<int>(sizeof(MediaFrameHeader));
constexpr int kRecFmtJpeg = 2;
constexpr int kSampleRate = 8000;
constexpr int kAudioChannels = 1;
constexpr unsigned long long kStreamAudio = 0;
constexpr unsigned long long kStreamVideo = 1;
constexpr char kAudioCodec[] = "G726";

// The getters' header comes from the host and may sit anywhere: read it by
// copy. A missing header reads as all zero.
MediaFrameHeader header_copy(const void* header) {
    MediaFrameHeader h = {};
    if (header) std::memcpy(&h, header, sizeof h);
    return h;
}

}  // namespace

TPelcoMediaFrameGroupMaker::TPelcoMediaFrameGroupMaker(int channel)
    : TMediaFrameGroupMaker(channel),
      rtsp_builder(nullptr),
      mpeg4_builder(nullptr),
      audio_builder(nullptr),
      jpeg_builder(nullptr),
      rec_file_fmt(REC_FMT_H264),
      umsid(0) {
    // Held until all four exist, so that a failed construction leaks none.
    auto rtsp = std::make_unique<TrtspMediaFrameGroupBuilder>(this, channel);
    auto mpeg4 = std::make_unique<TPelcoMpeg4MediaFrameGroupBuilder>(this, channel);
    auto jpeg = std::make_unique<TTypicalJpegFrameGroupBuilder>(this, channel, false);
    auto audio = std::make_unique<TCanonicalAudioFrameGroupBuilder>(this, channel, kHeaderBytes, kAudioCodec);
    rtsp_builder = rtsp.release();
    mpeg4_builder = mpeg4.release();
    jpeg_builder = jpeg.release();
    audio_builder = audio.release();
}

TPelcoMediaFrameGroupMaker::~TPelcoMediaFrameGroupMaker() {
    delete rtsp_builder;
    delete jpeg_builder;
    delete mpeg4_builder;
    delete audio_builder;
}

TMediaFrameGroupBuilder* TPelcoMediaFrameGroupMaker::video_builder() const {
    if (rec_file_fmt == kRecFmtJpeg) return jpeg_builder;
    if (streams_through_host_session(pelco_model_index(umsid))) return rtsp_builder;
    return mpeg4_builder;
}

int TPelcoMediaFrameGroupMaker::proc_feed_data(unsigned long long stream, TSharedObject* packet, TSharedObject** out) {
    if (!out) return ERR_NO_FRAME;
    *out = nullptr;
    if (!packet || packet->smd_handle() < 0) return ERR_NO_FRAME;
    const long long handle = packet->smd_handle();
    void* block = smd_get(handle);
    if (!block) return ERR_NO_FRAME;
    const int block_len = smd_mapped_length(block);
    int r = ERR_NO_FRAME;
    // The maker reads only what routing needs; the builders check the rest.
    if (read_header_field(block, block_len, offsetof(MediaFrameHeader, umsid), &umsid)) {
        if (stream == kStreamVideo) {
            read_header_field(block, block_len, offsetof(MediaFrameHeader, rec_file_fmt), &rec_file_fmt);
            r = video_builder()->feed_data(packet, out, kHeaderBytes);
        } else if (stream == kStreamAudio) {
            MediaFrameHeader header;
            std::memcpy(&header, static_cast<unsigned char*>(block) + MEDIA_HEADER_OFFSET, sizeof header);
            char* fcc = get_fcc(get_audio_type(&header));
            r = audio_builder->TCanonicalAudioFrameGroupBuilder::feed_data(packet, out, fcc);
        }
    }
    smd_put(handle, block);
    return r;
}

int TPelcoMediaFrameGroupMaker::FlushData(unsigned long long stream, TSharedObject** out) {
    if (stream == kStreamVideo) return video_builder()->flush_data(out);
    if (stream == kStreamAudio) return audio_builder->flush_data(out);
    return 0;
}

int TPelcoMediaFrameGroupMaker::get_resolution(void*) { return 0; }

int TPelcoMediaFrameGroupMaker::get_frame_rate(void* header) {
    const MediaFrameHeader h = header_copy(header);
    return framegroup::frame_rate_for(pelco_model_index(h.umsid), h.frame_rate, h.video_fps);
}

unsigned long long TPelcoMediaFrameGroupMaker::get_umsid(void* header) { return header_copy(header).umsid; }

int TPelcoMediaFrameGroupMaker::get_audio_fps(void* header) { return header_copy(header).audio_fps; }

int TPelcoMediaFrameGroupMaker::get_sample_rate(void*) { return kSampleRate; }

int TPelcoMediaFrameGroupMaker::get_bits_per_sample(void* header) { return header_copy(header).bits_per_sample; }

int TPelcoMediaFrameGroupMaker::get_audio_channels(void*) { return kAudioChannels; }

int TPelcoMediaFrameGroupMaker::get_audio_type(void* header) { return header_copy(header).audio_type; }

int TPelcoMediaFrameGroupMaker::get_audio_enabled(void* header) { return header_copy(header).audio_enabled; }
