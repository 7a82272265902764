// The receiver report the stream session sends, against packets computed by
// hand from RFC 3550 (section 6.4, appendix A.3 and A.8).
#include <gtest/gtest.h>

#include <vector>

#include "host_runtime/stream/reception_report.h"

namespace {

struct Arrival {
    uint16_t seq;
    uint32_t timestamp;
    uint64_t at_us;
};

std::vector<uint8_t> write(host_stream::ReceptionReport& r, uint64_t now_us) {
    uint8_t out[host_stream::ReceptionReport::kMaxReportBytes];
    size_t n = r.write(0xDEADBEEF, "nvr", now_us, out, sizeof out);
    return std::vector<uint8_t>(out, out + n);
}

const std::vector<uint8_t> kSdes = {0x81, 0xCA, 0x00, 0x03, 0xDE, 0xAD, 0xBE, 0xEF,
                                    0x01, 0x03, 'n',  'v',  'r',  0x00, 0x00, 0x00};

TEST(ReceptionReport, FieldsAsComputedByHand) {
    host_stream::ReceptionReport r;
    r.reset(90000);
    // 90 kHz: 10 ms is 900 units. Sequence 0 is lost across the wrap; the
    // third packet comes 900 units late, the fourth on time again.
    const Arrival arrivals[] = {{65534, 0, 0}, {65535, 900, 10000}, {1, 2700, 40000}, {2, 3600, 40000}};
    for (const Arrival& a : arrivals) r.on_rtp(0x11223344, a.seq, a.timestamp, a.at_us);
    // Jitter: 900/16 after the third packet (fixed point 900), then
    // 900 + 900 - (900 + 8) / 16 = 1744, which reports as 109.
    EXPECT_EQ(r.jitter(), 109u);
    const uint8_t sender_report[] = {0x80, 0xC8, 0x00, 0x06, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                                     0x00, 0x11, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    r.on_rtcp(sender_report, sizeof sender_report, 1000000);
    std::vector<uint8_t> expected = {
        0x81, 0xC9, 0x00, 0x07, 0xDE, 0xAD, 0xBE, 0xEF,  // RR, one block, from us
        0x11, 0x22, 0x33, 0x44,                          // the camera's sender
        0x33, 0x00, 0x00, 0x01,                          // 1 of 5 lost: 256 / 5 = 51; 1 lost in all
        0x00, 0x01, 0x00, 0x02,                          // one wrap, highest 2
        0x00, 0x00, 0x00, 0x6D,                          // jitter 109
        0xCC, 0xDD, 0xEE, 0xFF,                          // middle of the sender report's NTP time
        0x00, 0x00, 0x80, 0x00,                          // half a second since it, in 1/65536 s
    };
    expected.insert(expected.end(), kSdes.begin(), kSdes.end());
    EXPECT_EQ(write(r, 1500000), expected);
    std::vector<uint8_t> again = write(r, 1500000);
    ASSERT_EQ(again.size(), expected.size());
    EXPECT_EQ(again[12], 0) << "a new interval: nothing lost since the last report";
    EXPECT_EQ(again[15], 1) << "the cumulative loss stays";
}

TEST(ReceptionReport, BeforeAnyPacketOnlyTheReporterAndItsName) {
    host_stream::ReceptionReport r;
    r.reset(90000);
    std::vector<uint8_t> expected = {0x80, 0xC9, 0x00, 0x01, 0xDE, 0xAD, 0xBE, 0xEF};
    expected.insert(expected.end(), kSdes.begin(), kSdes.end());
    EXPECT_EQ(write(r, 0), expected);
}

TEST(ReceptionReport, ASenderThatRestartsItsSequenceIsFollowed) {
    host_stream::ReceptionReport r;
    r.reset(90000);
    for (uint16_t s = 100; s < 110; ++s) r.on_rtp(7, s, s * 3000u, s * 33333ull);
    r.on_rtp(7, 40000, 0, 400000);  // a jump: held until the next packet confirms it
    EXPECT_EQ(r.extended_max(), 109u);
    r.on_rtp(7, 40001, 3000, 433333);
    EXPECT_EQ(r.extended_max(), 40001u);
}

}  // namespace
