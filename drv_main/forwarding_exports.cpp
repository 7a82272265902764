// The exports the host's registry serves: each hands its arguments unchanged
// to the host function of the same name with drvcom_ in place of msbdrv_,
// the registration handle first, and returns that function's answer.
#include <string>

#include "drv_main/entry_guard.h"
#include "drv_main/export.h"
#include "drv_main/registration.h"
#include "host/drvcom.h"

// result, name, parameter list, argument names
#define FORWARDING_EXPORTS(X)                                                                                         \
    X(int, create_media_source_base, (TMsbInfo * a), (a))                                                             \
    X(int, destroy_media_source_base, (int a), (a))                                                                   \
    X(int, get_stream_capabilities, (int a, unsigned int* b), (a, b))                                                 \
    X(int, get_multi_stream_info, (int a, int* b), (a, b))                                                            \
    X(int, update_multi_stream_info, (int a), (a))                                                                    \
    X(unsigned long long, get_umsid, (int a), (a))                                                                    \
    X(int, get_umsid_info, (int a, umsid_info_st* b), (a, b))                                                         \
    X(int, get_umsid_info_V2, (int a, umsid_info_st* b, char* c, char* d, int& e), (a, b, c, d, e))                   \
    X(int, get_dev_info, (int a, TMediaSourceDeviceInfo* b), (a, b))                                                  \
    X(int, reconfig, (int a, void** b, unsigned long long c), (a, b, c))                                              \
    X(int, reconfig_channel, (int a, int b), (a, b))                                                                  \
    X(int, start_channel, (int a), (a))                                                                               \
    X(int, stop_channel, (int a), (a))                                                                                \
    X(int, cancel_start_channel, (int a), (a))                                                                        \
    X(int, new_start_channel, (int a), (a))                                                                           \
    X(int, new_stop_channel, (int a), (a))                                                                            \
    X(int, new_cancel_start_channel, (int a), (a))                                                                    \
    X(int, open_channel, (int a, int b), (a, b))                                                                      \
    X(int, close_channel, (int a, int b), (a, b))                                                                     \
    X(int, cancel_open_channel, (int a, int b), (a, b))                                                               \
    X(int, read_channel_stream, (int a, int b, unsigned char* c, int d), (a, b, c, d))                                \
    X(int, get_channel_status, (int a, media_channel_info_st* b), (a, b))                                             \
    X(int, start_media_stream, (int a, int b), (a, b))                                                                \
    X(int, stop_media_stream, (int a, int b), (a, b))                                                                 \
    X(int, media_stream_control, (int a, int b, media_channel_stream_ctrl_st* c), (a, b, c))                          \
    X(int, get_stream_status, (int a, int b, int* c), (a, b, c))                                                      \
    X(int, get_status_info, (int a, int b, int* c, int* d, int* e), (a, b, c, d, e))                                  \
    X(int, get_status_info_v2, (int a, int b, media_channel_stream_status_info_st* c), (a, b, c))                     \
    X(int, is_stream_data_available, (int a, int b), (a, b))                                                          \
    X(int, read_stream_data, (int a, int b, unsigned char* c, int d), (a, b, c, d))                                   \
    X(int, feed_data_to_frame_group_maker, (int a, int b, long long* c, long long* d, int e), (a, b, c, d, e))        \
    X(int, create_recording_file_generator, (int a, int b, TRecorder* c, void** d), (a, b, c, d))                     \
    X(int, feed_data_to_recording_file_generator, (int a, int b, long long* c), (a, b, c))                            \
    X(int, request_recording_file_generator_to_reset, (int a), (a))                                                   \
    X(int, request_recording_file_generator_to_make_play_tmp_file, (int a, char* b), (a, b))                          \
    X(int, request_recording_file_generator_to_get_key_frame,                                                         \
      (int a, date_st* b, date_st* c, unsigned char* d, int e), (a, b, c, d, e))                                      \
    X(int, request_recording_file_generator_to_get_cur_index_table, (int a, unsigned char* b, int c), (a, b, c))      \
    X(int, ptz_open, (unsigned long long a, void** b, int c, int d, char* e), (a, b, c, d, e))                        \
    X(int, ptz_close, (int a), (a))                                                                                   \
    X(int, ptz_next, (int a, int* b, int* c), (a, b, c))                                                              \
    X(int, ptz_get_result, (int a, void* b, int* c), (a, b, c))                                                       \
    X(int, request_event_action, (TMediaSourceInfo * a, int b, int c, int d, int e, void** f), (a, b, c, d, e, f))    \
    X(int, new_set_event, (int a, int b, int c, void** d), (a, b, c, d))                                              \
    X(int, new_start_event, (int a), (a))                                                                             \
    X(int, new_stop_event, (int a), (a))                                                                              \
    X(int, open_dynamic_cfg_session, (unsigned long long a, void** b, int& c), (a, b, c))                             \
    X(int, close_dynamic_cfg_session, (int a), (a))                                                                   \
    X(int, check_constraint, (int a, int b, int c, int d, int e, bool& f), (a, b, c, d, e, f))                        \
    X(int, check_constraint_V2, (int a, int b, int c, int d, int e, bool& f, int g, int h), (a, b, c, d, e, f, g, h)) \
    X(int, get_multi_stream_def_values, (int a, unsigned long long b, void** c, int d, string_list& e),               \
      (a, b, c, d, e))                                                                                                \
    X(int, get_all_media_property_value,                                                                              \
      (int a, unsigned long long b, void** c, int d, int e, string_list f, string_list& g), (a, b, c, d, e, f, g))

// The host's answer for a call that could not be made (the by-value string
// list's copy is the one allocation here): -1, or all bits set for a umsid.
#define FORWARD(R, name, params, args)                                                        \
    MSBDRV_EXPORT R msbdrv_##name params {                                                    \
        return guarded("msbdrv_" #name, static_cast<R>(-1),                                   \
                       [&]() -> R { return drvcom_##name(__msb_driver, EXPAND_ARGS args); }); \
    }
#define EXPAND_ARGS(...) __VA_ARGS__

FORWARDING_EXPORTS(FORWARD)
