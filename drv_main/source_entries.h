// The callback-table entries that serve the camera object (the maker's are
// in maker_entries.h). Their order in the table is drv_info's.
#pragma once

#include <string>

#include "host/host_types.h"

// Through these free functions the host drives one camera object: create_media_source answers it
// as a void*, most other entries take it back as their first argument, and delete_media_source
// ends its use. The host's drvcom_* calls name a camera by source id and resolve that to the
// object before a table entry runs, so no id arrives here. With the pointer untyped, the compiler
// cannot catch an object of another kind.
unsigned long long* get_media_source_base_capabilities(int* count);
void* create_media_source(TMediaSourceInfo* source_info, TMediaStreamInfo* stream_info);
int get_channel_id(void* object);
void delete_media_source(void* object);
void delete_file_generator(void*);
int get_stream_capabilities(void* object);
int get_multi_stream_info(void* object, int* info);
void* create_file_generator(void**);
int open_channel(void* object, int host_arg, int stream);
int close_channel(void* object, int host_arg, int stream);
int cancel_open_channel(void* object, int host_arg, int stream);
char* get_ip_address(void* object);
int feed_file_generator(void*, TSharedObject*);
void reset_file_generator(void*);
int make_play_tmp_file_by_file_generator(void*, char*);
int get_key_frame_by_file_generator(void*, date_st*, date_st*, unsigned char*, int);
int get_cur_index_table_by_file_generator(void*, unsigned char*, int);
// stream is 64 bits wide here and in the two calls below, but an int in open_channel and
// close_channel; keep each width, since calls through a table rely on matching signatures.
int is_stream_data_available(void* object, int host_arg, unsigned long long stream, int* available);
void notify_end_of_data(void* object, int host_arg, unsigned long long stream);
int read_stream_data(void* object, int host_arg, unsigned long long stream, unsigned char* buf, int len);
int start_channel(void* object, int arg);
int stop_channel(void* object, int arg);
int cancel_start_channel(void* object, int arg);
// values is a reference, so what is put into it reaches the caller; names is passed by value.
int get_all_media_property_value(void* object, unsigned long long umsid, void** config, int a, int b, string_list names,
                                 string_list& values);
int get_multi_stream_def_values(void* object, unsigned long long umsid, void** config, int a, string_list& values);
int set_event(void* object, int a, int b, int c, void** config);
int start_event(void* object);
int stop_event(void* object);
// The string is returned by value, so the caller and this code must agree on std::string's layout
// and allocator.
std::string get_id_string(void* object, unsigned long long umsid, void** config);
int ptz_start(void* object, unsigned long long umsid, void** config, int a, int b, char* text);
int ptz_next(void* object, int* a, int* b);
int ptz_get_result(void* object, void* result, int* len);
void set_recorder(void*, TRecorder*);
int get_umsid_info(void* object, umsid_info_st* info);
int get_umsid_info_V2(void* object, umsid_info_st* info, char* a, char* b, int& n);
// There are two answers, the int result and ok; e and f are what this adds to check_constraint.
int check_constraint_V2(void* object, int a, int b, int c, int d, bool& ok, int e, int f);
int get_dev_info(void* object, TMediaSourceDeviceInfo* info);
int check_constraint(void* object, int a, int b, int c, int d, bool& ok);
int media_stream_control(void* object, int host_arg, int stream, media_channel_stream_ctrl_st* ctrl);
unsigned long long get_umsid(void* object);
int update_multi_stream_info(void* object);
int reconfig(void* object, void** config, unsigned long long umsid);
int reconfig_channel(void* object, int host_arg, int stream);
