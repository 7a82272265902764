// The host's receive helper between a hand-made camera and a reader: what
// reaches rtp_speeder_get_data, what is dropped, and that unregister really
// lets go of the session.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/rtp_speeder.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "rtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmitter.h"
#include "tests/rtp/rtp_test_sender.h"
#include "tests/support/port_range.h"

namespace {

using rtptest::Packet;

constexpr uint32_t kCamera = 0xCAFE0001;
constexpr uint32_t kStranger = 0x0BAD0002;

std::unique_ptr<jrtplib::RTPSession> make_session(int port) {
    auto s = std::make_unique<jrtplib::RTPSession>();
    jrtplib::RTPUDPv4TransmissionParams tp;
    tp.SetPortbase(static_cast<uint16_t>(port));
    tp.SetRTPReceiveBuffer(1 << 20);  // room for the overflow test's burst
    jrtplib::RTPSessionParams sp;
    sp.SetOwnTimestampUnit(1.0 / 90000);
    sp.SetCNAME("test@localhost");  // JRTPLIB finds no login name of its own without a terminal
    if (s->Create(sp, &tp) != 0) return nullptr;
    return s;
}

// Waits, bounded, until the channel has taken n payloads in all (a full queue
// counts them too, as it drops its oldest).
bool wait_queued(int channel, unsigned long long n) {
    for (int i = 0; i < 500; ++i) {
        rtp_speeder_stats_st stats{};
        if (rtp_speeder_get_stats(channel, &stats) == 0 && stats.queued >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct Read {
    int length;
    unsigned seq;
    std::string payload;
};

// Reads until nothing new arrives for 300 ms (bounded in count).
std::vector<Read> read_all(int channel, int max = 1000) {
    std::vector<Read> out;
    unsigned char buf[2048];
    while (static_cast<int>(out.size()) < max && rtp_speeder_wait(channel, 300) == 1) {
        unsigned seq = 0;
        int n = rtp_speeder_get_data(channel, buf, sizeof buf, seq, 0);
        if (n > 0) out.push_back({n, seq, std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n))});
    }
    return out;
}

class Speeder : public ::testing::Test {
protected:
    void start(int channel) {
        ASSERT_TRUE(ports_.ok());
        channel_ = channel;
        port_ = ports_.base();
        ASSERT_EQ(rtp_speeder_init(channel), 0);
        session_ = make_session(port_);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(rtp_speeder_register(channel, session_.get(), 0), 0);
    }
    void TearDown() override {
        if (session_) rtp_speeder_unregister(channel_, session_.get(), 0);
    }
    void send_run(uint32_t ssrc, uint16_t first, int count) {
        for (int i = 0; i < count; ++i) camera_.send({ssrc, static_cast<uint16_t>(first + i)}, port_);
    }
    testsupport::PortRange ports_;
    int channel_ = 0, port_ = 0;
    std::unique_ptr<jrtplib::RTPSession> session_;
    rtptest::Sender camera_;
};

TEST_F(Speeder, HandsEachPayloadWithItsSequenceNumber) {
    start(3);
    send_run(kCamera, 65530, 10);
    std::vector<Read> got = read_all(3);
    ASSERT_EQ(got.size(), 10u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].seq, static_cast<uint16_t>(65530 + i));
        EXPECT_EQ(got[i].payload, rtptest::payload_for(static_cast<uint16_t>(got[i].seq)));
    }
    unsigned seq = 0;
    unsigned char buf[16];
    EXPECT_EQ(rtp_speeder_get_data(3, buf, sizeof buf, seq, 0), 0) << "empty queue answers 0 at once";
    EXPECT_EQ(rtp_speeder_wait(3, 10), 0);
}

TEST_F(Speeder, PayloadLongerThanTheBufferIsDroppedNotCut) {
    start(4);
    send_run(kCamera, 1, 3);
    ASSERT_EQ(rtp_speeder_wait(4, 2000), 1);
    ASSERT_TRUE(wait_queued(4, 3));
    unsigned seq = 0;
    unsigned char small[4];
    EXPECT_EQ(rtp_speeder_get_data(4, small, sizeof small, seq, 0), -1);
    std::vector<Read> rest = read_all(4);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].seq, 2u);
}

TEST_F(Speeder, FullQueueKeepsTheNewestPackets) {
    start(5);
    const int sent = RTP_SPEEDER_QUEUE_PACKETS + 72;
    send_run(kCamera, 1000, sent);
    ASSERT_TRUE(wait_queued(5, static_cast<unsigned long long>(sent)));
    std::vector<Read> got = read_all(5);
    ASSERT_EQ(got.size(), static_cast<size_t>(RTP_SPEEDER_QUEUE_PACKETS));
    EXPECT_EQ(got.back().seq, 1000u + sent - 1);
    EXPECT_EQ(got.front().seq, 1000u + sent - RTP_SPEEDER_QUEUE_PACKETS);
    rtp_speeder_stats_st stats{};
    ASSERT_EQ(rtp_speeder_get_stats(5, &stats), 0);
    EXPECT_EQ(stats.overflowed, 72u);
}

TEST_F(Speeder, SecondSenderIsIgnoredWhileTheCameraSends) {
    start(6);
    for (int i = 0; i < 20; ++i) {
        camera_.send({kCamera, static_cast<uint16_t>(100 + i)}, port_);
        camera_.send({kStranger, static_cast<uint16_t>(9000 + i)}, port_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<Read> got = read_all(6);
    ASSERT_EQ(got.size(), 20u);
    for (const Read& r : got) EXPECT_LT(r.seq, 9000u);
    rtp_speeder_stats_st stats{};
    ASSERT_EQ(rtp_speeder_get_stats(6, &stats), 0);
    EXPECT_GT(stats.foreign_ssrc, 0u);
}

TEST_F(Speeder, NewSsrcIsTakenOnceTheOldOneFellSilent) {
    start(7);
    send_run(kCamera, 100, 5);
    ASSERT_EQ(read_all(7).size(), 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(RTP_SPEEDER_SSRC_SWITCH_MS + 200));
    send_run(kStranger, 7000, 5);  // the camera restarted with a new SSRC
    std::vector<Read> got = read_all(7);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got.front().seq, 7000u);
}

TEST(SpeederRefusals, UnknownChannelsAndSessions) {
    unsigned seq = 0;
    unsigned char buf[16];
    EXPECT_EQ(rtp_speeder_get_data(9901, buf, sizeof buf, seq, 0), -1);
    EXPECT_EQ(rtp_speeder_wait(9901, 0), -1);
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    auto s = make_session(ports.base());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rtp_speeder_register(9902, s.get(), 0), -1) << "channel never initialised";
    ASSERT_EQ(rtp_speeder_init(9903), 0);
    EXPECT_EQ(rtp_speeder_register(9903, nullptr, 0), -1);
    EXPECT_EQ(rtp_speeder_unregister(9903, s.get(), 0), -1) << "never registered";
}

// Unregister followed at once by destroying the session, while packets keep
// coming: under ASan any later touch of the session by the receive thread fails.
TEST(SpeederLifecycle, UnregisterThenDestroyUnderTraffic) {
    ASSERT_EQ(rtp_speeder_init(8), 0);
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    const int port = ports.base();
    rtptest::Sender camera;
    std::atomic<bool> sending{true};
    std::thread traffic([&] {
        for (uint16_t s = 0; sending && s < 60000; ++s) {
            camera.send({kCamera, s}, port);
            if (s % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto s = make_session(port);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(rtp_speeder_register(8, s.get(), 0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(rtp_speeder_unregister(8, s.get(), 0), 0);
        s->BYEDestroy(jrtplib::RTPTime(1, 0), nullptr, 0);
    }
    sending = false;
    traffic.join();
}

}  // namespace
