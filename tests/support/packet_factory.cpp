/*
 * Builds delivered packets from a header and a payload, and turns packed frames back into plain
 * values that tests can compare. camera_header() takes its umsid from model_id(), so a test can
 * compute the same id. read_frame() holds the frame's shared memory only while it copies from it.
 */
#include "tests/support/packet_factory.h"

#include <cstring>

#include "host/media_helpers.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"

namespace fgtest {

unsigned long long model_id(int model) { return make_long_long(41, model); }

MediaFrameHeader camera_header(int model, const char* fcc, int rec_file_fmt) {
    MediaFrameHeader h = {};
    h.umsid = model_id(model);
    h.video_fps = 30;
    h.frame_rate = 17;
    // Copies at most four bytes: a shorter code is zero-padded, a four-character one gets no
    // terminator from this call.
    std::strncpy(h.fcc, fcc, 4);
    h.rec_file_fmt = rec_file_fmt;
    h.nvr_channel_id = 3;
    h.audio_type = 5;
    h.audio_channels = 1;
    h.bits_per_sample = 8;
    h.width = 352;
    h.height = 288;
    return h;
}

Shared make_packet(const MediaFrameHeader& header, const std::string& payload, long long block_word) {
    std::vector<unsigned char> read(sizeof header + payload.size());
    std::memcpy(read.data(), &header, sizeof header);
    std::memcpy(read.data() + sizeof header, payload.data(), payload.size());
    return Shared(TSharedObject::from_read(read.data(), static_cast<int>(read.size()), block_word));
}

// A null frame, a handle for which smd_get() gives no block, and a block without a packed header
// all yield the defaults, with frame_type -1.
FrameValue read_frame(TSharedObject* frame) {
    FrameValue value;
    if (!frame) return value;
    const long long handle = frame->smd_handle();
    auto* block = static_cast<const unsigned char*>(smd_get(handle));
    if (!block) return value;
    PackedFrameHeader header;
    if (packed_frame_header_of(block, smd_length(handle), &header)) {
        value.frame_type = header.frame_type;
        value.fcc.assign(header.fcc, strnlen(header.fcc, sizeof header.fcc));
        value.umsid = header.umsid;
        value.packet_count = header.packet_count;
        value.payload.assign(reinterpret_cast<const char*>(block + PACKED_FRAME_PAYLOAD_OFFSET),
                             static_cast<size_t>(header.payload_bytes));
        std::memcpy(&value.block_word, block + SMD_WORD_OFFSET, sizeof value.block_word);
    }
    // Runs whether or not the header parsed, to pair with smd_get(). value holds copies, so
    // nothing in it points into the block afterwards.
    smd_put(handle, const_cast<unsigned char*>(block));
    return value;
}

}  // namespace fgtest
