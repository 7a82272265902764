// The host's driver registry: keeps each registered callback table, makes the
// driver's objects through it, names each camera object by an int source id,
// and dispatches every drvcom_* call to the table's entry with that object.
#include "host/drvcom.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct Source {
    void* object = nullptr;  // the driver's media source
    void* maker = nullptr;   // the channel's frame-group maker
};

struct Driver {
    TDvrComInfo* info = nullptr;
    std::map<int, Source> sources;
    std::map<int, void*> sessions;  // PTZ and configuration sessions: temporary sources
    int next_id = 0;
};

struct Registry {
    std::mutex mutex;
    std::set<Driver*> drivers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

constexpr int kUnknown = -1;

// Looks up the live driver behind a handle; null for an unknown or released one.
Driver* driver_of(void* handle) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto* d = static_cast<Driver*>(handle);
    return registry().drivers.count(d) ? d : nullptr;
}

void* object_of(void* handle, int id) {
    Driver* d = driver_of(handle);
    if (!d) return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = d->sources.find(id);
    return it == d->sources.end() ? nullptr : it->second.object;
}

// Calls fn(info, object) for a known source, else answers fallback.
template <typename R, typename Fn>
R with_source(void* handle, int id, R fallback, Fn fn) {
    Driver* d = driver_of(handle);
    void* object = object_of(handle, id);
    if (!d || !object) return fallback;
    return fn(*d->info, object);
}

int new_session(Driver* d, void* object) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    int id = d->next_id++;
    d->sessions[id] = object;
    return id;
}

void* take_session(Driver* d, int id, bool remove) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = d->sessions.find(id);
    if (it == d->sessions.end()) return nullptr;
    void* object = it->second;
    if (remove) d->sessions.erase(it);
    return object;
}

// The frame-group maker of source id; false when the source is unknown.
bool maker_of(Driver* d, int id, void*& maker) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = d->sources.find(id);
    if (it == d->sources.end()) return false;
    maker = it->second.maker;
    return true;
}

void* make_temporary(Driver* d, unsigned long long umsid, void** config) {
    TMediaSourceInfo source;
    source.umsid = umsid;
    source.config = config;
    TMediaStreamInfo stream;
    return d->info->create_media_source(&source, &stream);
}

}  // namespace

void* drvcom_register_msb_driver(TDvrComInfo* info) {
    if (!info) return nullptr;
    auto* d = new Driver;
    d->info = info;
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().drivers.insert(d);
    return d;
}

int drvcom_unregister(void* handle) {
    Driver* d = driver_of(handle);
    if (!d) return kUnknown;
    for (auto& [id, s] : d->sources) {
        if (s.maker) d->info->delete_media_frame_maker(s.maker);
        d->info->delete_media_source(s.object);
    }
    for (auto& [id, object] : d->sessions) d->info->delete_media_source(object);
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().drivers.erase(d);
    }
    delete d;
    return 0;
}

int drvcom_get_media_source_base_capabilities(void* handle) {
    Driver* d = driver_of(handle);
    if (!d) return kUnknown;
    int count = 0;
    return d->info->get_media_source_base_capabilities(&count) ? count : kUnknown;
}

// ---- media source ----

int drvcom_create_media_source_base(void* handle, TMsbInfo* msb) {
    Driver* d = driver_of(handle);
    if (!d || !msb) return kUnknown;
    void* object = d->info->create_media_source(&msb->source, &msb->stream);
    if (!object) return kUnknown;
    void* maker = d->info->create_media_frame_maker(msb->source.nvr_channel_id);
    std::lock_guard<std::mutex> lock(registry().mutex);
    int id = d->next_id++;
    d->sources[id] = Source{object, maker};
    return id;
}

int drvcom_destroy_media_source_base(void* handle, int id) {
    Driver* d = driver_of(handle);
    if (!d) return kUnknown;
    Source s;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = d->sources.find(id);
        if (it == d->sources.end()) return kUnknown;
        s = it->second;
        d->sources.erase(it);
    }
    if (s.maker) d->info->delete_media_frame_maker(s.maker);
    d->info->delete_media_source(s.object);
    return 0;
}

int drvcom_get_stream_capabilities(void* h, int id, unsigned int* caps) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        int r = t.get_stream_capabilities(o);
        if (caps) *caps = static_cast<unsigned int>(r);
        return 0;
    });
}

int drvcom_get_multi_stream_info(void* h, int id, int* info) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.get_multi_stream_info(o, info); });
}

int drvcom_update_multi_stream_info(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.update_multi_stream_info(o); });
}

unsigned long long drvcom_get_umsid(void* h, int id) {
    return with_source(h, id, ~0ULL, [&](TDvrComInfo& t, void* o) { return t.get_umsid(o); });
}

int drvcom_get_umsid_info(void* h, int id, umsid_info_st* info) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.get_umsid_info(o, info); });
}

int drvcom_get_umsid_info_V2(void* h, int id, umsid_info_st* info, char* a, char* b, int& n) {
    return with_source(h, id, kUnknown,
                       [&](TDvrComInfo& t, void* o) { return t.get_umsid_info_V2(o, info, a, b, n); });
}

int drvcom_get_dev_info(void* h, int id, TMediaSourceDeviceInfo* info) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.get_dev_info(o, info); });
}

int drvcom_reconfig(void* h, int id, void** config, unsigned long long umsid) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.reconfig(o, config, umsid); });
}

int drvcom_reconfig_channel(void* h, int id, int stream) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.reconfig_channel(o, 0, stream); });
}

// ---- channel ----

int drvcom_start_channel(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.start_channel(o, 0); });
}
int drvcom_stop_channel(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.stop_channel(o, 0); });
}
int drvcom_cancel_start_channel(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.cancel_start_channel(o, 0); });
}
int drvcom_new_start_channel(void* h, int id) { return drvcom_start_channel(h, id); }
int drvcom_new_stop_channel(void* h, int id) { return drvcom_stop_channel(h, id); }
int drvcom_new_cancel_start_channel(void* h, int id) { return drvcom_cancel_start_channel(h, id); }

int drvcom_open_channel(void* h, int id, int stream) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.open_channel(o, 0, stream); });
}
int drvcom_close_channel(void* h, int id, int stream) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.close_channel(o, 0, stream); });
}
int drvcom_cancel_open_channel(void* h, int id, int stream) {
    return with_source(h, id, kUnknown,
                       [&](TDvrComInfo& t, void* o) { return t.cancel_open_channel(o, 0, stream); });
}

int drvcom_read_channel_stream(void* h, int id, int stream, unsigned char* buf, int len) {
    return drvcom_read_stream_data(h, id, stream, buf, len);
}

int drvcom_get_channel_status(void*, int, media_channel_info_st*) { return HOST_ERR_NOT_SUPPORTED; }

// ---- media stream ----

int drvcom_start_media_stream(void* h, int id, int stream) { return drvcom_open_channel(h, id, stream); }
int drvcom_stop_media_stream(void* h, int id, int stream) { return drvcom_close_channel(h, id, stream); }

int drvcom_media_stream_control(void* h, int id, int stream, media_channel_stream_ctrl_st* ctrl) {
    return with_source(h, id, kUnknown,
                       [&](TDvrComInfo& t, void* o) { return t.media_stream_control(o, 0, stream, ctrl); });
}

int drvcom_get_stream_status(void*, int, int, int*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_get_status_info(void*, int, int, int*, int*, int*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_get_status_info_v2(void*, int, int, media_channel_stream_status_info_st*) {
    return HOST_ERR_NOT_SUPPORTED;
}

int drvcom_is_stream_data_available(void* h, int id, int stream) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        int available = 0;
        int r = t.is_stream_data_available(o, 0, static_cast<unsigned long long>(static_cast<long long>(stream)),
                                           &available);
        return r != 0 ? r : available;
    });
}

int drvcom_read_stream_data(void* h, int id, int stream, unsigned char* buf, int len) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        return t.read_stream_data(o, 0, static_cast<unsigned long long>(static_cast<long long>(stream)), buf, len);
    });
}

// ---- frame-group maker ----

// packet is the delivered TSharedObject*, frame receives the finished packed frame (TSharedObject**).
int drvcom_feed_data_to_frame_group_maker(void* h, int id, int stream, long long* packet, long long* frame,
                                          int flags) {
    Driver* d = driver_of(h);
    void* maker = nullptr;
    if (!d || !maker_of(d, id, maker)) return kUnknown;
    return d->info->feed_maker(maker, static_cast<unsigned long long>(static_cast<long long>(stream)),
                               reinterpret_cast<TSharedObject*>(packet), reinterpret_cast<TSharedObject**>(frame),
                               flags);
}

int drvcom_flush_frame_group_maker(void* h, int id, int stream, long long* frame) {
    Driver* d = driver_of(h);
    void* maker = nullptr;
    if (!d || !maker_of(d, id, maker)) return kUnknown;
    return d->info->flush_maker(maker, static_cast<unsigned long long>(static_cast<long long>(stream)),
                                reinterpret_cast<TSharedObject**>(frame));
}

void* drvcom_driver_of(TDvrComInfo* table) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (Driver* d : registry().drivers)
        if (d->info == table) return d;
    return nullptr;
}

// ---- recording file generator: drivers of this host have none ----

int drvcom_create_recording_file_generator(void*, int, int, TRecorder*, void**) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_feed_data_to_recording_file_generator(void*, int, int, long long*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_request_recording_file_generator_to_reset(void*, int) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_request_recording_file_generator_to_make_play_tmp_file(void*, int, char*) {
    return HOST_ERR_NOT_SUPPORTED;
}
int drvcom_request_recording_file_generator_to_get_key_frame(void*, int, date_st*, date_st*, unsigned char*, int) {
    return HOST_ERR_NOT_SUPPORTED;
}
int drvcom_request_recording_file_generator_to_get_cur_index_table(void*, int, unsigned char*, int) {
    return HOST_ERR_NOT_SUPPORTED;
}

// ---- pan, tilt and zoom: a session is a temporary source ----

int drvcom_ptz_open(void* h, unsigned long long umsid, void** config, int a, int b, char* text) {
    Driver* d = driver_of(h);
    if (!d) return kUnknown;
    void* object = make_temporary(d, umsid, config);
    if (!object) return kUnknown;
    int r = d->info->ptz_start(object, umsid, config, a, b, text);
    if (r < 0) {
        d->info->delete_media_source(object);
        return r;
    }
    return new_session(d, object);
}

int drvcom_ptz_close(void* h, int session) {
    Driver* d = driver_of(h);
    void* object = d ? take_session(d, session, true) : nullptr;
    if (!object) return kUnknown;
    d->info->delete_media_source(object);
    return 0;
}

int drvcom_ptz_next(void* h, int session, int* a, int* b) {
    Driver* d = driver_of(h);
    void* object = d ? take_session(d, session, false) : nullptr;
    return object ? d->info->ptz_next(object, a, b) : kUnknown;
}

int drvcom_ptz_get_result(void* h, int session, void* result, int* len) {
    Driver* d = driver_of(h);
    void* object = d ? take_session(d, session, false) : nullptr;
    return object ? d->info->ptz_get_result(object, result, len) : kUnknown;
}

// ---- events ----

// One event action on a temporary source: set, then start (action 1) or stop (any other).
int drvcom_request_event_action(void* h, TMediaSourceInfo* info, int a, int b, int c, int action, void** config) {
    Driver* d = driver_of(h);
    if (!d || !info) return kUnknown;
    TMediaStreamInfo stream;
    void* object = d->info->create_media_source(info, &stream);
    if (!object) return kUnknown;
    int r = d->info->set_event(object, a, b, c, config);
    if (r == 0) r = action == 1 ? d->info->start_event(object) : d->info->stop_event(object);
    d->info->delete_media_source(object);
    return r;
}

int drvcom_new_set_event(void* h, int id, int a, int c, void** config) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.set_event(o, a, 0, c, config); });
}
int drvcom_new_start_event(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.start_event(o); });
}
int drvcom_new_stop_event(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.stop_event(o); });
}

// ---- configuration ----

int drvcom_open_dynamic_cfg_session(void* h, unsigned long long umsid, void** config, int& session) {
    Driver* d = driver_of(h);
    if (!d) return kUnknown;
    void* object = make_temporary(d, umsid, config);
    if (!object) return kUnknown;
    session = new_session(d, object);
    return 0;
}

int drvcom_close_dynamic_cfg_session(void* h, int session) { return drvcom_ptz_close(h, session); }

int drvcom_check_constraint(void* h, int id, int a, int b, int c, int e, bool& ok) {
    return with_source(h, id, kUnknown,
                       [&](TDvrComInfo& t, void* o) { return t.check_constraint(o, a, b, c, e, ok); });
}

int drvcom_check_constraint_V2(void* h, int id, int a, int b, int c, int e, bool& ok, int f, int g) {
    return with_source(h, id, kUnknown,
                       [&](TDvrComInfo& t, void* o) { return t.check_constraint_V2(o, a, b, c, e, ok, f, g); });
}

int drvcom_get_multi_stream_def_values(void* h, int id, unsigned long long umsid, void** config, int a,
                                       string_list& values) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        return t.get_multi_stream_def_values(o, umsid, config, a, values);
    });
}

int drvcom_get_all_media_property_value(void* h, int id, unsigned long long umsid, void** config, int a, int b,
                                        string_list names, string_list& values) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        return t.get_all_media_property_value(o, umsid, config, a, b, names, values);
    });
}
