#include "drv_main/registration.h"

#include <cstdint>

#include "drv_main/maker_entries.h"
#include "drv_main/source_entries.h"
#include "host/drvcom.h"
#include "host/log.h"
#include "pelco/pelco.h"

void* __msb_driver = nullptr;

// The host reads the entries by position; the comments give each position.
TDvrComInfo drv_info = {
    get_media_source_base_capabilities,     // 0
    create_media_source,                    // 1
    create_media_frame_maker,               // 2
    get_channel_id,                         // 3
    delete_media_source,                    // 4
    delete_media_frame_maker,               // 5
    delete_file_generator,                  // 6
    get_stream_capabilities,                // 7
    get_multi_stream_info,                  // 8
    create_file_generator,                  // 9
    open_channel,                           // 10
    close_channel,                          // 11
    cancel_open_channel,                    // 12
    get_ip_address,                         // 13
    flush_maker,                            // 14
    feed_maker,                             // 15
    feed_file_generator,                    // 16
    reset_file_generator,                   // 17
    make_play_tmp_file_by_file_generator,   // 18
    get_key_frame_by_file_generator,        // 19
    get_cur_index_table_by_file_generator,  // 20
    is_stream_data_available,               // 21
    notify_end_of_data,                     // 22
    read_stream_data,                       // 23
    start_channel,                          // 24
    stop_channel,                           // 25
    cancel_start_channel,                   // 26
    get_all_media_property_value,           // 27
    get_multi_stream_def_values,            // 28
    set_event,                              // 29
    start_event,                            // 30
    stop_event,                             // 31
    get_id_string,                          // 32
    ptz_start,                              // 33
    ptz_next,                               // 34
    ptz_get_result,                         // 35
    get_fps_and_br_and_gop,                 // 36
    get_fps_and_br,                         // 37
    set_recorder,                           // 38
    get_umsid_info,                         // 39
    get_umsid_info_V2,                      // 40
    check_constraint_V2,                    // 41
    get_dev_info,                           // 42
    check_constraint,                       // 43
    media_stream_control,                   // 44
    get_umsid,                              // 45
    update_multi_stream_info,               // 46
    reconfig,                               // 47
    reconfig_channel,                       // 48
};

namespace {

// The handle's low 32 bits, as the log lines show it.
unsigned int handle_bits(const void* handle) {
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

int msbdrv_init() {
    log_Console("msbdrv_init=%08X", handle_bits(__msb_driver));
    TPelcoMediaSource::Initialize();
    if (__msb_driver != nullptr) return 0;
    __msb_driver = drvcom_register_msb_driver(&drv_info);
    // The host relies on 0 whatever happened; a null handle means the next call tries again.
    if (__msb_driver == nullptr) log_Console("msbdrv_init: driver registration failed");
    return 0;
}

int msbdrv_get_media_source_base_capabilities() {
    log_Console("msbdrv_get_media_source_base_capabilities __msb_driver=%08X", handle_bits(__msb_driver));
    return drvcom_get_media_source_base_capabilities(__msb_driver);
}

int msbdrv_release() {
    int r = drvcom_unregister(__msb_driver);
    // No export may pass a released handle, and a later msbdrv_init registers again.
    __msb_driver = nullptr;
    return r;
}
