// The host's driver registry. A driver registers its callback table once and
// gets a handle; the host then makes camera objects through the table and
// names each by an int source id, which every drvcom_* call below takes after
// the handle and resolves to the object before it calls the table's entry.
// Answers: the entry's result; HOST_ERR_NOT_SUPPORTED for a call the host
// stand-in does not serve; -1 for an unknown handle or source id.
#pragma once

#include <cstdio>
#include <string>

#include "host/dvr_com_info.h"
#include "host/host_api.h"
#include "host/host_types.h"

HOST_API void* drvcom_register_msb_driver(TDvrComInfo* info);
HOST_API int drvcom_unregister(void* driver);
// The number of models the driver supports (its capabilities entry), or -1.
HOST_API int drvcom_get_media_source_base_capabilities(void* driver);

// Media source. create answers the new source id (>= 0) or -1.
HOST_API int drvcom_create_media_source_base(void* driver, TMsbInfo* info);
HOST_API int drvcom_destroy_media_source_base(void* driver, int id);
HOST_API int drvcom_get_stream_capabilities(void* driver, int id, unsigned int* caps);
HOST_API int drvcom_get_multi_stream_info(void* driver, int id, int* info);
HOST_API int drvcom_update_multi_stream_info(void* driver, int id);
HOST_API unsigned long long drvcom_get_umsid(void* driver, int id);
HOST_API int drvcom_get_umsid_info(void* driver, int id, umsid_info_st* info);
HOST_API int drvcom_get_umsid_info_V2(void* driver, int id, umsid_info_st* info, char*, char*, int&);
HOST_API int drvcom_get_dev_info(void* driver, int id, TMediaSourceDeviceInfo* info);
HOST_API int drvcom_reconfig(void* driver, int id, void** config, unsigned long long umsid);
HOST_API int drvcom_reconfig_channel(void* driver, int id, int stream);

// Channel.
HOST_API int drvcom_start_channel(void* driver, int id);
HOST_API int drvcom_stop_channel(void* driver, int id);
HOST_API int drvcom_cancel_start_channel(void* driver, int id);
HOST_API int drvcom_new_start_channel(void* driver, int id);
HOST_API int drvcom_new_stop_channel(void* driver, int id);
HOST_API int drvcom_new_cancel_start_channel(void* driver, int id);
HOST_API int drvcom_open_channel(void* driver, int id, int stream);
HOST_API int drvcom_close_channel(void* driver, int id, int stream);
HOST_API int drvcom_cancel_open_channel(void* driver, int id, int stream);
HOST_API int drvcom_read_channel_stream(void* driver, int id, int stream, unsigned char* buf, int len);
HOST_API int drvcom_get_channel_status(void* driver, int id, media_channel_info_st* status);

// Media stream.
HOST_API int drvcom_start_media_stream(void* driver, int id, int stream);
HOST_API int drvcom_stop_media_stream(void* driver, int id, int stream);
HOST_API int drvcom_media_stream_control(void* driver, int id, int stream, media_channel_stream_ctrl_st*);
HOST_API int drvcom_get_stream_status(void* driver, int id, int stream, int* status);
HOST_API int drvcom_get_status_info(void* driver, int id, int stream, int*, int*, int*);
HOST_API int drvcom_get_status_info_v2(void* driver, int id, int stream, media_channel_stream_status_info_st*);
HOST_API int drvcom_is_stream_data_available(void* driver, int id, int stream);
HOST_API int drvcom_read_stream_data(void* driver, int id, int stream, unsigned char* buf, int len);

// Frame-group maker: feeds one delivered buffer of source id to the channel's maker.
HOST_API int drvcom_feed_data_to_frame_group_maker(void* driver, int id, int stream, long long* packet,
                                                   long long* frame, int flags);
// Hands over what the channel's maker holds of stream (frame receives a
// TSharedObject*, null when there is nothing); the maker's answer, -1 for an
// unknown driver or source. The host's own call: no driver export leads here.
HOST_API int drvcom_flush_frame_group_maker(void* driver, int id, int stream, long long* frame);
// The handle the registry gave the driver that registered table; null when none.
HOST_API void* drvcom_driver_of(TDvrComInfo* table);

// Recording file generator (this host has none for drivers).
HOST_API int drvcom_create_recording_file_generator(void* driver, int, int, TRecorder*, void**);
HOST_API int drvcom_feed_data_to_recording_file_generator(void* driver, int, int, long long*);
HOST_API int drvcom_request_recording_file_generator_to_reset(void* driver, int);
HOST_API int drvcom_request_recording_file_generator_to_make_play_tmp_file(void* driver, int, char*);
HOST_API int drvcom_request_recording_file_generator_to_get_key_frame(void* driver, int, date_st*, date_st*,
                                                                      unsigned char*, int);
HOST_API int drvcom_request_recording_file_generator_to_get_cur_index_table(void* driver, int, unsigned char*, int);

// Pan, tilt and zoom. ptz_open answers a PTZ session id.
HOST_API int drvcom_ptz_open(void* driver, unsigned long long umsid, void** config, int, int, char*);
HOST_API int drvcom_ptz_close(void* driver, int session);
HOST_API int drvcom_ptz_next(void* driver, int session, int*, int*);
HOST_API int drvcom_ptz_get_result(void* driver, int session, void*, int*);

// Events.
HOST_API int drvcom_request_event_action(void* driver, TMediaSourceInfo*, int, int, int, int, void**);
HOST_API int drvcom_new_set_event(void* driver, int id, int, int, void**);
HOST_API int drvcom_new_start_event(void* driver, int id);
HOST_API int drvcom_new_stop_event(void* driver, int id);

// Configuration.
HOST_API int drvcom_open_dynamic_cfg_session(void* driver, unsigned long long umsid, void** config, int&);
HOST_API int drvcom_close_dynamic_cfg_session(void* driver, int session);
HOST_API int drvcom_check_constraint(void* driver, int id, int, int, int, int, bool&);
HOST_API int drvcom_check_constraint_V2(void* driver, int id, int, int, int, int, bool&, int, int);
HOST_API int drvcom_get_multi_stream_def_values(void* driver, int id, unsigned long long umsid, void**, int,
                                                string_list&);
HOST_API int drvcom_get_all_media_property_value(void* driver, int id, unsigned long long umsid, void**, int, int,
                                                 string_list, string_list&);
