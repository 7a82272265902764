// The host's driver registry: keeps each registered callback table, makes the
// driver's objects through it, names each camera object by an int source id,
// and dispatches every drvcom_* call to the table's entry with that object.
#include "host/drvcom.h"

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "host/log.h"

namespace {

// A recorder calls from many threads at once (one per channel, plus control
// commands), so a destroy may meet calls on the same object. Every call holds
// a use of the object it reaches; a destroy first makes the object unknown to
// new calls, then waits until the calls in flight have returned.
//
// A recorder also stops a channel from a control thread while the channel's
// reader thread is reading, so the calls that make, end or read a connection
// run one at a time per source (lifecycle); queries and control stay
// concurrent. The lock is recursive: a driver that calls back into the same
// source from inside such a call would otherwise wait on itself.
struct Source {
    void* object = nullptr;  // the driver's media source
    void* maker = nullptr;   // the channel's frame-group maker
    int calls = 0;           // calls in flight on this source
    std::recursive_mutex lifecycle;
};

struct Driver {
    TDvrComInfo* info = nullptr;
    std::map<int, std::shared_ptr<Source>> sources;
    std::map<int, std::shared_ptr<Source>> sessions;  // PTZ and configuration sessions: temporary sources
    int next_id = 0;
    int calls = 0;  // calls in flight through this driver
};

// Handles are numbers from a count that never goes back, not addresses: a
// freed driver's address may be handed to the next registration, and a stale
// handle would then reach that driver.
struct Registry {
    std::mutex mutex;
    std::condition_variable idle;  // a use count fell
    std::map<uintptr_t, Driver*> drivers;
    uintptr_t next_handle = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

constexpr int kUnknown = -1;

uintptr_t handle_key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

Driver* find_driver(const void* handle) {
    auto it = registry().drivers.find(handle_key(handle));
    return it == registry().drivers.end() ? nullptr : it->second;
}

// The calls this thread is inside, innermost first, as a list through the
// call objects on its stack: a destroy or unregister from inside a call on the
// same object would wait for ever on the use that the thread itself holds.
struct CallFrame {
    const Driver* driver = nullptr;
    const Source* source = nullptr;
    CallFrame* outer = nullptr;
};
thread_local CallFrame* t_calls = nullptr;

bool this_thread_calls_driver(const Driver* d) {
    for (const CallFrame* f = t_calls; f; f = f->outer)
        if (f->driver == d) return true;
    return false;
}

bool this_thread_calls_source(const Source* s) {
    for (const CallFrame* f = t_calls; f; f = f->outer)
        if (f->source == s) return true;
    return false;
}

// Entered while the call holds its use, left before it gives the use back.
void enter(CallFrame& f, const Driver* d, const Source* s) {
    f.driver = d;
    f.source = s;
    f.outer = t_calls;
    t_calls = &f;
}
void leave(const CallFrame& f) { t_calls = f.outer; }

// A use of a registered driver for the length of one call; empty for an
// unknown or released handle.
class DriverCall {
public:
    explicit DriverCall(void* handle) {
        std::lock_guard<std::mutex> lock(registry().mutex);
        Driver* d = find_driver(handle);
        if (!d) return;
        driver_ = d;
        ++driver_->calls;
        enter(frame_, d, nullptr);
    }
    ~DriverCall() {
        if (!driver_) return;
        leave(frame_);
        std::lock_guard<std::mutex> lock(registry().mutex);
        --driver_->calls;
        registry().idle.notify_all();
    }
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;

    Driver* operator->() const { return driver_; }
    explicit operator bool() const { return driver_ != nullptr; }
    Driver* get() const { return driver_; }

private:
    Driver* driver_ = nullptr;
    CallFrame frame_;
};

// A use of one source (or session) of a driver in use; empty when the id is unknown.
class SourceCall {
public:
    SourceCall(const DriverCall& d, std::map<int, std::shared_ptr<Source>> Driver::*table, int id) {
        if (!d) return;
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto& entries = d.get()->*table;
        auto it = entries.find(id);
        if (it == entries.end()) return;
        source_ = it->second;
        ++source_->calls;
        enter(frame_, d.get(), source_.get());
    }
    ~SourceCall() {
        if (!source_) return;
        leave(frame_);
        std::lock_guard<std::mutex> lock(registry().mutex);
        --source_->calls;
        registry().idle.notify_all();
    }
    SourceCall(const SourceCall&) = delete;
    SourceCall& operator=(const SourceCall&) = delete;

    Source* operator->() const { return source_.get(); }
    explicit operator bool() const { return source_ != nullptr; }

private:
    std::shared_ptr<Source> source_;
    CallFrame frame_;
};

enum class Retired { Done, Unknown, InOwnCall };

// Takes an entry out of its table so that no new call finds it, then waits
// for the calls in flight on it. An entry that this thread is inside a call on
// stays where it is.
Retired retire(Driver* d, std::map<int, std::shared_ptr<Source>> Driver::*table, int id, std::shared_ptr<Source>& out) {
    std::unique_lock<std::mutex> lock(registry().mutex);
    auto& entries = d->*table;
    auto it = entries.find(id);
    if (it == entries.end()) return Retired::Unknown;
    if (this_thread_calls_source(it->second.get())) return Retired::InOwnCall;
    out = it->second;
    entries.erase(it);
    std::shared_ptr<Source>& s = out;
    registry().idle.wait(lock, [&] { return s->calls == 0; });
    return Retired::Done;
}

void delete_objects(TDvrComInfo& info, const Source& s) {
    if (s.maker) info.delete_media_frame_maker(s.maker);
    info.delete_media_source(s.object);
}

// Calls fn(info, object) for a known source, else answers fallback.
template <typename R, typename Fn>
R with_source(void* handle, int id, R fallback, Fn fn) {
    DriverCall d(handle);
    SourceCall s(d, &Driver::sources, id);
    if (!s) return fallback;
    return fn(*d->info, s->object);
}

// Like with_source, one at a time with the source's other lifecycle calls: a
// close waits for a read in flight, and the read after it finds the channel
// closed.
template <typename R, typename Fn>
R with_lifecycle(void* handle, int id, R fallback, Fn fn) {
    DriverCall d(handle);
    SourceCall s(d, &Driver::sources, id);
    if (!s) return fallback;
    std::lock_guard<std::recursive_mutex> serial(s->lifecycle);
    return fn(*d->info, s->object);
}

// Calls fn(info, object) for a known session, else answers kUnknown.
template <typename Fn>
int with_session(void* handle, int id, Fn fn) {
    DriverCall d(handle);
    SourceCall s(d, &Driver::sessions, id);
    if (!s) return kUnknown;
    return fn(*d->info, s->object);
}

// Files the driver's objects under a new id. When there is no memory for the
// entry, or the driver has used up its ids (an id is never handed out twice),
// they are deleted again and the answer is kUnknown.
int new_entry(Driver* d, std::map<int, std::shared_ptr<Source>> Driver::*table, void* object, void* maker) {
    try {
        auto entry = std::make_shared<Source>();
        entry->object = object;
        entry->maker = maker;
        std::lock_guard<std::mutex> lock(registry().mutex);
        if (d->next_id < INT_MAX) {
            int id = d->next_id;
            (d->*table)[id] = std::move(entry);
            ++d->next_id;
            return id;
        }
    } catch (const std::bad_alloc&) {}
    Source lost;
    lost.object = object;
    lost.maker = maker;
    delete_objects(*d->info, lost);
    return kUnknown;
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
    auto d = std::make_unique<Driver>();
    d->info = info;
    std::lock_guard<std::mutex> lock(registry().mutex);
    uintptr_t key = registry().next_handle++;
    registry().drivers[key] = d.release();
    return reinterpret_cast<void*>(key);
}

// Unknown to new calls first, then waits for the driver's calls in flight, so
// no call can meet an object that this deletes. Deleting an open source ends
// its connection: the driver's object does that when it is deleted.
int drvcom_unregister(void* handle) {
    Driver* d = nullptr;
    {
        std::unique_lock<std::mutex> lock(registry().mutex);
        d = find_driver(handle);
        if (!d) return kUnknown;
        if (this_thread_calls_driver(d)) {
            log_Console("drvcom_unregister: refused from inside a call through the same driver");
            return kUnknown;
        }
        registry().drivers.erase(handle_key(handle));
        registry().idle.wait(lock, [&] { return d->calls == 0; });
    }
    for (auto& [id, s] : d->sources) delete_objects(*d->info, *s);
    for (auto& [id, s] : d->sessions) d->info->delete_media_source(s->object);
    delete d;
    return 0;
}

int drvcom_get_media_source_base_capabilities(void* handle) {
    DriverCall d(handle);
    if (!d) return kUnknown;
    int count = 0;
    return d->info->get_media_source_base_capabilities(&count) ? count : kUnknown;
}

// ---- media source ----

int drvcom_create_media_source_base(void* handle, TMsbInfo* msb) {
    DriverCall d(handle);
    if (!d || !msb) return kUnknown;
    void* object = d->info->create_media_source(&msb->source, &msb->stream);
    if (!object) return kUnknown;
    void* maker = d->info->create_media_frame_maker(msb->source.nvr_channel_id);
    if (!maker) {
        // A source without its maker would take every packet and record nothing.
        log_Console("drvcom_create_media_source_base: channel %d has no frame maker; source not made",
                    msb->source.nvr_channel_id);
        d->info->delete_media_source(object);
        return kUnknown;
    }
    return new_entry(d.get(), &Driver::sources, object, maker);
}

// Answers kUnknown for an entry that is unknown or that this thread is inside a call on.
int retire_and_delete(void* handle, std::map<int, std::shared_ptr<Source>> Driver::*table, int id, const char* name) {
    DriverCall d(handle);
    if (!d) return kUnknown;
    std::shared_ptr<Source> s;
    Retired r = retire(d.get(), table, id, s);
    if (r == Retired::InOwnCall) log_Console("%s: refused for %d from inside a call on it", name, id);
    if (r != Retired::Done) return kUnknown;
    delete_objects(*d->info, *s);
    return 0;
}

int drvcom_destroy_media_source_base(void* handle, int id) {
    return retire_and_delete(handle, &Driver::sources, id, "drvcom_destroy_media_source_base");
}

int drvcom_get_stream_capabilities(void* h, int id, unsigned int* caps) {
    if (!caps) return kUnknown;
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        *caps = static_cast<unsigned int>(t.get_stream_capabilities(o));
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
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.get_umsid_info_V2(o, info, a, b, n); });
}

int drvcom_get_dev_info(void* h, int id, TMediaSourceDeviceInfo* info) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.get_dev_info(o, info); });
}

int drvcom_reconfig(void* h, int id, void** config, unsigned long long umsid) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.reconfig(o, config, umsid); });
}

int drvcom_reconfig_channel(void* h, int id, int stream) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.reconfig_channel(o, 0, stream); });
}

// ---- channel ----

int drvcom_start_channel(void* h, int id) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.start_channel(o, 0); });
}
int drvcom_stop_channel(void* h, int id) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.stop_channel(o, 0); });
}
int drvcom_cancel_start_channel(void* h, int id) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.cancel_start_channel(o, 0); });
}
int drvcom_new_start_channel(void* h, int id) { return drvcom_start_channel(h, id); }
int drvcom_new_stop_channel(void* h, int id) { return drvcom_stop_channel(h, id); }
int drvcom_new_cancel_start_channel(void* h, int id) { return drvcom_cancel_start_channel(h, id); }

int drvcom_open_channel(void* h, int id, int stream) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.open_channel(o, 0, stream); });
}
int drvcom_close_channel(void* h, int id, int stream) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.close_channel(o, 0, stream); });
}
int drvcom_cancel_open_channel(void* h, int id, int stream) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.cancel_open_channel(o, 0, stream); });
}

int drvcom_read_channel_stream(void* h, int id, int stream, unsigned char* buf, int len) {
    return drvcom_read_stream_data(h, id, stream, buf, len);
}

int drvcom_get_channel_status(void*, int, media_channel_info_st*) { return HOST_ERR_NOT_SUPPORTED; }

// ---- media stream ----

int drvcom_start_media_stream(void* h, int id, int stream) { return drvcom_open_channel(h, id, stream); }
int drvcom_stop_media_stream(void* h, int id, int stream) { return drvcom_close_channel(h, id, stream); }

int drvcom_media_stream_control(void* h, int id, int stream, media_channel_stream_ctrl_st* ctrl) {
    return with_lifecycle(h, id, kUnknown,
                          [&](TDvrComInfo& t, void* o) { return t.media_stream_control(o, 0, stream, ctrl); });
}

int drvcom_get_stream_status(void*, int, int, int*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_get_status_info(void*, int, int, int*, int*, int*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_get_status_info_v2(void*, int, int, media_channel_stream_status_info_st*) { return HOST_ERR_NOT_SUPPORTED; }

int drvcom_is_stream_data_available(void* h, int id, int stream) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        int available = 0;
        int r = t.is_stream_data_available(o, 0, static_cast<unsigned long long>(static_cast<long long>(stream)),
                                           &available);
        return r != 0 ? r : available;
    });
}

int drvcom_read_stream_data(void* h, int id, int stream, unsigned char* buf, int len) {
    return with_lifecycle(h, id, kUnknown, [&](TDvrComInfo& t, void* o) {
        return t.read_stream_data(o, 0, static_cast<unsigned long long>(static_cast<long long>(stream)), buf, len);
    });
}

// ---- frame-group maker ----

// packet is the delivered TSharedObject*, frame receives the finished packed frame (TSharedObject**).
int drvcom_feed_data_to_frame_group_maker(void* h, int id, int stream, long long* packet, long long* frame, int flags) {
    DriverCall d(h);
    SourceCall s(d, &Driver::sources, id);
    if (!s) return kUnknown;
    return d->info->feed_maker(s->maker, static_cast<unsigned long long>(static_cast<long long>(stream)),
                               reinterpret_cast<TSharedObject*>(packet), reinterpret_cast<TSharedObject**>(frame),
                               flags);
}

int drvcom_flush_frame_group_maker(void* h, int id, int stream, long long* frame) {
    DriverCall d(h);
    SourceCall s(d, &Driver::sources, id);
    if (!s) return kUnknown;
    return d->info->flush_maker(s->maker, static_cast<unsigned long long>(static_cast<long long>(stream)),
                                reinterpret_cast<TSharedObject**>(frame));
}

void* drvcom_driver_of(TDvrComInfo* table) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (const auto& [key, d] : registry().drivers)
        if (d->info == table) return reinterpret_cast<void*>(key);
    return nullptr;
}

// ---- recording file generator: drivers of this host have none ----

int drvcom_create_recording_file_generator(void*, int, int, TRecorder*, void**) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_feed_data_to_recording_file_generator(void*, int, int, long long*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_request_recording_file_generator_to_reset(void*, int) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_request_recording_file_generator_to_make_play_tmp_file(void*, int, char*) { return HOST_ERR_NOT_SUPPORTED; }
int drvcom_request_recording_file_generator_to_get_key_frame(void*, int, date_st*, date_st*, unsigned char*, int) {
    return HOST_ERR_NOT_SUPPORTED;
}
int drvcom_request_recording_file_generator_to_get_cur_index_table(void*, int, unsigned char*, int) {
    return HOST_ERR_NOT_SUPPORTED;
}

// ---- pan, tilt and zoom: a session is a temporary source ----

int drvcom_ptz_open(void* h, unsigned long long umsid, void** config, int a, int b, char* text) {
    DriverCall d(h);
    if (!d) return kUnknown;
    void* object = make_temporary(d.get(), umsid, config);
    if (!object) return kUnknown;
    int r = d->info->ptz_start(object, umsid, config, a, b, text);
    if (r < 0) {
        d->info->delete_media_source(object);
        return r;
    }
    return new_entry(d.get(), &Driver::sessions, object, nullptr);
}

int drvcom_ptz_close(void* h, int session) {
    return retire_and_delete(h, &Driver::sessions, session, "drvcom_ptz_close");
}

int drvcom_ptz_next(void* h, int session, int* a, int* b) {
    return with_session(h, session, [&](TDvrComInfo& t, void* o) { return t.ptz_next(o, a, b); });
}

int drvcom_ptz_get_result(void* h, int session, void* result, int* len) {
    return with_session(h, session, [&](TDvrComInfo& t, void* o) { return t.ptz_get_result(o, result, len); });
}

// ---- events ----

// One event action on a temporary source: set, then start (action 1) or stop (any other).
int drvcom_request_event_action(void* h, TMediaSourceInfo* info, int a, int b, int c, int action, void** config) {
    DriverCall d(h);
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
    DriverCall d(h);
    if (!d) return kUnknown;
    void* object = make_temporary(d.get(), umsid, config);
    if (!object) return kUnknown;
    int id = new_entry(d.get(), &Driver::sessions, object, nullptr);
    if (id < 0) return kUnknown;
    session = id;
    return 0;
}

int drvcom_close_dynamic_cfg_session(void* h, int session) { return drvcom_ptz_close(h, session); }

int drvcom_check_constraint(void* h, int id, int a, int b, int c, int e, bool& ok) {
    return with_source(h, id, kUnknown, [&](TDvrComInfo& t, void* o) { return t.check_constraint(o, a, b, c, e, ok); });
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
