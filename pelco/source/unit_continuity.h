// What the own path's depacketisers keep beside the header's packet_index:
// whether the start of the open unit arrived, and the RTP sequence number of
// the packet before, so that a fragment behind a lost packet is never joined
// to a unit it does not belong to.
#pragma once

#include <cstdint>

#include "rtp/shared/sequence.h"

struct UnitContinuity {
    bool start_arrived = false;  // the open unit's first packet was taken
    bool have_seq = false;
    uint16_t last_seq = 0;

    // True when seq does not follow the packet before (a loss, a reordered
    // or repeated packet); the first packet of a connection follows nothing.
    // Remembers seq either way.
    bool gap_before(uint16_t seq) {
        bool gap = have_seq && !rtp_shared::seq_follows(seq, last_seq);
        have_seq = true;
        last_seq = seq;
        return gap;
    }
    // A new connection: nothing is open and no packet came before.
    void reset() { *this = UnitContinuity(); }
};
