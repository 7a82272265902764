// The callback-table entries that serve the frame-group maker.
#pragma once

#include "host/host_types.h"

void* create_media_frame_maker(int channel);
void delete_media_frame_maker(void* maker);
int flush_maker(void* maker, unsigned long long stream, TSharedObject** out);
int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n);
void get_fps_and_br_and_gop(void* maker, int stream, int* fps, int* bitrate, int* gop);
void get_fps_and_br(void* maker, int stream, int* fps, int* bitrate);
