// The exports the driver answers itself: camera discovery (not offered),
// the model lookup, and the queries and commands that run on a camera object
// of their own for the length of one call.
#include <cstdio>
#include <memory>

#include "drv_main/entry_guard.h"
#include "drv_main/export.h"
#include "host/log.h"
#include "host/xmltree.h"
#include "pelco/pelco.h"

MSBDRV_EXPORT int msbdrv_start_auto_find_media_source(int* handle, void** found) {
    if (!handle || !found) return ERR_FAILED;
    *handle = -1;
    *found = nullptr;
    return ERR_NOT_SUPPORTED;
}

MSBDRV_EXPORT int msbdrv_send_find_media_source_req() { return ERR_NOT_SUPPORTED; }
MSBDRV_EXPORT int msbdrv_recv_find_media_source_reply(int) { return ERR_NOT_SUPPORTED; }
MSBDRV_EXPORT int msbdrv_get_found_media_source(TMediaSourceDevInfo**) { return ERR_NOT_SUPPORTED; }
MSBDRV_EXPORT int msbdrv_stop_auto_find_media_source() { return ERR_NOT_SUPPORTED; }

// A model that cannot be looked up is the empty identifier.
MSBDRV_EXPORT unsigned long long msbdrv_find_umsid(int vendor, char* model_name) {
    return guarded("msbdrv_find_umsid", 0ULL, [&] { return TPelcoMediaSource::find_umsid(vendor, model_name); });
}

MSBDRV_EXPORT int msbdrv_test_availability(unsigned long long umsid, void** config) {
    return guarded("msbdrv_test_availability", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        int push_enabled = xmltree_get_int(config, -1, "connection", "push_enabled", nullptr);
        log_Debug("drv_main::msbdrv_test_availability push_enabled=[%d]", push_enabled);
        if (push_enabled != 0) return source.PushTestAvailability(umsid, config);
        return source.TestAvailability(umsid, config);
    });
}

MSBDRV_EXPORT int msbdrv_get_one_snapshot(unsigned long long umsid, void** config, unsigned char* buf, int size,
                                          bool& done) {
    if (!buf) return ERR_FAILED;  // the snapshot is written into it
    return guarded("msbdrv_get_one_snapshot", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        return source.TIpCameraSource::GetOneSnapshot(umsid, config, buf, size, done);
    });
}

MSBDRV_EXPORT int msbdrv_test_edge_setting(unsigned long long umsid, void** config, TEdgeSettingInfo* info) {
    return guarded("msbdrv_test_edge_setting", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        return source.TestEdgeSetting(umsid, config, info);
    });
}

MSBDRV_EXPORT int msbdrv_set_edge_config(unsigned long long umsid, void** config) {
    return guarded("msbdrv_set_edge_config", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        return source.SetEdgeConfig(umsid, config);
    });
}

MSBDRV_EXPORT int msbdrv_send_audio_data(unsigned long long umsid, void** config, FILE* audio) {
    return guarded("msbdrv_send_audio_data", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        return source.SendAudioData(umsid, config, audio);
    });
}

MSBDRV_EXPORT int msbdrv_get_codec(unsigned long long umsid, int stream, int* codec) {
    return guarded("msbdrv_get_codec", ERR_FAILED, [&] {
        TPelcoMediaSource source;
        return source.GetCodec(umsid, stream, codec);
    });
}

MSBDRV_EXPORT int msbdrv_control(unsigned long long umsid, void** config, void** command) {
    return guarded("msbdrv_control", ERR_FAILED, [&] {
        auto source = std::make_unique<TPelcoMediaSource>(umsid, config);
        return source->Control(command);
    });
}
