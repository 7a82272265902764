// Delivered packets and packed frames for the frame-group tests: packets are
// made the way the read path and the host's recorder make them (a block with
// the prefix, a media frame header and the payload), frames are read back
// into plain values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/media_frame_header.h"
#include "host/shared_object.h"

namespace fgtest {

struct Release {
    void operator()(TSharedObject* object) const {
        if (object) object->release();
    }
};
using Shared = std::unique_ptr<TSharedObject, Release>;

// A header as the media source fills it for model index model (vendor 41).
MediaFrameHeader camera_header(int model, const char* fcc, int rec_file_fmt);

Shared make_packet(const MediaFrameHeader& header, const std::string& payload, long long block_word = 0);

struct FrameValue {
    int frame_type = -1;
    std::string fcc;
    unsigned long long umsid = 0;
    int packet_count = 0;
    std::string payload;
    long long block_word = 0;
};
// The packed frame's header and payload; frame_type -1 when it is not one.
FrameValue read_frame(TSharedObject* frame);

unsigned long long model_id(int model);

}  // namespace fgtest
