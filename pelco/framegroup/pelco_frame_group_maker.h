// The driver's frame-group maker, one per channel: it routes every delivered
// packet by stream, camera model and codec to one of its four builders, and
// answers the host's per-stream questions from a packet's media frame header.
#pragma once

#include "host/frame_group_maker.h"

class TrtspMediaFrameGroupBuilder;
class TPelcoMpeg4MediaFrameGroupBuilder;
class TCanonicalAudioFrameGroupBuilder;
class TTypicalJpegFrameGroupBuilder;
class TMediaFrameGroupBuilder;

class TPelcoMediaFrameGroupMaker : public TMediaFrameGroupMaker {
public:
    explicit TPelcoMediaFrameGroupMaker(int channel);
    ~TPelcoMediaFrameGroupMaker() override;

    // Stream 1: the builder the last video packet chose; stream 0: audio.
    // The builder's flush result (1 when a frame was put in *out); 0 for other streams.
    int FlushData(unsigned long long stream, TSharedObject** out) override;
    int get_resolution(void* header) override;
    int get_frame_rate(void* header) override;
    unsigned long long get_umsid(void* header) override;
    int get_audio_fps(void* header) override;
    int get_sample_rate(void* header) override;
    int get_bits_per_sample(void* header) override;
    int get_audio_channels(void* header) override;
    int get_audio_type(void* header) override;
    int get_audio_enabled(void* header) override;
    // The builder's result (0 when a packed frame was put in *out), or -49152
    // when the packet cannot be fed.
    int proc_feed_data(unsigned long long stream, TSharedObject* packet, TSharedObject** out) override;

    TrtspMediaFrameGroupBuilder* rtsp_builder;         // video of models 2 to 6
    TPelcoMpeg4MediaFrameGroupBuilder* mpeg4_builder;  // video of every other model
    TCanonicalAudioFrameGroupBuilder* audio_builder;   // stream 0
    TTypicalJpegFrameGroupBuilder* jpeg_builder;       // video with codec code 2, any model
    int rec_file_fmt;                                  // codec code of the last video packet fed
    unsigned long long umsid;                          // model identifier of the last packet fed, any stream

private:
    TMediaFrameGroupBuilder* video_builder() const;
};
