// A host that destroys a source, or unregisters the driver, while the
// source's channel is open: the connection ends with it (TEARDOWN sent, RTP
// port free, nothing leaked in the sanitizer tree), and a new source on the
// same channel opens and reads. Through the host's registry and the driver's
// callback table, against camsim, for the own path (model 0) and the host's
// stream session (model 2).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drv_main/registration.h"
#include "host/drvcom.h"
#include "host/media_helpers.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/port_range.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

constexpr int kChannel = 2;
constexpr int kClientPort = 24 * kChannel + 4;  // above the port base
constexpr int kReadBufferBytes = 256 * 1024;

using testsupport::udp_port_free;

int requests_of(const std::string& log, const std::string& method) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(method + " ", 0) == 0;
    return n;
}

struct TeardownCase {
    int row;
    const char* name;
    int model;
    bool unregister;  // else destroy
};

void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

const TeardownCase kCases[] = {
    {0, "model0_destroy", 0, false},
    {1, "model0_unregister", 0, true},
    {2, "model2_destroy", 2, false},
    {3, "model2_unregister", 2, true},
};

class RegistryTeardown : public ::testing::TestWithParam<TeardownCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ports_.ok());
        camsim_ = std::make_unique<testsupport::CamsimProcess>(
            std::vector<std::string>{"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264",
                                     "--request-log", dir_.file("requests.log")});
        ASSERT_TRUE(camsim_->running());
        tree_.camera(*camsim_)
            .set("rtp_port_base", ports_.base())
            .set("stream_profiles", 3)
            .set("rec_file_fmt", REC_FMT_H264);
    }

    int create(void* driver) {
        TMsbInfo info;
        info.source.umsid = make_long_long(PELCO_VENDOR, GetParam().model);
        info.source.config = tree_.get();
        info.source.nvr_channel_id = kChannel;
        return drvcom_create_media_source_base(driver, &info);
    }

    // Bounded in time: a stream whose packets never come answers 0.
    int read_until_packet(void* driver, int id) {
        std::vector<unsigned char> buf(kReadBufferBytes);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int r = drvcom_read_stream_data(driver, id, 1, buf.data(), static_cast<int>(buf.size()));
            if (r != 0) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }

    // The camera logs a request once it has arrived: read until it shows n teardowns, or after a second.
    int teardowns_seen(int n) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        int seen = requests_of(testsupport::read_text_file(dir_.file("requests.log")), "TEARDOWN");
        while (seen < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = requests_of(testsupport::read_text_file(dir_.file("requests.log")), "TEARDOWN");
        }
        return seen;
    }

    testsupport::MsbRoot root_;
    testsupport::PortRange ports_;
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::CamsimProcess> camsim_;
    testsupport::CameraTree tree_;
};

TEST_P(RegistryTeardown, OpenSourceEndsItsConnectionAndTheChannelOpensAgain) {
    const TeardownCase& c = GetParam();
    void* driver = drvcom_register_msb_driver(&drv_info);
    ASSERT_NE(driver, nullptr);
    int id = create(driver);
    ASSERT_GE(id, 0);
    ASSERT_EQ(drvcom_open_channel(driver, id, 1), 0);
    ASSERT_GT(read_until_packet(driver, id), 0);

    const int ended = c.unregister ? drvcom_unregister(driver) : drvcom_destroy_media_source_base(driver, id);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(teardowns_seen(1), 1) << "the camera is told to stop";
    if (c.model == 0) { EXPECT_TRUE(udp_port_free(ports_.at(kClientPort))) << "the RTP port is free"; }

    if (c.unregister) driver = drvcom_register_msb_driver(&drv_info);
    int again = create(driver);
    ASSERT_GE(again, 0);
    EXPECT_EQ(drvcom_open_channel(driver, again, 1), 0) << "the channel opens again";
    EXPECT_GT(read_until_packet(driver, again), 0);
    EXPECT_EQ(drvcom_close_channel(driver, again, 1), 0);
    EXPECT_EQ(drvcom_destroy_media_source_base(driver, again), 0);
    EXPECT_EQ(drvcom_unregister(driver), 0);
}

// A recorder's control thread closes and reopens the channel while its reader
// thread reads: each close and open waits for the read in flight, and no read
// meets a connection being ended (a use after free in the sanitizer tree).
TEST_P(RegistryTeardown, ReadsBesideCloseAndReopen) {
    constexpr int kReopens = 10;
    constexpr int kReadsBetween = 3;  // reads the reader makes on each opened connection
    const TeardownCase& c = GetParam();
    void* driver = drvcom_register_msb_driver(&drv_info);
    ASSERT_NE(driver, nullptr);
    int id = create(driver);
    ASSERT_GE(id, 0);
    ASSERT_EQ(drvcom_open_channel(driver, id, 1), 0);

    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0;
    bool done = false;
    std::thread reader([&] {
        std::vector<unsigned char> buf(kReadBufferBytes);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            drvcom_read_stream_data(driver, id, 1, buf.data(), static_cast<int>(buf.size()));
            std::lock_guard<std::mutex> lock(mutex);
            ++reads;
            changed.notify_all();
            if (done) return;
        }
    });
    for (int round = 0; round < kReopens; ++round) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            const int seen = reads;
            ASSERT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return reads >= seen + kReadsBetween; }));
        }
        EXPECT_EQ(drvcom_close_channel(driver, id, 1), 0);
        EXPECT_EQ(drvcom_open_channel(driver, id, 1), 0) << "round " << round;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    reader.join();
    if (!c.unregister) { EXPECT_EQ(drvcom_destroy_media_source_base(driver, id), 0); }
    EXPECT_EQ(drvcom_unregister(driver), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, RegistryTeardown, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
