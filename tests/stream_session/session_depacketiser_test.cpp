// The session's depacketiser on crafted packets: what the recorder gets
// for each packet form, how units are numbered, and that the camera's
// lengths never lead a read or a write out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_runtime/session_depacketiser.h"

namespace {

using host_stream::RtpView;
using host_stream::SessionDepacketiser;
using host_stream::TakeResult;
using host_stream::VideoCodec;
using Bytes = std::vector<uint8_t>;

const Bytes kSc = {0, 0, 0, 1};
const Bytes kSps = {0x67, 0x42, 0x00, 0x1E, 0x95, 0xA8};
const Bytes kPps = {0x68, 0xCE, 0x3C, 0x80};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Packet {
    Bytes payload;
    uint32_t timestamp;
    bool marker;
};

// One result of take(). A refused packet is recorded with no bytes and index -100, which no
// delivered packet has.
struct Delivered {
    Bytes bytes;
    bool key;
    int index;
};

// Feeds packets as the session does: one take per call, the same packet
// again while take() says so; at most a few calls per packet.
std::vector<Delivered> feed(SessionDepacketiser& d, const std::vector<Packet>& packets, size_t capacity = 4096) {
    std::vector<Delivered> out;
    // Sequence numbers run on without a gap within one call, so the depacketiser sees no lost
    // packets there.
    uint16_t seq = 100;
    for (const Packet& p : packets) {
        RtpView v;
        v.seq = seq++;
        v.timestamp = p.timestamp;
        v.marker = p.marker;
        // The view only points into the packet, which stays in the caller's vector while take() is
        // repeated on it.
        v.payload = p.payload.data();
        v.length = p.payload.size();
        // A packet that needs both parameter sets ahead of it takes three calls; the limit of four
        // keeps a take() that asks again forever from hanging the test.
        for (int call = 0; call < 4; ++call) {
            // The buffer has exactly the stated capacity, so a write past it leaves the
            // allocation, where a memory checker can see it.
            Bytes buf(capacity);
            TakeResult r = d.take(v, buf.data(), buf.size());
            // last() describes the latest take, so it is read before the next call. A result of 0
            // bytes is not recorded at all.
            if (r.bytes > 0) out.push_back({Bytes(buf.begin(), buf.begin() + r.bytes), d.last().key, d.last().index});
            if (r.bytes < 0) out.push_back({{}, false, -100});
            if (!r.again) break;
        }
    }
    return out;
}

SessionDepacketiser h264_with_sets() {
    SessionDepacketiser d;
    d.reset(VideoCodec::kH264);
    d.set_sps(kSps.data(), kSps.size());
    d.set_pps(kPps.data(), kPps.size());
    return d;
}

// Four packets share timestamp 1 and are numbered 0 to 3; timestamp 2 starts again at 0. The sets
// already count as key packets before the IDR arrives, and the IDR's first fragment still gets
// both sets in front although they were just sent.
TEST(SessionDepacketiser, InBandSetsKeepTheirPlacesAndTheIdrCarriesThem) {
    SessionDepacketiser d = h264_with_sets();
    Bytes idr_start = {0x7C, 0x85, 0xAA, 0xBB}, idr_end = {0x7C, 0x45, 0xCC};
    auto got = feed(d, {{kSps, 1, false}, {kPps, 1, false}, {idr_start, 1, false}, {idr_end, 1, true},
                        {{0x41, 0x9A}, 2, true}});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].bytes, cat({kSc, kSps}));
    EXPECT_EQ(got[1].bytes, cat({kSc, kPps}));
    EXPECT_EQ(got[2].bytes, cat({kSc, kSps, kSc, kPps, kSc, {0x65, 0xAA, 0xBB}}));
    EXPECT_EQ(got[3].bytes, (Bytes{0xCC}));
    EXPECT_EQ(got[4].bytes, cat({kSc, {0x41, 0x9A}}));
    const int indexes[] = {0, 1, 2, 3, 0};
    const bool keys[] = {true, true, true, true, false};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].index, indexes[i]) << i;
        EXPECT_EQ(got[i].key, keys[i]) << i;
    }
}

// Without in-band sets an IDR would be its unit's packet 0 or 1, the ones
// the driver drops: the session's own sets take those places.
TEST(SessionDepacketiser, IdrWithoutInBandSetsGetsThemInFront) {
    struct Case {
        const char* name;
        std::vector<Packet> packets;
        // Deliveries beyond the number of packets. A single IDR gives 1 + 2 = 3, so the IDR itself
        // has index 2; with the SPS in band only one lead-in is needed, and 2 + 1 is 3 again.
        size_t lead_ins;
    };
    const Case cases[] = {
        {"single IDR", {{{0x65, 0x11}, 7, true}}, 2},
        {"fragmented IDR", {{{0x7C, 0x85, 0x11}, 7, false}, {{0x7C, 0x45, 0x22}, 7, true}}, 2},
        {"one set in band", {{kSps, 7, false}, {{0x65, 0x11}, 7, true}}, 1},
    };
    for (const Case& c : cases) {
        SessionDepacketiser d = h264_with_sets();
        auto got = feed(d, c.packets);
        // Ends with the IDR's own header byte 0x65, so a lead-in holding only parameter sets
        // cannot match it.
        const Bytes prefix = cat({kSc, kSps, kSc, kPps, kSc, {0x65}});
        size_t idr = 0;
        // The size is compared first, because std::equal would otherwise read past the end of a
        // shorter delivery.
        while (idr < got.size() && (got[idr].bytes.size() < prefix.size() ||
                                    !std::equal(prefix.begin(), prefix.end(), got[idr].bytes.begin())))
            ++idr;
        ASSERT_LT(idr, got.size()) << c.name;
        EXPECT_EQ(got[idr].index, 2) << c.name;
        EXPECT_TRUE(got[idr].key) << c.name;
        EXPECT_EQ(got.size(), c.packets.size() + c.lead_ins) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].index, static_cast<int>(i)) << c.name;
    }
}

TEST(SessionDepacketiser, PacketsThatCarryNothingAreNotHandedOver) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    // The lost-start fragment 0x5C 0x01 has no start bit and meets a fresh depacketiser with no
    // unit open. The first aggregate announces 9 bytes where only one follows.
    const Case cases[] = {
        {"empty payload", {}},
        {"fragment of one byte", {0x7C}},
        {"fragment whose start was lost", {0x5C, 0x01, 0x99}},
        {"reserved NAL type", {0x7E, 0x00}},
        {"aggregate with a size past its end", {0x78, 0x00, 0x09, 0x67}},
        {"aggregate with a zero size", {0x78, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // A new depacketiser for each row, so that no unit left open by one case can affect the
        // next.
        SessionDepacketiser d = h264_with_sets();
        EXPECT_TRUE(feed(d, {{c.payload, 1, true}}).empty()) << c.name;
    }
}

TEST(SessionDepacketiser, AggregateBecomesOneAnnexBPacket) {
    SessionDepacketiser d;
    d.reset(VideoCodec::kH264);
    // An aggregate holds one header byte and then each unit behind a two-byte size. Here 1 + 2 + 6
    // + 2 + 4 = 15 bytes go in, and with start codes in place of the sizes 18 come out.
    Bytes stap = {0x78, 0x00, 0x06};
    stap.insert(stap.end(), kSps.begin(), kSps.end());
    stap.insert(stap.end(), {0x00, 0x04});
    stap.insert(stap.end(), kPps.begin(), kPps.end());
    auto got = feed(d, {{stap, 3, false}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, cat({kSc, kSps, kSc, kPps}));
    // Parameter sets alone make the packet a key one; no IDR is in it.
    EXPECT_TRUE(got[0].key);
}

TEST(SessionDepacketiser, PacketBeyondTheCapacityIsRefusedWhole) {
    SessionDepacketiser d = h264_with_sets();
    Bytes slice(100, 0x55);
    slice[0] = 0x41;
    auto got = feed(d, {{slice, 1, true}}, 103);  // start code + 100 would need 104
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].index, -100);
    // The same depacketiser takes the same slice once the buffer has 104 bytes, so a refusal does
    // not block what follows.
    EXPECT_EQ(feed(d, {{slice, 2, true}}, 104).at(0).bytes.size(), 104u);
}

// The 10 bytes ahead of the first VOP are the configuration, sent twice to fill places 0 and 1.
// The key packet follows unchanged at 2, still with its own copy, so three packets make five
// deliveries. The top two bits after the VOP start code give the coding type: 00 in 0x10 is an
// intra picture, 01 in 0x50 a predicted one.
TEST(SessionDepacketiser, Mpeg4KeyUnitLeadsWithItsConfiguration) {
    const Bytes config = {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5, 0x09};
    const Bytes key = cat({config, {0, 0, 1, 0xB6, 0x10, 0x20}});
    SessionDepacketiser d;
    d.reset(VideoCodec::kMpeg4);
    auto got = feed(d, {{key, 9, false}, {{0x33, 0x44}, 9, true}, {{0, 0, 1, 0xB6, 0x50}, 10, true}});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].bytes, config);
    EXPECT_EQ(got[1].bytes, config);
    EXPECT_EQ(got[2].bytes, key);
    const int indexes[] = {0, 1, 2, 3, 0};
    const bool keys[] = {true, true, true, true, false};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].index, indexes[i]) << i;
        EXPECT_EQ(got[i].key, keys[i]) << i;
    }
}

TEST(ParseRtp, HeadersThatDoNotFitThePacketAreRefused) {
    struct Case {
        const char* name;
        Bytes packet;
        bool ok;
        size_t payload;
    };
    // A plain 12-byte header; the cases replace its first byte. 0x82 promises two CSRCs, 8 bytes
    // where 4 follow, and the extension behind 0x90 promises 5 words, 20 bytes where none follow.
    // The last byte of a padded packet counts itself, so 0 is invalid, 9 exceeds the 2 bytes
    // present, and 2 leaves 1 of 3.
    Bytes base = {0x80, 96, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1};
    const Case cases[] = {
        {"plain", cat({base, {0xAA, 0xBB}}), true, 2},
        {"too short", Bytes(base.begin(), base.begin() + 11), false, 0},
        {"version 1", cat({{0x40}, Bytes(base.begin() + 1, base.end()), {0xAA}}), false, 0},
        {"CSRCs past the end", cat({{0x82}, Bytes(base.begin() + 1, base.end()), {1, 2, 3, 4}}), false, 0},
        {"one CSRC", cat({{0x81}, Bytes(base.begin() + 1, base.end()), {1, 2, 3, 4, 0xAA}}), true, 1},
        {"extension past the end", cat({{0x90}, Bytes(base.begin() + 1, base.end()), {0, 0, 0, 5}}), false, 0},
        {"padding past the header", cat({{0xA0}, Bytes(base.begin() + 1, base.end()), {0xAA, 0x09}}), false, 0},
        {"padding of zero", cat({{0xA0}, Bytes(base.begin() + 1, base.end()), {0xAA, 0x00}}), false, 0},
        {"padding", cat({{0xA0}, Bytes(base.begin() + 1, base.end()), {0xAA, 0x00, 0x02}}), true, 1},
    };
    for (const Case& c : cases) {
        RtpView v;
        EXPECT_EQ(host_stream::parse_rtp(c.packet.data(), c.packet.size(), v), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(v.length, c.payload) << c.name;
        }
    }
}

}  // namespace
