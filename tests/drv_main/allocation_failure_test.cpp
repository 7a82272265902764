// Memory that runs out inside the driver: an allocation made to fail at the
// first, a middle and the last allocation of an entry. The host gets the
// entry's failure answer and one log line, and everything the entry had built
// is freed again (counted here, and seen by LeakSanitizer in the sanitizer
// build).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "drv_main/registration.h"
#include "host/drvcom.h"
#include "host/log.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "host_runtime/config/stand_in_log.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "tests/support/port_range.h"
#include "tests/support/soap_camera.h"
#include "tests/support/temp_dir.h"

int msbdrv_control(unsigned long long umsid, void** config, void** command);

namespace {

// Counts this thread's throwing allocations while armed, and fails the one
// whose number is fail_at. The nothrow forms (gSOAP's) are left alone: they
// answer null, which their callers handle without an exception.
struct Injector {
    bool armed = false;
    long count = 0;
    long fail_at = 0;  // 0: none fails
    long live = 0;     // allocations not yet freed
};
thread_local Injector t_injector;

void* allocate(std::size_t size) {
    Injector& in = t_injector;
    if (in.armed) {
        ++in.count;
        if (in.count == in.fail_at) throw std::bad_alloc();
    }
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (in.armed) ++in.live;
    return p;
}

// The nothrow forms are counted as live but never made to fail.
void* allocate_nothrow(std::size_t size) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p && t_injector.armed) ++t_injector.live;
    return p;
}

void release(void* p) {
    if (!p) return;
    if (t_injector.armed) --t_injector.live;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_nothrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_nothrow(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

// The entries' failure line, kept without allocating (a capture that stores
// lines would count as allocations of the entry).
char g_failure_line[256];

void keep_failure_line(int, const char* line, void*) {
    if (std::strncmp(line, "drv_main::", 10) == 0) std::snprintf(g_failure_line, sizeof g_failure_line, "%s", line);
}

struct FailureLine {
    FailureLine() {
        g_failure_line[0] = '\0';
        log_set_sink(keep_failure_line, nullptr);
    }
    ~FailureLine() { log_set_sink(nullptr, nullptr); }
    std::string text() const { return g_failure_line; }
};

struct Outcome {
    long allocations;
    long live;  // left over after the call
};

// Runs call with the nth allocation failing (0: none) and reports what it
// allocated and did not free.
template <typename Call>
Outcome run(long fail_at, Call&& call) {
    t_injector = Injector{true, 0, fail_at, 0};
    call();
    Outcome o{t_injector.count, t_injector.live};
    t_injector.armed = false;
    return o;
}

struct Tree {
    void** tree;
    explicit Tree(const std::string& xml) : tree(xmltree_parse(xml.c_str())) {}
    ~Tree() { xmltree_free(tree); }
};

// Texts too long for a string's inline buffer, so that the source allocates.
std::string camera_config(int http_port, int rtsp_port, int rtp_port_base) {
    return "<config><src_property_list><ip_address>127.0.0.1</ip_address>"
           "<user_name>operator-with-a-long-name</user_name><password>a-password-longer-than-sixteen</password>"
           "<port>" +
           std::to_string(http_port) + "</port><rtsp_port>" + std::to_string(rtsp_port) +
           "</rtsp_port><rtp_port_base>" + std::to_string(rtp_port_base) +
           "</rtp_port_base><stream_profiles>2</stream_profiles>"
           "<video_size>18</video_size><frame_rate>17</frame_rate><rec_file_fmt>1</rec_file_fmt>"
           "</src_property_list></config>";
}

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ports_.ok());
        set_settle_hook_for_tests([](unsigned) {});
    }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }

    // Fails the first, a middle and the last of the n allocations that a clean call makes.
    static std::vector<long> failure_points(long n) { return {1, (n + 1) / 2, n}; }

    testsupport::MsbRoot root_;
    testsupport::PortRange ports_;
};

TEST_F(AllocationFailure, CreateMediaSourceAnswersNull) {
    Tree config(camera_config(80, 554, ports_.base()));
    TMediaSourceInfo info;
    info.umsid = make_long_long(PELCO_VENDOR, 0);
    info.config = config.tree;
    TMediaStreamInfo stream;
    void* made = nullptr;
    drv_info.delete_media_source(drv_info.create_media_source(&info, &stream));  // loads the description
    Outcome clean = run(0, [&] {
        made = drv_info.create_media_source(&info, &stream);
        drv_info.delete_media_source(made);
    });
    ASSERT_NE(made, nullptr);
    ASSERT_GE(clean.allocations, 3) << "the long texts are allocated";
    for (long k : failure_points(clean.allocations)) {
        FailureLine log;
        Outcome failed = run(k, [&] { made = drv_info.create_media_source(&info, &stream); });
        EXPECT_EQ(made, nullptr) << "allocation " << k;
        EXPECT_EQ(failed.live, 0) << "allocation " << k;
        EXPECT_EQ(log.text(), "drv_main::create_media_source failed: std::bad_alloc") << "allocation " << k;
    }
}

// A source whose frame maker runs out of memory is not filed: the registry
// answers no id and deletes the camera object it had made for it.
TEST_F(AllocationFailure, FrameMakerOfANewSourceLeavesNoSource) {
    Tree config(camera_config(80, 554, ports_.base()));
    TMsbInfo info;
    info.source.umsid = make_long_long(PELCO_VENDOR, 0);
    info.source.config = config.tree;
    info.source.nvr_channel_id = 4;
    void* driver = drvcom_register_msb_driver(&drv_info);
    ASSERT_NE(driver, nullptr);
    int id = drvcom_create_media_source_base(driver, &info);  // loads the description
    ASSERT_GE(id, 0);
    drvcom_destroy_media_source_base(driver, id);
    // The registry makes the camera object first, then the maker.
    void* made = nullptr;
    Outcome object = run(0, [&] { made = drv_info.create_media_source(&info.source, &info.stream); });
    drv_info.delete_media_source(made);
    Outcome maker = run(0, [&] { made = drv_info.create_media_frame_maker(4); });
    drv_info.delete_media_frame_maker(made);
    ASSERT_GE(maker.allocations, 1);
    for (long k : failure_points(maker.allocations)) {
        FailureLine log;
        Outcome failed = run(object.allocations + k, [&] { id = drvcom_create_media_source_base(driver, &info); });
        EXPECT_EQ(id, -1) << "allocation " << k;
        EXPECT_EQ(failed.live, 0) << "allocation " << k;
        EXPECT_EQ(log.text(), "drv_main::create_media_frame_maker failed: std::bad_alloc") << "allocation " << k;
    }
    EXPECT_EQ(drvcom_unregister(driver), 0);
}

TEST_F(AllocationFailure, SettingsPushOfAnOpenAnswersFailure) {
    // The push is the open's first work; its allocations are counted on their own.
    long push_allocations = 0;
    {
        soaptest::Camera camera;
        ASSERT_TRUE(camera.camsim.running());
        Tree config(camera_config(camera.camsim.http_port(), camera.camsim.rtsp_port(), ports_.base()));
        TPelcoMediaSource source(make_long_long(PELCO_VENDOR, 0), config.tree);
        Outcome clean = run(0, [&] { EXPECT_EQ(source.set_video_config(), 0); });
        push_allocations = clean.allocations;
        ASSERT_GE(push_allocations, 10) << "the settings list is allocated";
    }
    for (long k : failure_points(push_allocations)) {
        soaptest::Camera camera;  // a camera that has not seen the settings yet
        ASSERT_TRUE(camera.camsim.running());
        Tree config(camera_config(camera.camsim.http_port(), camera.camsim.rtsp_port(), ports_.base()));
        auto* source = new TPelcoMediaSource(make_long_long(PELCO_VENDOR, 0), config.tree);
        source->nvr_channel_id = 0;  // one of the host's channels: the open gets past its checks
        FailureLine log;
        int r = 0;
        Outcome failed = run(k, [&] { r = drv_info.open_channel(source, 0, 1); });
        EXPECT_EQ(r, -1) << "allocation " << k;
        EXPECT_EQ(failed.live, 0) << "allocation " << k;
        EXPECT_EQ(log.text(), "drv_main::open_channel failed: std::bad_alloc") << "allocation " << k;
        drv_info.close_channel(source, 0, 1);
        drv_info.delete_media_source(source);
    }
}

TEST_F(AllocationFailure, ControlCommandAnswersFailure) {
    soaptest::Camera camera;
    ASSERT_TRUE(camera.camsim.running());
    Tree config(camera_config(camera.camsim.http_port(), camera.camsim.rtsp_port(), ports_.base()));
    Tree zoom_in(
        "<config><msb_control><command>11</command><ptz_command>23</ptz_command>"
        "<ptz_arg>8</ptz_arg></msb_control></config>");
    const unsigned long long umsid = make_long_long(PELCO_VENDOR, 0);
    msbdrv_control(umsid, config.tree, zoom_in.tree);  // first use loads what stays loaded
    Outcome clean = run(0, [&] { msbdrv_control(umsid, config.tree, zoom_in.tree); });
    ASSERT_GE(clean.allocations, 3);
    for (long k : failure_points(clean.allocations)) {
        FailureLine log;
        int r = 0;
        Outcome failed = run(k, [&] { r = msbdrv_control(umsid, config.tree, zoom_in.tree); });
        EXPECT_EQ(r, -1) << "allocation " << k;
        EXPECT_EQ(failed.live, 0) << "allocation " << k;
        EXPECT_EQ(log.text(), "drv_main::msbdrv_control failed: std::bad_alloc") << "allocation " << k;
    }
}

}  // namespace
