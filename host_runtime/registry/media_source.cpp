// The host's media-source class chain: the host methods behind the virtual
// slots that the driver does not fill, and the channel methods that call the
// driver's hooks. Services this stand-in does not offer answer
// HOST_ERR_NOT_SUPPORTED.
#include "host/media_source.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "host/xmltree.h"
#include "host_runtime/registry/stand_in_media_source.h"

// ---- TMediaSource ----

TMediaSource::TMediaSource() = default;
TMediaSource::~TMediaSource() = default;

int TMediaSource::GetStreamCapabilities2() { return GetStreamCapabilities(); }

int TMediaSource::GetAllMediaPropertyValues(unsigned long long, void**, int, int, string_list, string_list&) {
    return HOST_ERR_NOT_SUPPORTED;
}

int TMediaSource::GetAllMediaPropertyDefValues(unsigned long long, void**, int, string_list&) {
    return HOST_ERR_NOT_SUPPORTED;
}

int TMediaSource::GetMultiStreamInfo2(int* info) { return GetMultiStreamInfo(info); }

int TMediaSource::GetMultiStreamInfo(int* info) {
    if (info) *info = 1;  // one video stream
    return 0;
}

int TMediaSource::GetNvrChannelInfo(int& channel, char* text, int size) {
    // The channel number is filled in even when the caller gives no text buffer.
    channel = nvr_channel_id;
    if (text && size > 0) nstrcpy(text, nvr_channel_info, size);
    return 0;
}

int TMediaSource::GetRecordingStreamInfo(char* text, int& size) {
    // size is the room on entry and the length on return, so the text must be ended before size is
    // set to 0.
    if (text && size > 0) text[0] = '\0';
    size = 0;
    return 0;
}

// The stand-in host has no user streaming mode.
namespace {
// Atomic, so the switch can be thrown while other threads are asking, without a lock.
std::atomic<bool> user_streaming_mode_supported{false};
}

void host_set_user_streaming_mode_supported(bool supported) { user_streaming_mode_supported = supported; }

bool TMediaSource::__UserStreamingModeSupported() { return user_streaming_mode_supported; }

namespace {

// Pixels of each resolution code of the host's video_size enumeration.
constexpr int kPixels[] = {
    320 * 176,  320 * 176,  320 * 240,   320 * 256,   352 * 240,   352 * 288, 480 * 272,
    480 * 368,  640 * 352,  640 * 480,   640 * 512,   704 * 480,   704 * 576, 800 * 608,
    1280 * 720, 1280 * 960, 1280 * 1024, 1600 * 1200, 1920 * 1080, 800 * 448,
};

}  // namespace

// Bytes of one compressed frame: a tenth of a byte per pixel at quality 0, a
// twentieth more per quality step, so the estimate grows with both codes.
int TMediaSource::EstimatedVideoFrameSize(unsigned long long, int resolution, int quality) {
    // Counted from the table, so a code appended to kPixels is accepted without a change here.
    constexpr int kCodes = static_cast<int>(sizeof kPixels / sizeof kPixels[0]);
    // An unknown code is estimated as code 5, 352 x 288, rather than refused; quality is clamped
    // to 0..23 instead.
    if (resolution < 0 || resolution >= kCodes) resolution = 5;
    if (quality < 0) quality = 0;
    if (quality > 23) quality = 23;
    // Multiplying before dividing keeps the fraction: code 5 at quality 10 gives 101376 * 12 / 20
    // = 60825 bytes. The largest case, 1920 x 1080 at quality 23, gives 2592000, so the cast to
    // int loses nothing.
    long long bytes = static_cast<long long>(kPixels[resolution]) * (2 + quality) / 20;
    return static_cast<int>(bytes);
}

// ---- TNetMediaSource ----

TNetMediaSource::TNetMediaSource() = default;
TNetMediaSource::~TNetMediaSource() = default;

// Starting reports success without doing anything; the refusal comes from PtzNext and
// PtzGetResult.
int TNetMediaSource::PtzStart(unsigned long long, void**, int, int, char*) { return 0; }
int TNetMediaSource::PtzNext(int*, int*) { return HOST_ERR_NOT_SUPPORTED; }
int TNetMediaSource::PtzGetResult(void*, int*) { return HOST_ERR_NOT_SUPPORTED; }

std::string TNetMediaSource::get_id_string(unsigned long long umsid, void**) {
    char text[64];
    // The id takes up to 20 digits and the slash one more, which leaves 42 characters for the
    // address before snprintf cuts the text at 63.
    std::snprintf(text, sizeof text, "%s/%llu", ip_address.c_str(), umsid);
    return text;
}

int TNetMediaSource::GetPtzNetxCgiReq(int, char*, int, char*, int, int*) { return HOST_ERR_NOT_SUPPORTED; }
int TNetMediaSource::ProcPtzCgiReq(int, int, int, char*, char*, int, bool&) { return HOST_ERR_NOT_SUPPORTED; }
int TNetMediaSource::ProcPtzCgiReq(int, int, int, char*, char*, int) { return HOST_ERR_NOT_SUPPORTED; }
int TNetMediaSource::GetHttpVersion() { return 11; }
bool TNetMediaSource::SupportAdminUser() { return false; }
const char* TNetMediaSource::GetAdminPassword() { return ""; }
const char* TNetMediaSource::GetPtzExtraReq() { return ""; }
int TNetMediaSource::ConvSetPresetArg(char*) { return HOST_ERR_NOT_SUPPORTED; }
int TNetMediaSource::MakePresetArg(char*, int, char*) { return HOST_ERR_NOT_SUPPORTED; }

// ---- TIpCameraSource ----

TIpCameraSource::TIpCameraSource() = default;

// Only the channel id is read from the configuration; the modes and the channel text that the
// other constructor copies stay as the class initialises them.
TIpCameraSource::TIpCameraSource(unsigned long long, void** config) {
    nvr_channel_id = xmltree_get_int(config, -1, "src_property_list", "nvr_channel_id", nullptr);
}

TIpCameraSource::TIpCameraSource(TMediaSourceInfo* source_info, TMediaStreamInfo*) {
    // Without a source description the object stays as a default-constructed one. The stream
    // description is not used at all.
    if (!source_info) return;
    nvr_channel_id = source_info->nvr_channel_id;
    nstrcpy(nvr_channel_info, source_info->nvr_channel_info, sizeof nvr_channel_info);
    push_mode = source_info->push_mode;
    streaming_mode = source_info->streaming_mode;
    multi_streaming_mode = source_info->multi_streaming_mode;
}

TIpCameraSource::~TIpCameraSource() = default;

// The calls from here to ReadStreamData drop their first argument and pass on to the driver's
// hooks, whose result comes back unchanged. Opening, closing and cancelling an open name a stream;
// starting and stopping act on the whole channel.
int TIpCameraSource::OpenChannel(int, unsigned long long stream) { return __OpenChannel(stream); }
int TIpCameraSource::CloseChannel(int, unsigned long long stream) { return __CloseChannel(stream); }
int TIpCameraSource::CancelOpenChannel(int, unsigned long long stream) { return __CancelOpenChannel(stream); }
int TIpCameraSource::StartChannel(int) { return __StartChannel(); }
int TIpCameraSource::StopChannel(int) { return __StopChannel(); }
int TIpCameraSource::CancelStartChannel(int) { return __CancelStartChannel(); }

int TIpCameraSource::IsStreamDataAvailable(int, unsigned long long stream, int& available) {
    // This hook takes the stream as an int, so the number is narrowed here, while the read below
    // passes it on in full.
    return __IsStreamDataAvailable(static_cast<int>(stream), available);
}

int TIpCameraSource::ReadStreamData(int, unsigned long long stream, unsigned char* buf, int len) {
    return __ReadStreamData(stream, buf, len);
}

int TIpCameraSource::GetOneSnapshot(unsigned long long, void**, unsigned char*, int, bool& done) {
    // Set before refusing, so a caller that looks at the flag without checking the result does not
    // read an unset value.
    done = false;
    return HOST_ERR_NOT_SUPPORTED;
}

int TIpCameraSource::GetOneSnapshot2(unsigned long long, void**, unsigned char*, int, char*, int, bool& done) {
    done = false;
    return HOST_ERR_NOT_SUPPORTED;
}

namespace {
// Guards the record below, which PushSetEvent writes and host_last_push_set_event copies.
std::mutex push_set_event_mutex;
HostPushSetEventCall last_push_set_event;
}  // namespace

// Returns a copy made under the lock, so all its fields belong to the same call. The source and
// config pointers in it keep nothing alive: compare them, but do not follow them once their owners
// may be gone.
HostPushSetEventCall host_last_push_set_event() {
    std::lock_guard<std::mutex> lock(push_set_event_mutex);
    return last_push_set_event;
}

int TIpCameraSource::PushSetEvent(int first, int second, void** config) {
    std::lock_guard<std::mutex> lock(push_set_event_mutex);
    // The count adds up over all sources, while the other fields are overwritten by each call.
    last_push_set_event.calls++;
    last_push_set_event.source = this;
    last_push_set_event.first = first;
    last_push_set_event.second = second;
    last_push_set_event.config = config;
    return HOST_ERR_NOT_SUPPORTED;
}
int TIpCameraSource::PushStartEvent() { return HOST_ERR_NOT_SUPPORTED; }
int TIpCameraSource::PushStopEvent() { return HOST_ERR_NOT_SUPPORTED; }
int TIpCameraSource::PushTestAvailability(unsigned long long, void**) { return HOST_ERR_NOT_SUPPORTED; }
