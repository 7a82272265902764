// The host's builder for audio: every packet becomes one packed frame, handed
// over at once, under the codec code it is fed with.
#pragma once

#include "host/frame_group_builder.h"

class HOST_API TCanonicalAudioFrameGroupBuilder : public TMediaFrameGroupBuilder {
public:
    // header_bytes: size of the header in front of each payload; codec: the
    // codec code used when a feed names none.
    TCanonicalAudioFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel, int header_bytes, const char* codec);
    ~TCanonicalAudioFrameGroupBuilder() override;

    using TMediaFrameGroupBuilder::feed_data;
    // One audio packet under the codec code fcc (null: the builder's own).
    int feed_data(TSharedObject* packet, TSharedObject** out, char* fcc);
    int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) override;

private:
    int header_bytes_;
    char codec_[8] = {};
};
