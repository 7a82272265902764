// The callback table a driver registers with the host. The host reads the
// entries by position, so their order and parameter types are interface.
// Every entry but the two create entries receives an object that one of them
// returned (a media source, or a frame-group maker for entries 5, 14, 15, 36, 37).
#pragma once

#include <string>

#include "host/host_types.h"

// Connects the host to a driver through plain function pointers, so no C++ class has to be named
// at this boundary. The host obtains an opaque void* from a create entry, hands it back as the
// first argument of later calls, and gives it up through the matching delete entry. Camera
// objects, frame-group makers and file generators all travel as void*, so the compiler cannot
// notice one being passed for another; each entry must cast back to the type its create entry
// started from. Most camera entries have a counterpart among the virtual methods of TMediaSource,
// and the maker entries have theirs in TMediaFrameGroupMaker.
struct TDvrComInfo {
    // Takes no object, only the place for the element count, so it can be answered before any
    // camera exists.
    unsigned long long* (*get_media_source_base_capabilities)(int* count);                   // 0
    void* (*create_media_source)(TMediaSourceInfo*, TMediaStreamInfo*);                      // 1
    void* (*create_media_frame_maker)(int channel);                                          // 2
    int (*get_channel_id)(void*);                                                            // 3
    void (*delete_media_source)(void*);                                                      // 4
    void (*delete_media_frame_maker)(void*);                                                 // 5
    void (*delete_file_generator)(void*);                                                    // 6
    int (*get_stream_capabilities)(void*);                                                   // 7
    int (*get_multi_stream_info)(void*, int*);                                               // 8
    void* (*create_file_generator)(void**);                                                  // 9
    // The last parameter is an int, while TMediaSource::OpenChannel takes an unsigned long long. A
    // negative value changes when it is converted: -1 becomes 18446744073709551615.
    int (*open_channel)(void*, int, int);                                                    // 10
    int (*close_channel)(void*, int, int);                                                   // 11
    int (*cancel_open_channel)(void*, int, int);                                             // 12
    char* (*get_ip_address)(void*);                                                          // 13
    int (*flush_maker)(void*, unsigned long long, TSharedObject**);                          // 14
    // Parameters line up with TMediaFrameGroupMaker::FeedData: stream, packet, place for a
    // finished frame, reserved int.
    int (*feed_maker)(void*, unsigned long long, TSharedObject*, TSharedObject**, int);      // 15
    int (*feed_file_generator)(void*, TSharedObject*);                                       // 16
    void (*reset_file_generator)(void*);                                                     // 17
    int (*make_play_tmp_file_by_file_generator)(void*, char*);                               // 18
    int (*get_key_frame_by_file_generator)(void*, date_st*, date_st*, unsigned char*, int);  // 19
    int (*get_cur_index_table_by_file_generator)(void*, unsigned char*, int);                // 20
    int (*is_stream_data_available)(void*, int, unsigned long long, int*);                   // 21
    // Returns nothing, so the int that TMediaSource::NotifyEndOfRead answers has no way back to
    // the host through this entry.
    void (*notify_end_of_data)(void*, int, unsigned long long);                              // 22
    int (*read_stream_data)(void*, int, unsigned long long, unsigned char*, int);            // 23
    int (*start_channel)(void*, int);                                                        // 24
    int (*stop_channel)(void*, int);                                                         // 25
    int (*cancel_start_channel)(void*, int);                                                 // 26
    // One list is passed by value and the other is filled by reference, so host and driver must
    // agree on the standard library's layout of std::list and std::string. The std::string
    // returned by entry 32 needs the same agreement.
    int (*get_all_media_property_value)(void*, unsigned long long, void**, int, int,         // 27
                                        string_list, string_list&);
    int (*get_multi_stream_def_values)(void*, unsigned long long, void**, int, string_list&);  // 28
    int (*set_event)(void*, int, int, int, void**);                                            // 29
    int (*start_event)(void*);                                                                 // 30
    int (*stop_event)(void*);                                                                  // 31
    std::string (*get_id_string)(void*, unsigned long long, void**);                           // 32
    int (*ptz_start)(void*, unsigned long long, void**, int, int, char*);                      // 33
    int (*ptz_next)(void*, int*, int*);                                                        // 34
    int (*ptz_get_result)(void*, void*, int*);                                                 // 35
    // The base maker's method of this name leaves the three ints untouched for a stream outside 0
    // to 4, so give them a value before the call.
    void (*get_fps_and_br_and_gop)(void*, int, int*, int*, int*);                              // 36
    void (*get_fps_and_br)(void*, int, int*, int*);                                            // 37
    void (*set_recorder)(void*, TRecorder*);                                                   // 38
    int (*get_umsid_info)(void*, umsid_info_st*);                                              // 39
    int (*get_umsid_info_V2)(void*, umsid_info_st*, char*, char*, int&);                       // 40
    int (*check_constraint_V2)(void*, int, int, int, int, bool&, int, int);                    // 41
    int (*get_dev_info)(void*, TMediaSourceDeviceInfo*);                                       // 42
    int (*check_constraint)(void*, int, int, int, int, bool&);                                 // 43
    int (*media_stream_control)(void*, int, int, media_channel_stream_ctrl_st*);               // 44
    unsigned long long (*get_umsid)(void*);                                                    // 45
    int (*update_multi_stream_info)(void*);                                                    // 46
    int (*reconfig)(void*, void**, unsigned long long);                                        // 47
    int (*reconfig_channel)(void*, int, int);                                                  // 48
};

// Entries run from 0 to 48; with 8-byte pointers that makes 49 * 8 = 392 bytes. The check catches
// an added or dropped entry, but not two entries that changed places.
static_assert(sizeof(TDvrComInfo) == 49 * sizeof(void*), "the callback table has 49 entries");
