// The callback-table entries that serve the camera object. Each tests its
// object for null (answering as the table says), then makes exactly one call
// on it with the remaining arguments in their order.
#include "drv_main/source_entries.h"

#include "drv_main/channel_record.h"
#include "host/log.h"
#include "pelco/pelco.h"

namespace {

TPelcoMediaSource* source(void* object) { return static_cast<TPelcoMediaSource*>(object); }

// A stream number handed on as unsigned long long keeps its sign: -1 becomes all ones.
unsigned long long widen(int stream) { return static_cast<unsigned long long>(static_cast<long long>(stream)); }

}  // namespace

unsigned long long* get_media_source_base_capabilities(int* count) {
    return count ? TPelcoMediaSource::get_supported_umsids(count) : nullptr;
}

void* create_media_source(TMediaSourceInfo* source_info, TMediaStreamInfo* stream_info) {
    return new TPelcoMediaSource(source_info, stream_info);
}

int get_channel_id(void* object) { return object ? source(object)->GetNvrChannelId() : -1; }

void delete_media_source(void* object) { delete source(object); }

void delete_file_generator(void*) {}

int get_stream_capabilities(void* object) { return object ? source(object)->GetStreamCapabilities2() : 0; }

int get_multi_stream_info(void* object, int* info) {
    if (!object) return 0;
    return info ? source(object)->GetMultiStreamInfo2(info) : -1;
}

void* create_file_generator(void**) { return nullptr; }

namespace {

// Writes the channel's record line before the open or close is attempted, so
// an open that then fails is recorded too; a record that cannot be written
// costs one log line and nothing else.
void record_channel(TPelcoMediaSource* s, unsigned long long stream, int open_flag) {
    int flag = (s->IsUserStreamingMode() ? RECORD_FLAG_USER_STREAMING : 0) + open_flag;
    if (record_open_closechannel_time(s->GetNvrChannelId(), stream, flag) != 0)
        log_Debug("drv_main::channel:%d open file error", s->GetNvrChannelId());
}

}  // namespace

int open_channel(void* object, int host_arg, int stream) {
    if (!object) return -1;
    unsigned long long wide = widen(stream);
    record_channel(source(object), wide, RECORD_FLAG_OPEN);
    return source(object)->OpenChannel(host_arg, wide);
}

int close_channel(void* object, int host_arg, int stream) {
    if (!object) return 0;
    unsigned long long wide = widen(stream);
    record_channel(source(object), wide, 0);
    return source(object)->CloseChannel(host_arg, wide);
}

int cancel_open_channel(void* object, int host_arg, int stream) {
    return object ? source(object)->CancelOpenChannel(host_arg, widen(stream)) : -1;
}

char* get_ip_address(void* object) { return object ? source(object)->GetIpAaddress() : nullptr; }

int feed_file_generator(void*, TSharedObject*) { return 0; }
void reset_file_generator(void*) {}
int make_play_tmp_file_by_file_generator(void*, char*) { return 0; }
int get_key_frame_by_file_generator(void*, date_st*, date_st*, unsigned char*, int) { return 0; }
int get_cur_index_table_by_file_generator(void*, unsigned char*, int) { return 0; }

int is_stream_data_available(void* object, int host_arg, unsigned long long stream, int* available) {
    // The method takes the int by reference: a null pointer has nothing to refer to.
    if (!object) return 0;
    if (!available) return -1;
    return source(object)->IsStreamDataAvailable(host_arg, stream, *available);
}

void notify_end_of_data(void* object, int host_arg, unsigned long long stream) {
    if (object) source(object)->NotifyEndOfRead(host_arg, stream);
}

int read_stream_data(void* object, int host_arg, unsigned long long stream, unsigned char* buf, int len) {
    return object && buf ? source(object)->ReadStreamData(host_arg, stream, buf, len) : -1;
}

// The next entries require a live object from the host; a null one answers -1
// like their twins rather than crashing the host.
int start_channel(void* object, int arg) { return object ? source(object)->StartChannel(arg) : -1; }
int stop_channel(void* object, int arg) { return object ? source(object)->StopChannel(arg) : -1; }
int cancel_start_channel(void* object, int arg) { return object ? source(object)->CancelStartChannel(arg) : -1; }

int get_all_media_property_value(void* object, unsigned long long umsid, void** config, int a, int b, string_list names,
                                 string_list& values) {
    if (!object) return -1;
    return source(object)->GetAllMediaPropertyValues(umsid, config, a, b, names, values);
}

int get_multi_stream_def_values(void* object, unsigned long long umsid, void** config, int a, string_list& values) {
    return object ? source(object)->GetAllMediaPropertyDefValues(umsid, config, a, values) : -1;
}

int set_event(void* object, int a, int b, int c, void** config) {
    if (!object) return -1;
    TPelcoMediaSource* s = source(object);
    log_Debug("drv_main::set_event push_mode=[%d] 111", s->push_mode);
    if (s->push_mode == 1) return s->PushSetEvent(a, c, config);
    return s->SetEvent(a, b, c, config);
}

int start_event(void* object) {
    if (!object) return -1;
    TPelcoMediaSource* s = source(object);
    // Asked first in every mode: it also publishes the trigger method to the host.
    if (s->GetEventType() < 0) log_Debug("drv_main::channel:%d GetEventType fial", s->GetNvrChannelId());
    log_Debug("drv_main::start_event push_mode=[%d] 111", s->push_mode);
    if (s->push_mode == 1) return s->PushStartEvent();
    return s->StartEvent();
}

int stop_event(void* object) {
    if (!object) return -1;
    TPelcoMediaSource* s = source(object);
    log_Debug("drv_main::stop_event push_mode=[%d]", s->push_mode);
    if (s->push_mode == 1) return s->PushStopEvent();
    return s->StopEvent();
}

std::string get_id_string(void* object, unsigned long long umsid, void** config) {
    return object ? source(object)->get_id_string(umsid, config) : std::string();
}

int ptz_start(void* object, unsigned long long umsid, void** config, int a, int b, char* text) {
    return object ? source(object)->PtzStart(umsid, config, a, b, text) : -1;
}

// The host's PTZ session answers through these pointers.
int ptz_next(void* object, int* a, int* b) { return object && a && b ? source(object)->PtzNext(a, b) : -1; }

int ptz_get_result(void* object, void* result, int* len) {
    return object && result && len ? source(object)->PtzGetResult(result, len) : -1;
}

void set_recorder(void*, TRecorder*) {}

int get_umsid_info(void* object, umsid_info_st* info) { return object ? source(object)->GetUmsidInfo(info) : -1; }

int get_umsid_info_V2(void* object, umsid_info_st* info, char* a, char* b, int& n) {
    return object ? source(object)->GetUmsidInfo_V2(info, a, b, n) : -1;
}

int check_constraint_V2(void* object, int a, int b, int c, int d, bool& ok, int e, int f) {
    return object ? source(object)->CheckConstraint_V2(a, b, c, d, ok, e, f) : -1;
}

int get_dev_info(void* object, TMediaSourceDeviceInfo* info) { return object ? source(object)->GetDevInfo(info) : -1; }

int check_constraint(void* object, int a, int b, int c, int d, bool& ok) {
    return object ? source(object)->CheckConstraint(a, b, c, d, ok) : -1;
}

int media_stream_control(void* object, int host_arg, int stream, media_channel_stream_ctrl_st* ctrl) {
    return object ? source(object)->MediaStreamControl(host_arg, widen(stream), ctrl) : -1;
}

unsigned long long get_umsid(void* object) { return object ? source(object)->GetChannelUmsid() : ~0ULL; }

int update_multi_stream_info(void* object) { return object ? source(object)->UpdateMultiStreamInfo() : -1; }

int reconfig(void* object, void** config, unsigned long long umsid) {
    return object ? source(object)->reconfig(config, umsid) : -1;
}

int reconfig_channel(void* object, int host_arg, int stream) {
    return object ? source(object)->ReconfigChannel(host_arg, widen(stream)) : -1;
}
