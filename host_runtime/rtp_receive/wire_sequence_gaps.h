// Packets missing on the wire, per host channel: the receive helper and the
// stream session report every RTP sequence number as it arrives from the
// camera, before the driver or the frame-group maker see the packet, so this
// count tells network loss apart from what the driver drops on purpose.
#pragma once

#include <cstdint>

// A packet of channel arrived with seq. A forward jump counts the packets
// skipped; a late or repeated packet counts nothing.
void wire_sequence_seen(int channel, uint16_t seq);

// The next packet of channel starts a new run (a new session's first sequence).
void wire_sequence_restart(int channel);

// Packets missing on channel's wire since it was first seen; 0 for a channel
// outside the host's range.
long long wire_sequence_gaps(int channel);
