// The figures of one recorded channel as the runner prints them.
#pragma once

#include "tools/msbhost/channel_recorder.h"
#include "tools/msbhost/json_line.h"

// Returns the line still open to more fields; the record command adds its "error" that way.
// Receive drops and driver CPU time are left out here, though load's own report uses both.
inline JsonLine record_json(const RecordStats& s) {
    JsonLine line;
    line.add("packets", s.packets)
        .add("frames", s.frames)
        .add("key_frames", s.key_frames)
        .add("bytes", s.bytes)
        .add("wire_losses", s.wire_losses)
        .add("maker_seq_gaps", s.maker_seq_gaps)
        .add("reconnects", s.reconnects)
        .add("read_errors", s.read_errors)
        .add("width", s.width)
        .add("height", s.height);
    return line;
}
