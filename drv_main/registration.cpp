#include "drv_main/registration.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "drv_main/entry_guard.h"
#include "drv_main/maker_entries.h"
#include "drv_main/source_entries.h"
#include "host/drvcom.h"
#include "host/log.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/pelco.h"

std::atomic<void*> __msb_driver{nullptr};

namespace {

// The callback table in the host's order (the host reads the entries by
// position), each entry with what it answers when the driver's C++ throws:
// its answer for a null object, or -1 where a 0 would read as success. A void
// entry and the text entry answer nothing and an empty text; their 0 is unused.
#define DRV_INFO_ENTRIES(X)                                 \
    X(get_media_source_base_capabilities, nullptr) /*  0 */ \
    X(create_media_source, nullptr)                /*  1 */ \
    X(create_media_frame_maker, nullptr)           /*  2 */ \
    X(get_channel_id, -1)                          /*  3 */ \
    X(delete_media_source, 0)                      /*  4 */ \
    X(delete_media_frame_maker, 0)                 /*  5 */ \
    X(delete_file_generator, 0)                    /*  6 */ \
    X(get_stream_capabilities, 0)                  /*  7 */ \
    X(get_multi_stream_info, -1)                   /*  8 */ \
    X(create_file_generator, nullptr)              /*  9 */ \
    X(open_channel, -1)                            /* 10 */ \
    X(close_channel, -1)                           /* 11 */ \
    X(cancel_open_channel, -1)                     /* 12 */ \
    X(get_ip_address, nullptr)                     /* 13 */ \
    X(flush_maker, -1)                             /* 14 */ \
    X(feed_maker, -1)                              /* 15 */ \
    X(feed_file_generator, 0)                      /* 16 */ \
    X(reset_file_generator, 0)                     /* 17 */ \
    X(make_play_tmp_file_by_file_generator, 0)     /* 18 */ \
    X(get_key_frame_by_file_generator, 0)          /* 19 */ \
    X(get_cur_index_table_by_file_generator, 0)    /* 20 */ \
    X(is_stream_data_available, -1)                /* 21 */ \
    X(notify_end_of_data, 0)                       /* 22 */ \
    X(read_stream_data, -1)                        /* 23 */ \
    X(start_channel, -1)                           /* 24 */ \
    X(stop_channel, -1)                            /* 25 */ \
    X(cancel_start_channel, -1)                    /* 26 */ \
    X(get_all_media_property_value, -1)            /* 27 */ \
    X(get_multi_stream_def_values, -1)             /* 28 */ \
    X(set_event, -1)                               /* 29 */ \
    X(start_event, -1)                             /* 30 */ \
    X(stop_event, -1)                              /* 31 */ \
    X(get_id_string, 0)                            /* 32 */ \
    X(ptz_start, -1)                               /* 33 */ \
    X(ptz_next, -1)                                /* 34 */ \
    X(ptz_get_result, -1)                          /* 35 */ \
    X(get_fps_and_br_and_gop, 0)                   /* 36 */ \
    X(get_fps_and_br, 0)                           /* 37 */ \
    X(set_recorder, 0)                             /* 38 */ \
    X(get_umsid_info, -1)                          /* 39 */ \
    X(get_umsid_info_V2, -1)                       /* 40 */ \
    X(check_constraint_V2, -1)                     /* 41 */ \
    X(get_dev_info, -1)                            /* 42 */ \
    X(check_constraint, -1)                        /* 43 */ \
    X(media_stream_control, -1)                    /* 44 */ \
    X(get_umsid, ~0ULL)                            /* 45 */ \
    X(update_multi_stream_info, -1)                /* 46 */ \
    X(reconfig, -1)                                /* 47 */ \
    X(reconfig_channel, -1)                        /* 48 */

#define ENTRY_NAME(entry, failure) constexpr char entry##_name[] = #entry;
DRV_INFO_ENTRIES(ENTRY_NAME)

}  // namespace

#define GUARDED_ENTRY(entry, failure) GuardedEntry<entry, entry##_name, failure>::call,
TDvrComInfo drv_info = {DRV_INFO_ENTRIES(GUARDED_ENTRY)};

namespace {

// The handle's low 32 bits, as the log lines show it.
unsigned int handle_bits(const void* handle) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle)); }

// Init and release one at a time: two inits racing would register twice.
std::mutex g_registration;

// An export in flight is waiting on a camera at most this long.
constexpr int kReleaseWaitSeconds =
    std::max({PELCO_SOAP_RECV_TIMEOUT, PELCO_SOAP_SEND_TIMEOUT, PELCO_SOAP_CONNECT_TIMEOUT});

}  // namespace

// Not counted as an export: it opens the driver again after a release.
int msbdrv_init() {
    return shielded("msbdrv_init", 0, [] {
        std::lock_guard<std::mutex> lock(g_registration);
        void* handle = __msb_driver.load();
        log_Console("msbdrv_init=%08X", handle_bits(handle));
        TPelcoMediaSource::Initialize();
        export_calls::open();
        if (handle != nullptr) return 0;
        handle = drvcom_register_msb_driver(&drv_info);
        __msb_driver.store(handle);
        // The host relies on 0 whatever happened; a null handle means the next call tries again.
        if (handle == nullptr) log_Console("msbdrv_init: driver registration failed");
        return 0;
    });
}

int msbdrv_get_media_source_base_capabilities() {
    return guarded("msbdrv_get_media_source_base_capabilities", -1, [] {
        void* handle = __msb_driver.load();
        log_Console("msbdrv_get_media_source_base_capabilities __msb_driver=%08X", handle_bits(handle));
        return drvcom_get_media_source_base_capabilities(handle);
    });
}

// The host unloads the library once this has answered, so no export may still
// be running: new ones are refused, and the ones in flight are waited for as
// long as a camera can keep one of them. When some are still running then,
// the driver stays registered and release answers -1.
int msbdrv_release() {
    return shielded("msbdrv_release", -1, [] {
        std::lock_guard<std::mutex> lock(g_registration);
        if (!export_calls::close_and_drain(kReleaseWaitSeconds)) {
            log_Console("msbdrv_release: exports still running after %d s; the driver stays registered",
                        kReleaseWaitSeconds);
            return -1;
        }
        int r = drvcom_unregister(__msb_driver.load());
        // No export may pass a released handle, and a later msbdrv_init registers again.
        __msb_driver.store(nullptr);
        return r;
    });
}
