// The names the host looks the driver up by, and the 51 exports that only
// hand their arguments on. This process is the host's registry: every
// drvcom_* function below records what it was given, so an export that drops,
// swaps or changes an argument, or answers something else, shows here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/drvcom.h"
#include "tests/support/temp_dir.h"

// result, name, parameter list, argument names, the export's mangled name
#define FORWARDING_EXPORTS(X)                                                                                         \
    X(int, create_media_source_base, (TMsbInfo * a), (a), "_Z31msbdrv_create_media_source_baseP8TMsbInfo")            \
    X(int, destroy_media_source_base, (int a), (a), "_Z32msbdrv_destroy_media_source_basei")                          \
    X(int, get_stream_capabilities, (int a, unsigned int* b), (a, b), "_Z30msbdrv_get_stream_capabilitiesiPj")        \
    X(int, get_multi_stream_info, (int a, int* b), (a, b), "_Z28msbdrv_get_multi_stream_infoiPi")                     \
    X(int, update_multi_stream_info, (int a), (a), "_Z31msbdrv_update_multi_stream_infoi")                            \
    X(unsigned long long, get_umsid, (int a), (a), "_Z16msbdrv_get_umsidi")                                           \
    X(int, get_umsid_info, (int a, umsid_info_st* b), (a, b), "_Z21msbdrv_get_umsid_infoiP13umsid_info_st")           \
    X(int, get_umsid_info_V2, (int a, umsid_info_st* b, char* c, char* d, int& e), (a, b, c, d, e),                   \
      "_Z24msbdrv_get_umsid_info_V2iP13umsid_info_stPcS1_Ri")                                                         \
    X(int, get_dev_info, (int a, TMediaSourceDeviceInfo* b), (a, b),                                                  \
      "_Z19msbdrv_get_dev_infoiP22TMediaSourceDeviceInfo")                                                            \
    X(int, reconfig, (int a, void** b, unsigned long long c), (a, b, c), "_Z15msbdrv_reconfigiPPvy")                  \
    X(int, reconfig_channel, (int a, int b), (a, b), "_Z23msbdrv_reconfig_channelii")                                 \
    X(int, start_channel, (int a), (a), "_Z20msbdrv_start_channeli")                                                  \
    X(int, stop_channel, (int a), (a), "_Z19msbdrv_stop_channeli")                                                    \
    X(int, cancel_start_channel, (int a), (a), "_Z27msbdrv_cancel_start_channeli")                                    \
    X(int, new_start_channel, (int a), (a), "_Z24msbdrv_new_start_channeli")                                          \
    X(int, new_stop_channel, (int a), (a), "_Z23msbdrv_new_stop_channeli")                                            \
    X(int, new_cancel_start_channel, (int a), (a), "_Z31msbdrv_new_cancel_start_channeli")                            \
    X(int, open_channel, (int a, int b), (a, b), "_Z19msbdrv_open_channelii")                                         \
    X(int, close_channel, (int a, int b), (a, b), "_Z20msbdrv_close_channelii")                                       \
    X(int, cancel_open_channel, (int a, int b), (a, b), "_Z26msbdrv_cancel_open_channelii")                           \
    X(int, read_channel_stream, (int a, int b, unsigned char* c, int d), (a, b, c, d),                                \
      "_Z26msbdrv_read_channel_streamiiPhi")                                                                          \
    X(int, get_channel_status, (int a, media_channel_info_st* b), (a, b),                                             \
      "_Z25msbdrv_get_channel_statusiP21media_channel_info_st")                                                       \
    X(int, start_media_stream, (int a, int b), (a, b), "_Z25msbdrv_start_media_streamii")                             \
    X(int, stop_media_stream, (int a, int b), (a, b), "_Z24msbdrv_stop_media_streamii")                               \
    X(int, media_stream_control, (int a, int b, media_channel_stream_ctrl_st* c), (a, b, c),                          \
      "_Z27msbdrv_media_stream_controliiP28media_channel_stream_ctrl_st")                                             \
    X(int, get_stream_status, (int a, int b, int* c), (a, b, c), "_Z24msbdrv_get_stream_statusiiPi")                  \
    X(int, get_status_info, (int a, int b, int* c, int* d, int* e), (a, b, c, d, e),                                  \
      "_Z22msbdrv_get_status_infoiiPiS_S_")                                                                           \
    X(int, get_status_info_v2, (int a, int b, media_channel_stream_status_info_st* c), (a, b, c),                     \
      "_Z25msbdrv_get_status_info_v2iiP35media_channel_stream_status_info_st")                                        \
    X(int, is_stream_data_available, (int a, int b), (a, b), "_Z31msbdrv_is_stream_data_availableii")                 \
    X(int, read_stream_data, (int a, int b, unsigned char* c, int d), (a, b, c, d),                                   \
      "_Z23msbdrv_read_stream_dataiiPhi")                                                                             \
    X(int, feed_data_to_frame_group_maker, (int a, int b, long long* c, long long* d, int e), (a, b, c, d, e),        \
      "_Z37msbdrv_feed_data_to_frame_group_makeriiPxS_i")                                                             \
    X(int, create_recording_file_generator, (int a, int b, TRecorder* c, void** d), (a, b, c, d),                     \
      "_Z38msbdrv_create_recording_file_generatoriiP9TRecorderPPv")                                                   \
    X(int, feed_data_to_recording_file_generator, (int a, int b, long long* c), (a, b, c),                            \
      "_Z44msbdrv_feed_data_to_recording_file_generatoriiPx")                                                         \
    X(int, request_recording_file_generator_to_reset, (int a), (a),                                                   \
      "_Z48msbdrv_request_recording_file_generator_to_reseti")                                                        \
    X(int, request_recording_file_generator_to_make_play_tmp_file, (int a, char* b), (a, b),                          \
      "_Z61msbdrv_request_recording_file_generator_to_make_play_tmp_fileiPc")                                         \
    X(int, request_recording_file_generator_to_get_key_frame,                                                         \
      (int a, date_st* b, date_st* c, unsigned char* d, int e), (a, b, c, d, e),                                      \
      "_Z56msbdrv_request_recording_file_generator_to_get_key_frameiP7date_stS0_Phi")                                 \
    X(int, request_recording_file_generator_to_get_cur_index_table, (int a, unsigned char* b, int c), (a, b, c),      \
      "_Z62msbdrv_request_recording_file_generator_to_get_cur_index_tableiPhi")                                       \
    X(int, ptz_open, (unsigned long long a, void** b, int c, int d, char* e), (a, b, c, d, e),                        \
      "_Z15msbdrv_ptz_openyPPviiPc")                                                                                  \
    X(int, ptz_close, (int a), (a), "_Z16msbdrv_ptz_closei")                                                          \
    X(int, ptz_next, (int a, int* b, int* c), (a, b, c), "_Z15msbdrv_ptz_nextiPiS_")                                  \
    X(int, ptz_get_result, (int a, void* b, int* c), (a, b, c), "_Z21msbdrv_ptz_get_resultiPvPi")                     \
    X(int, request_event_action, (TMediaSourceInfo * a, int b, int c, int d, int e, void** f), (a, b, c, d, e, f),    \
      "_Z27msbdrv_request_event_actionP16TMediaSourceInfoiiiiPPv")                                                    \
    X(int, new_set_event, (int a, int b, int c, void** d), (a, b, c, d), "_Z20msbdrv_new_set_eventiiiPPv")            \
    X(int, new_start_event, (int a), (a), "_Z22msbdrv_new_start_eventi")                                              \
    X(int, new_stop_event, (int a), (a), "_Z21msbdrv_new_stop_eventi")                                                \
    X(int, open_dynamic_cfg_session, (unsigned long long a, void** b, int& c), (a, b, c),                             \
      "_Z31msbdrv_open_dynamic_cfg_sessionyPPvRi")                                                                    \
    X(int, close_dynamic_cfg_session, (int a), (a), "_Z32msbdrv_close_dynamic_cfg_sessioni")                          \
    X(int, check_constraint, (int a, int b, int c, int d, int e, bool& f), (a, b, c, d, e, f),                        \
      "_Z23msbdrv_check_constraintiiiiiRb")                                                                           \
    X(int, check_constraint_V2, (int a, int b, int c, int d, int e, bool& f, int g, int h), (a, b, c, d, e, f, g, h), \
      "_Z26msbdrv_check_constraint_V2iiiiiRbii")                                                                      \
    X(int, get_multi_stream_def_values, (int a, unsigned long long b, void** c, int d, string_list& e),               \
      (a, b, c, d, e),                                                                                                \
      "_Z34msbdrv_get_multi_stream_def_valuesiyPPviRNSt7__cxx114listINS1_12basic_stringIcSt11char_"                   \
      "traitsIcESaIcEEESaIS7_EEE")                                                                                    \
    X(int, get_all_media_property_value,                                                                              \
      (int a, unsigned long long b, void** c, int d, int e, string_list f, string_list& g), (a, b, c, d, e, f, g),    \
      "_Z35msbdrv_get_all_media_property_valueiyPPviiNSt7__cxx114listINS1_12basic_stringIcSt11char_"                  \
      "traitsIcESaIcEEESaIS7_EEERS9_")

namespace {

// Answered by the driver itself; only looked up here.
const char* const kOwnExports[] = {
    "_Z11msbdrv_initv",
    "_Z41msbdrv_get_media_source_base_capabilitiesv",
    "_Z14msbdrv_releasev",
    "_Z35msbdrv_start_auto_find_media_sourcePiPPv",
    "_Z33msbdrv_send_find_media_source_reqv",
    "_Z35msbdrv_recv_find_media_source_replyi",
    "_Z29msbdrv_get_found_media_sourcePP19TMediaSourceDevInfo",
    "_Z34msbdrv_stop_auto_find_media_sourcev",
    "_Z17msbdrv_find_umsidiPc",
    "_Z24msbdrv_test_availabilityyPPv",
    "_Z23msbdrv_get_one_snapshotyPPvPhiRb",
    "_Z24msbdrv_test_edge_settingyPPvP16TEdgeSettingInfo",
    "_Z22msbdrv_set_edge_configyPPv",
    "_Z22msbdrv_send_audio_datayPPvP8_IO_FILE",
    "_Z16msbdrv_get_codecyiPi",
    "_Z14msbdrv_controlyPPvS0_",
};

// The driver's other names: the channel record and the callback table.
const char* const kOtherExports[] = {"_Z29record_open_closechannel_timeiyi", "drv_info"};

void* const kHandle = reinterpret_cast<void*>(0xD0D0F00D);
constexpr int kIntAnswer = 4242;
constexpr unsigned long long kUmsidAnswer = 0xABCDEF0123456789ULL;

std::vector<std::string> g_calls;

void put(std::ostream& out, int v) { out << v; }
void put(std::ostream& out, unsigned long long v) { out << v << "ull"; }
void put(std::ostream& out, bool v) { out << (v ? "true" : "false"); }
void put(std::ostream& out, const string_list& v) {
    out << "[";
    for (const std::string& s : v) out << s << ";";
    out << "]";
}
template <typename T>
void put(std::ostream& out, T* v) {
    out << static_cast<const void*>(v);
}

template <typename... A>
std::string describe(const char* name, void* handle, const A&... args) {
    std::ostringstream out;
    out << name << "(" << handle;
    ((out << ", ", put(out, args)), ...);
    out << ")";
    return out.str();
}

template <typename R>
R answer() {
    if constexpr (std::is_same_v<R, unsigned long long>) return kUmsidAnswer;
    else return kIntAnswer;
}

}  // namespace

#define EXPAND(...) __VA_ARGS__
#define RECORDING_HOST(R, name, params, args, mangled)           \
    R drvcom_##name(void* handle, EXPAND params) {               \
        g_calls.push_back(describe(#name, handle, EXPAND args)); \
        return answer<R>();                                      \
    }
FORWARDING_EXPORTS(RECORDING_HOST)

void* drvcom_register_msb_driver(TDvrComInfo*) { return kHandle; }
int drvcom_unregister(void*) { return 0; }
int drvcom_get_media_source_base_capabilities(void*) { return 0; }

namespace {

void* library() {
    static void* handle = dlopen(PELCO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Distinct arguments by position, so a swap of two of the same type shows.
struct Samples {
    int ints[8] = {};
    bool flags[8] = {};
    string_list lists[8];

    template <typename T>
    T take(size_t i) {
        if constexpr (std::is_same_v<T, int>) return 100 + static_cast<int>(i);
        else if constexpr (std::is_same_v<T, unsigned long long>) return 1000000000000ULL + i;
        else if constexpr (std::is_same_v<T, int&>) return ints[i] = 200 + static_cast<int>(i);
        else if constexpr (std::is_same_v<T, bool&>) return flags[i] = (i % 2 == 1);
        else if constexpr (std::is_same_v<T, string_list> || std::is_same_v<T, string_list&>) {
            lists[i] = {"first" + std::to_string(i), "second", "third"};
            return lists[i];
        } else return reinterpret_cast<T>(0x10000 + 0x100 * i);
    }
};

struct ForwardingCase {
    const char* name;
    const char* mangled;
    // Calls the export with the samples; answers (expected record, what the
    // export answered == what the host answered).
    std::pair<std::string, bool> (*call)(void* symbol);
};

template <typename Fn>
struct Caller;
template <typename R, typename... A>
struct Caller<R (*)(A...)> {
    static std::pair<std::string, bool> run(void* symbol, const char* name) {
        return run(symbol, name, std::index_sequence_for<A...>());
    }
    template <size_t... I>
    static std::pair<std::string, bool> run(void* symbol, const char* name, std::index_sequence<I...>) {
        Samples samples;
        // Taken in order into a tuple, so the expected record and the call see the same values.
        std::tuple<A...> args{samples.take<A>(I)...};
        std::string expected = describe(name, kHandle, std::get<I>(args)...);
        R r = reinterpret_cast<R (*)(A...)>(symbol)(std::get<I>(args)...);
        return {expected, r == answer<R>()};
    }
};

void PrintTo(const ForwardingCase& c, std::ostream* os) { *os << c.name; }

#define FORWARDING_CASE(R, name, params, args, mangled) \
    ForwardingCase{#name, mangled, [](void* symbol) { return Caller<R(*) params>::run(symbol, #name); }},
const ForwardingCase kForwardingCases[] = {FORWARDING_EXPORTS(FORWARDING_CASE)};

class ForwardingExports : public ::testing::TestWithParam<ForwardingCase> {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(library(), nullptr) << dlerror();
        auto init = reinterpret_cast<int (*)()>(dlsym(library(), "_Z11msbdrv_initv"));
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init(), 0);
    }
    testsupport::MsbRoot root_;
};

TEST_P(ForwardingExports, HandTheirArgumentsOnInOrderAndTheHostsAnswerBack) {
    const ForwardingCase& c = GetParam();
    void* symbol = dlsym(library(), c.mangled);
    ASSERT_NE(symbol, nullptr) << c.mangled;
    g_calls.clear();
    auto [expected, answered] = c.call(symbol);
    EXPECT_EQ(g_calls, std::vector<std::string>{expected});
    EXPECT_TRUE(answered) << "the host's answer comes back unchanged";
}

INSTANTIATE_TEST_SUITE_P(All, ForwardingExports, ::testing::ValuesIn(kForwardingCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> all_exports() {
    std::vector<std::string> names(std::begin(kOwnExports), std::end(kOwnExports));
    for (const ForwardingCase& c : kForwardingCases) names.push_back(c.mangled);
    names.insert(names.end(), std::begin(kOtherExports), std::end(kOtherExports));
    return names;
}

TEST(ExportNames, TheHostFindsEveryNameItLooksUp) {
    ASSERT_NE(library(), nullptr) << dlerror();
    std::vector<std::string> names = all_exports();
    EXPECT_EQ(names.size(), 67u + 2u);
    for (const std::string& n : names) EXPECT_NE(dlsym(library(), n.c_str()), nullptr) << n;
}

// Nothing of the driver's code, its gSOAP runtime or its serializers has a
// global name another module could bind to.
TEST(ExportNames, TheLibraryExportsNothingElse) {
    std::string command = std::string("nm -D --defined-only ") + PELCO_LIBRARY;
    FILE* nm = popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) exported.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    std::vector<std::string> names = all_exports();
    EXPECT_EQ(exported, std::set<std::string>(names.begin(), names.end()));
}

}  // namespace
