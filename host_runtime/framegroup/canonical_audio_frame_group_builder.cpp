#include "host/canonical_audio_frame_group_builder.h"

#include <cstring>

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"

TCanonicalAudioFrameGroupBuilder::TCanonicalAudioFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel,
                                                                   int header_bytes, const char* codec)
    : TMediaFrameGroupBuilder(maker, channel, true), header_bytes_(header_bytes) {
    if (codec) std::memcpy(codec_, codec, strnlen(codec, 4));
}

TCanonicalAudioFrameGroupBuilder::~TCanonicalAudioFrameGroupBuilder() = default;

int TCanonicalAudioFrameGroupBuilder::do_feed_data(TSharedObject* packet, TSharedObject** out, int) {
    return feed_data(packet, out, codec_);
}

int TCanonicalAudioFrameGroupBuilder::feed_data(TSharedObject* packet, TSharedObject** out, char* fcc) {
    TSharedObject* unclaimed = nullptr;
    if (!out) out = &unclaimed;
    *out = nullptr;
    if (!packet || packet->smd_handle() < 0 || header_bytes_ < 0) return FRAME_GROUP_NO_FRAME;
    const long long handle = packet->smd_handle();
    unsigned char* block = static_cast<unsigned char*>(smd_get(handle));
    if (!block) return FRAME_GROUP_NO_FRAME;

    int block_size = 0;
    unsigned long long umsid = 0;
    long long block_word = 0;
    const int block_len = smd_length(handle);
    const bool readable = block_len >= SMD_PREFIX_BYTES + header_bytes_;
    if (readable) {
        std::memcpy(&block_word, block + SMD_WORD_OFFSET, sizeof block_word);
        std::memcpy(&block_size, block + SMD_SIZE_OFFSET, sizeof block_size);
        // The model identifier opens the header, where there is one.
        if (header_bytes_ >= static_cast<int>(sizeof umsid))
            std::memcpy(&umsid, block + SMD_PREFIX_BYTES, sizeof umsid);
    }
    smd_put(handle, block);
    const int payload_bytes = block_size - header_bytes_;
    if (!readable || payload_bytes < 0 || block_size > block_len - SMD_PREFIX_BYTES) return FRAME_GROUP_NO_FRAME;

    create_packed_frame_object(block_word, umsid, PACKED_FRAME_OTHER, nullptr, header_bytes_, fcc ? fcc : codec_);
    add_pkt_object_to_frame(packet, payload_bytes);
    const bool handed_over = get_packed_frame_object_and_reset(out);
    if (unclaimed) unclaimed->release();
    return handed_over ? 0 : FRAME_GROUP_NO_FRAME;
}
