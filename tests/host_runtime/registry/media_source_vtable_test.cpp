// The host calls a camera object by virtual slot. This test calls every slot
// of the media-source chain by its index, the way the host does, on an
// object whose overrides record their names, so any reordering of the host
// declarations fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/media_source.h"
#include "tests/support/virtual_slot.h"

namespace {

using ull = unsigned long long;
int g_int = 0;
bool g_bool = false;
string_list g_list;

// slot, result type, method, parameter types, arguments for the call by slot
#define MEDIA_SOURCE_SLOTS(X)                                                                                    \
    X(2, void, display_status, (FILE*, void*, int&, int), (nullptr, nullptr, g_int, 0))                          \
    X(3, int, GetNumOfChannel, (), ())                                                                           \
    X(4, int, OpenChannel, (int, ull), (0, 1ULL))                                                                \
    X(5, int, CloseChannel, (int, ull), (0, 1ULL))                                                               \
    X(6, int, CancelOpenChannel, (int, ull), (0, 1ULL))                                                          \
    X(7, int, GetStreamCapabilities, (), ())                                                                     \
    X(8, int, StartChannel, (int), (0))                                                                          \
    X(9, int, StopChannel, (int), (0))                                                                           \
    X(10, int, CancelStartChannel, (int), (0))                                                                   \
    X(11, int, GetStreamCapabilities2, (), ())                                                                   \
    X(12, bool, IsAutoStreamingMode, (), ())                                                                     \
    X(13, bool, IsUserStreamingMode, (), ())                                                                     \
    X(14, bool, IsMultiStreamingMode, (), ())                                                                    \
    X(15, int, GetAllMediaPropertyValues, (ull, void**, int, int, string_list, string_list&),                    \
      (0ULL, nullptr, 0, 0, string_list(), g_list))                                                              \
    X(16, int, GetAllMediaPropertyDefValues, (ull, void**, int, string_list&), (0ULL, nullptr, 0, g_list))       \
    X(17, int, GetMultiStreamInfo2, (int*), (&g_int))                                                            \
    X(18, bool, UserStreamingModeSupported, (), ())                                                              \
    X(19, int, GetStreamCapabilities, (bool&, int&), (g_bool, g_int))                                            \
    X(20, long long, GetUserModeMultiStreamInfo, (int*), (&g_int))                                               \
    X(21, int, GetMultiStreamInfo, (int*), (&g_int))                                                             \
    X(22, int, QueryChannelName, (int), (0))                                                                     \
    X(23, int, IsStreamDataAvailable, (int, ull, int&), (0, 1ULL, g_int))                                        \
    X(24, int, ReadStreamData, (int, ull, unsigned char*, int), (0, 1ULL, nullptr, 0))                           \
    X(25, int, NotifyEndOfRead, (int, ull), (0, 1ULL))                                                           \
    X(26, int, VideoSourceControl, (std::string), (std::string()))                                               \
    X(27, int, Control, (void**), (nullptr))                                                                     \
    X(28, int, TestAvailability, (void**), (nullptr))                                                            \
    X(29, int, TestEdgeSetting, (ull, void**, TEdgeSettingInfo*), (0ULL, nullptr, nullptr))                      \
    X(30, int, SetEdgeConfig, (ull, void**), (0ULL, nullptr))                                                    \
    X(31, int, GetUmsidInfo, (umsid_info_st*), (nullptr))                                                        \
    X(32, int, GetUmsidInfo_V2, (umsid_info_st*, char*, char*, int&), (nullptr, nullptr, nullptr, g_int))        \
    X(33, int, CheckConstraint_V2, (int, int, int, int, bool&, int, int), (0, 0, 0, 0, g_bool, 0, 0))            \
    X(34, int, CheckConstraint, (int, int, int, int, bool&), (0, 0, 0, 0, g_bool))                               \
    X(35, int, SetEvent, (int, void**), (0, nullptr))                                                            \
    X(36, int, StartEvent, (), ())                                                                               \
    X(37, int, StopEvent, (), ())                                                                                \
    X(38, int, GetEventType, (), ())                                                                             \
    X(39, int, GetNvrChannelInfo, (int&, char*, int), (g_int, nullptr, 0))                                       \
    X(40, int, GetNvrChannelId, (), ())                                                                          \
    X(41, ull, GetChannelUmsid, (), ())                                                                          \
    X(42, char*, GetIpAaddress, (), ())                                                                          \
    X(43, int, PtzGetExecterType, (), ())                                                                        \
    X(44, int, PtzStart, (ull, void**, int, int, char*), (0ULL, nullptr, 0, 0, nullptr))                         \
    X(45, int, PtzNext, (int*, int*), (nullptr, nullptr))                                                        \
    X(46, int, PtzGetResult, (void*, int*), (nullptr, nullptr))                                                  \
    X(47, int, GetOneSnapshot, (ull, void**, unsigned char*, int, bool&), (0ULL, nullptr, nullptr, 0, g_bool))   \
    X(48, int, SendAudioData, (ull, void**, FILE*), (0ULL, nullptr, nullptr))                                    \
    X(49, int, MediaStreamControl, (int, ull, media_channel_stream_ctrl_st*), (0, 0ULL, nullptr))                \
    X(50, int, GetCodec, (ull, int, int*), (0ULL, 0, nullptr))                                                   \
    X(51, int, GetDevInfo, (TMediaSourceDeviceInfo*), (nullptr))                                                 \
    X(52, int, UpdateMultiStreamInfo, (), ())                                                                    \
    X(53, int, reconfig, (void**, ull), (nullptr, 0ULL))                                                         \
    X(54, int, ReconfigChannel, (int, ull), (0, 0ULL))                                                           \
    X(55, int, f_max, (ull, int), (0ULL, 0))                                                                     \
    X(56, int, f_min, (ull, int), (0ULL, 0))                                                                     \
    X(57, int, f_mid, (ull, int), (0ULL, 0))                                                                     \
    X(58, int, f_max_mpeg4, (ull, int), (0ULL, 0))                                                               \
    X(59, int, f_min_mpeg4, (ull, int), (0ULL, 0))                                                               \
    X(60, int, f_mid_mpeg4, (ull, int), (0ULL, 0))                                                               \
    X(61, int, max_quality, (ull), (0ULL))                                                                       \
    X(62, int, min_quality, (ull), (0ULL))                                                                       \
    X(63, int, GetRecordingStreamInfo, (char*, int&), (nullptr, g_int))                                          \
    X(64, int, get_aux_jpg_resolution, (), ())                                                                   \
    X(65, int, get_aux_jpg2_resolution, (), ())                                                                  \
    X(66, std::string, GetHomeUrl, (), ())                                                                       \
    X(67, std::string, get_id_string, (ull, void**), (0ULL, nullptr))                                            \
    X(68, int, GetPtzNetxCgiReq, (int, char*, int, char*, int, int*), (0, nullptr, 0, nullptr, 0, nullptr))      \
    X(69, int, ProcPtzCgiReq, (int, int, int, char*, char*, int, bool&), (0, 0, 0, nullptr, nullptr, 0, g_bool)) \
    X(70, int, ProcPtzCgiReq, (int, int, int, char*, char*, int), (0, 0, 0, nullptr, nullptr, 0))                \
    X(71, ptz_table_st*, get_ptz_table, (), ())                                                                  \
    X(72, int, PtzGetCapabilities, (ull), (0ULL))                                                                \
    X(73, int, PtzGetPresetTable, (ull, char*, int), (0ULL, nullptr, 0))                                         \
    X(74, int, PtzGetPresetCapabilities, (ull), (0ULL))                                                          \
    X(75, int, PtzConvArg, (int, char*, int), (0, nullptr, 0))                                                   \
    X(76, int, GetHttpVersion, (), ())                                                                           \
    X(77, bool, SupportAdminUser, (), ())                                                                        \
    X(78, const char*, GetAdminPassword, (), ())                                                                 \
    X(79, const char*, GetPtzExtraReq, (), ())                                                                   \
    X(80, int, ConvSetPresetArg, (char*), (nullptr))                                                             \
    X(81, int, MakePresetArg, (char*, int, char*), (nullptr, 0, nullptr))                                        \
    X(82, int, SendHttpAuth, (), ())                                                                             \
    X(83, int, __StartChannel, (), ())                                                                           \
    X(84, int, __StopChannel, (), ())                                                                            \
    X(85, int, __CancelStartChannel, (), ())                                                                     \
    X(86, int, __OpenChannel, (ull), (1ULL))                                                                     \
    X(87, int, __CloseChannel, (ull), (1ULL))                                                                    \
    X(88, int, __CancelOpenChannel, (ull), (1ULL))                                                               \
    X(89, int, __QueryChannelName, (), ())                                                                       \
    X(90, int, __IsStreamDataAvailable, (int, int&), (0, g_int))                                                 \
    X(91, int, __ReadStreamData, (ull, unsigned char*, int), (1ULL, nullptr, 0))                                 \
    X(92, int, __NotifyEndOfRead, (ull), (1ULL))                                                                 \
    X(93, std::string, GetSnapshotUrl, (ull), (0ULL))                                                            \
    X(94, int, GetOneSnapshot2, (ull, void**, unsigned char*, int, char*, int, bool&),                           \
      (0ULL, nullptr, nullptr, 0, nullptr, 0, g_bool))                                                           \
    X(95, int, get_channel_name, (char*), (nullptr))

template <typename T>
T zero() {
    return T();
}
template <>
void zero<void>() {}

// Overrides every slot; each records its own slot number when called.
class SlotRecorder : public TIpCameraSource {
public:
    int called = -1;
#define OVERRIDE(slot, R, name, types, args) \
    R name types override {                  \
        called = slot;                       \
        return zero<R>();                    \
    }
    MEDIA_SOURCE_SLOTS(OVERRIDE)
#undef OVERRIDE
};

struct Slot {
    int index;
    const char* name;
    void (*call)(SlotRecorder*);
};

#define SLOT_ENTRY(...) VIRTUAL_SLOT_ENTRY(SlotRecorder, __VA_ARGS__)

const Slot kSlots[] = {MEDIA_SOURCE_SLOTS(SLOT_ENTRY)};

TEST(MediaSourceVirtualTable, EverySlotHoldsTheMethodOfItsRow) {
    SlotRecorder object;
    ASSERT_EQ(sizeof kSlots / sizeof kSlots[0], 94u);  // 96 slots less the two destructor entries
    for (const Slot& slot : kSlots) {
        object.called = -1;
        slot.call(&object);
        EXPECT_EQ(object.called, slot.index) << "slot " << slot.index << " should be " << slot.name;
    }
}

}  // namespace
