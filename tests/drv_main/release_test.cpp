// The host unloads the driver once msbdrv_release has answered. Loads
// libpelco.so as the host does, runs a control command against a camera that
// never answers, and releases while it is in flight: release waits for it,
// later exports answer their failure, and dlclose leaves nothing running in
// the unloaded code.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

#include "host/log.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "host_runtime/config/stand_in_log.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr auto kHandshake = std::chrono::seconds(10);  // bound of every wait for the other thread
// Long enough for a release that does not wait to have answered.
constexpr auto kReleaseHeldBack = std::chrono::milliseconds(300);

// The driver logs the command before it calls the camera: from then on the export is in flight.
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_command_logged = false;

void sink(int, const char* line, void*) {
    if (std::strstr(line, "send_ptz_cmd() ptz_command_id=23") == nullptr) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_command_logged = true;
    g_changed.notify_all();
}

using Control = int (*)(unsigned long long, void**, void**);

TEST(Release, WaitsForTheExportInFlightThenTheLibraryUnloads) {
    testsupport::MsbRoot root;
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--fault", "hang"});
    ASSERT_TRUE(camsim.running());
    void* library = dlopen(PELCO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto init = reinterpret_cast<int (*)()>(dlsym(library, "_Z11msbdrv_initv"));
    auto release = reinterpret_cast<int (*)()>(dlsym(library, "_Z14msbdrv_releasev"));
    auto control = reinterpret_cast<Control>(dlsym(library, "_Z14msbdrv_controlyPPvS0_"));
    ASSERT_TRUE(init && release && control);
    ASSERT_EQ(init(), 0);

    testsupport::CameraTree config;
    config.camera(camsim).set("nvr_channel_id", 3);
    void** zoom = xmltree_parse(
        "<config><msb_control><command>11</command><ptz_command>23</ptz_command><ptz_arg>8</ptz_arg>"
        "</msb_control></config>");
    const unsigned long long umsid = make_long_long(41, 0);
    log_set_sink(sink, nullptr);
    std::future<int> in_flight = std::async(std::launch::async, [&] { return control(umsid, config.get(), zoom); });
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ASSERT_TRUE(g_changed.wait_for(lock, kHandshake, [] { return g_command_logged; }));
    }
    std::future<int> released = std::async(std::launch::async, release);
    EXPECT_EQ(released.wait_for(kReleaseHeldBack), std::future_status::timeout)
        << "release answered with the control command still running";
    camsim.stop();  // the camera goes away: the hung call fails and the command returns
    ASSERT_EQ(in_flight.wait_for(kHandshake), std::future_status::ready);
    EXPECT_EQ(in_flight.get(), 0);
    ASSERT_EQ(released.wait_for(kHandshake), std::future_status::ready);
    EXPECT_EQ(released.get(), 0);
    log_set_sink(nullptr, nullptr);

    EXPECT_EQ(control(umsid, config.get(), zoom), -1) << "an export after release answers its failure";
    xmltree_free(zoom);
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
