// What the two video builders share: mapping the packet's block around a feed,
// and grouping a packet that passed the builder's sequence test into frames.
#pragma once

#include <cstring>

#include "host/delivered_packet.h"
#include "host/log.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "pelco/framegroup/sequence_verdict.h"
#include "pelco/result_codes.h"
#include "rtp/shared/sequence.h"

namespace framegroup {

constexpr int kMediaHeaderBytes = static_cast<int>(sizeof(MediaFrameHeader));
// A frame that never meets a unit start is cut where the host's largest
// packed frame ends, rather than growing with the camera's stream.
constexpr int kMaxFramePayload = PACKED_FRAME_MAX_PAYLOAD;

// The builder's virtual do_feed_data: maps the block, runs the body, releases
// the block with the handle it was taken with.
template <class Builder>
int feed_mapped(Builder& b, TSharedObject* packet, TSharedObject** out, int header_bytes) {
    if (!out) return b.feed_data(packet, out, header_bytes);
    if (!packet || packet->smd_handle() < 0) return ERR_NO_FRAME;
    const long long handle = packet->smd_handle();
    b.smd_block = smd_get(handle);
    if (!b.smd_block) return ERR_NO_FRAME;
    b.frame_header =
        reinterpret_cast<MediaFrameHeader*>(static_cast<unsigned char*>(b.smd_block) + MEDIA_HEADER_OFFSET);
    b.smd_block_bytes = smd_mapped_length(b.smd_block);
    const int r = b.do_feed_data(packet, out);
    smd_put(handle, b.smd_block);
    return r;
}

// The packet behind a gap begins a new frame only when it begins a unit and
// lies ahead of the last one: a repeated or late unit start would record a
// picture twice or out of order.
inline bool begins_unit_after_gap(const DeliveredPacket& p, uint16_t last_seq) {
    return p.packet_index == 0 && rtp_shared::seq_is_ahead(p.rtp_seq, last_seq);
}

// Hands over the frame a sequence gap left unfinished; nothing is added to a
// frame again before the next packet that begins a unit.
template <class Builder>
bool flush_after_gap(Builder& b, TSharedObject** out) {
    b.awaiting_unit_start = true;
    return b.flush_data(out);
}

template <class Builder>
int start_frame(Builder& b, TSharedObject* packet, TSharedObject** out, DeliveredPacket& p, int frame_type) {
    // A frame a gap has just handed over stays in *out.
    if (b.has_frame()) b.get_packed_frame_object_and_reset(out);
    b.create_packed_frame_object(p.block_word, p.umsid, frame_type, nullptr, kMediaHeaderBytes, p.fcc);
    b.add_pkt_object_to_frame(packet, p.payload_bytes);
    return *out ? 0 : ERR_NO_FRAME;
}

template <class Builder>
int add_following(Builder& b, TSharedObject* packet, TSharedObject** out, DeliveredPacket& p) {
    if (b.frame_payload_bytes() <= kMaxFramePayload - p.payload_bytes) {
        b.add_pkt_object_to_frame(packet, p.payload_bytes);
        return ERR_NO_FRAME;
    }
    if (!b.oversize_logged) {
        log_Console("ch-%d frame reached %d bytes without a unit start; handed over", b.channel(),
                    b.frame_payload_bytes());
        b.oversize_logged = true;
    }
    return start_frame(b, packet, out, p, PACKED_FRAME_OTHER);
}

// The body of both builders' feed, with the block mapped.
template <class Builder>
int group_packet(Builder& b, TSharedObject* packet, TSharedObject** out) {
    *out = nullptr;
    DeliveredPacket p;
    if (!read_delivered_packet(b.smd_block, b.smd_block_bytes, &p)) return ERR_NO_FRAME;
    b.width = p.width;
    b.height = p.height;
    if (b.started) {
        const Sequence verdict = b.check_sequence(p);
        if (verdict != Sequence::kTakeIn) {
            const bool handed_over = flush_after_gap(b, out);
            const bool resumes_here = verdict == Sequence::kResync;
            const bool begins_frame = resumes_here && begins_unit_after_gap(p, b.last_seq);
            if (resumes_here) b.last_seq = p.rtp_seq;
            if (!begins_frame) return handed_over ? 0 : ERR_NO_FRAME;
        }
    }
    b.last_seq = p.rtp_seq;

    if (p.packet_index != 0) {  // a following packet of its unit
        if (!b.started || b.awaiting_unit_start) return ERR_NO_FRAME;
        return add_following(b, packet, out, p);
    }
    if (!p.key_frame && !b.started) return ERR_NO_FRAME;
    if (p.key_frame) b.started = true;
    b.awaiting_unit_start = false;
    return start_frame(b, packet, out, p, p.key_frame ? PACKED_FRAME_KEY : PACKED_FRAME_OTHER);
}

}  // namespace framegroup
