// Placeholder until the frame-group maker exists: no maker is made, and the
// entries answer as they do for a null maker.
#include "drv_main/maker_entries.h"

void* create_media_frame_maker(int) { return nullptr; }
void delete_media_frame_maker(void*) {}
int flush_maker(void*, unsigned long long, TSharedObject**) { return 0; }
int feed_maker(void*, unsigned long long, TSharedObject*, TSharedObject**, int) { return -1; }
void get_fps_and_br_and_gop(void*, int, int*, int*, int*) {}
void get_fps_and_br(void*, int, int*, int*) {}
