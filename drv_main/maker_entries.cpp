// The callback-table entries that serve the frame-group maker. The host holds
// each maker as an opaque pointer from create to delete.
#include "drv_main/maker_entries.h"

#include "host/shared_object.h"
#include "pelco/framegroup/pelco_frame_group_maker.h"
#include "pelco/result_codes.h"

void* create_media_frame_maker(int channel) { return new TPelcoMediaFrameGroupMaker(channel); }

void delete_media_frame_maker(void* maker) { delete static_cast<TPelcoMediaFrameGroupMaker*>(maker); }

int flush_maker(void* maker, unsigned long long stream, TSharedObject** out) {
    if (!maker) return 0;
    if (!out) return ERR_FAILED;  // the maker hands its frame over through it
    return static_cast<TPelcoMediaFrameGroupMaker*>(maker)->FlushData(stream, out);
}

int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n) {
    if (!maker) return ERR_FAILED;
    return static_cast<TPelcoMediaFrameGroupMaker*>(maker)->FeedData(stream, packet, out, n);
}

// The host may ask before a maker exists or pass no place for an answer;
// either way nothing is written.
void get_fps_and_br_and_gop(void* maker, int stream, int* fps, int* bitrate, int* gop) {
    if (!maker || !fps || !bitrate || !gop) return;
    static_cast<TPelcoMediaFrameGroupMaker*>(maker)->get_fps_and_br_and_gop(stream, *fps, *bitrate, *gop);
}

void get_fps_and_br(void* maker, int stream, int* fps, int* bitrate) {
    if (!maker || !fps || !bitrate) return;
    static_cast<TPelcoMediaFrameGroupMaker*>(maker)->get_fps_and_br(stream, *fps, *bitrate);
}
