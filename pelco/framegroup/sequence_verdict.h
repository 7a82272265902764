// What a builder's RTP sequence test decides for a packet.
#pragma once

namespace framegroup {

enum class Sequence {
    kTakeIn,       // in order, or usable whatever was lost before it
    kResync,       // a gap: the frame is handed over and numbering resumes at the packet
    kFlushAndDrop  // a gap: the frame is handed over, the packet dropped, numbering kept
};

}  // namespace framegroup
