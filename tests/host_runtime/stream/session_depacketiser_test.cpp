// The session's depacketiser on crafted packets: what the recorder gets
// for each packet form, how units are numbered, and that the camera's
// lengths never lead a read or a write out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_runtime/stream/session_depacketiser.h"
#include "tests/support/fuzz_seed.h"

namespace {

using host_stream::RtpView;
using host_stream::SessionDepacketiser;
using host_stream::VideoCodec;
using Bytes = std::vector<uint8_t>;

// The cases use these sizes: 4 bytes of start code, 6 of SPS and 4 of PPS. The low five bits of
// the first byte are the NAL type, 7 in 0x67 and 8 in 0x68.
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
    int seq = -1;  // -1: the one after the packet before
};

// One packet as take() handed it over, with key and index read from last() right after that call.
// The index counts the packets within a unit and begins at 0 again with each new one.
struct Delivered {
    Bytes bytes;
    bool key;
    int index;
};

constexpr int kRefused = -100;  // index recorded for a packet take() refused

// What the depacketiser hands for the packets; the parameter sets it hands
// in front of the first packet go to opening when given, or are left out.
std::vector<Delivered> feed(SessionDepacketiser& d, const std::vector<Packet>& packets, size_t capacity = 4096,
                            std::vector<Delivered>* opening = nullptr) {
    std::vector<Delivered> out;
    uint16_t seq = 100;
    int openings = 0;
    for (const Packet& p : packets) {
        RtpView v;
        // An explicit number also moves the count for the packets behind it: after one with 50, a
        // packet left at -1 gets 51.
        if (p.seq >= 0) seq = static_cast<uint16_t>(p.seq);
        v.seq = seq++;
        v.timestamp = p.timestamp;
        v.marker = p.marker;
        v.payload = p.payload.data();
        v.length = p.payload.size();
        Bytes buf(capacity);
        for (int attempt = 0; attempt < 4; ++attempt) {  // the opening holds a packet for at most three takes
            // The same packet is offered again for as long as the depacketiser holds it. A
            // positive result is the number of bytes written, 0 means nothing to hand over, and a
            // negative one is a refusal.
            int n = d.take(v, buf.data(), buf.size());
            // The count rises only when a packet is held, and it runs over the whole call, not per
            // packet. The take that hands over the packet itself no longer holds it, so its bytes
            // go to the normal output.
            bool opens = d.holds_packet() && openings++ < 2;  // the first two held ones are the parameter sets
            if (n > 0 && (!opens || opening))
                (opens ? *opening : out).push_back({Bytes(buf.begin(), buf.begin() + n), d.last().key, d.last().index});
            // A refusal is recorded without bytes, so that a test can tell it from a packet that
            // was silently dropped.
            if (n < 0) out.push_back({{}, false, kRefused});
            if (!d.holds_packet()) break;
        }
    }
    return out;
}

// The three parts of an MPEG-4 configuration, each behind its own start code. They are kept apart
// because the opening is expected to be cut in front of the last one.
const Bytes kVos = {0, 0, 1, 0xB0, 0x01}, kVo = {0, 0, 1, 0xB5, 0x09}, kVol = {0, 0, 1, 0x20, 0x08, 0x7F};

// A depacketiser with the parameter sets of a session description.
SessionDepacketiser with_sets(VideoCodec codec) {
    SessionDepacketiser d;
    d.reset(codec);
    // The H.264 sets are given for MPEG-4 too, so the MPEG-4 cases also show that they do not turn
    // up in that codec's output.
    d.set_sps(kSps.data(), kSps.size());
    d.set_pps(kPps.data(), kPps.size());
    // These bytes end with this function, yet the cases expect them in later output, so the
    // depacketiser has to keep a copy of its own.
    const Bytes config = cat({kVos, kVo, kVol});
    if (codec == VideoCodec::kMpeg4) d.set_mpeg4_config(config.data(), config.size());
    return d;
}

SessionDepacketiser h264_with_sets() { return with_sets(VideoCodec::kH264); }

struct Expected {
    Bytes bytes;
    bool key;
    int index;
};

void expect_delivered(const std::vector<Delivered>& got, const std::vector<Expected>& want, const char* name) {
    // A wrong count leaves this function at once, which keeps the loop from indexing past the end
    // of what was delivered.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].bytes, want[i].bytes) << name << " packet " << i;
        EXPECT_EQ(got[i].key, want[i].key) << name << " packet " << i;
        EXPECT_EQ(got[i].index, want[i].index) << name << " packet " << i;
    }
}

// Only a key unit's first packet is key; an IDR gets the sets its unit lacks.
TEST(SessionDepacketiser, H264UnitsByPacketForm) {
    // 0x7C has NAL type 28, a fragment. The second byte holds the start bit 0x80, the end bit 0x40
    // and the real type, here 5 for an IDR. The header handed over joins the upper three bits of
    // the first byte with that type: 0x60 and 5 give 0x65. An end fragment adds only its data,
    // here 0xCC, with no start code.
    const Bytes idr_start = {0x7C, 0x85, 0xAA, 0xBB}, idr_end = {0x7C, 0x45, 0xCC};
    const Bytes sets = cat({kSc, kSps, kSc, kPps});
    struct Case {
        const char* name;
        std::vector<Packet> packets;
        std::vector<Expected> want;
    };
    // An IDR gets just the sets its unit has not carried yet: both when it has none, the PPS alone
    // behind an SPS in band, and nothing behind both. Sets put in front share the packet of the
    // IDR's first bytes, so they do not use up an index of their own.
    const Case cases[] = {
        {"sets in band, fragmented IDR, then a slice",
         {{kSps, 1, false}, {kPps, 1, false}, {idr_start, 1, false}, {idr_end, 1, true}, {{0x41, 0x9A}, 2, true}},
         {{cat({kSc, kSps}), true, 0},
          {cat({kSc, kPps}), false, 1},
          {cat({kSc, {0x65, 0xAA, 0xBB}}), false, 2},
          {{0xCC}, false, 3},
          {cat({kSc, {0x41, 0x9A}}), false, 0}}},
        {"single IDR without sets", {{{0x65, 0x11}, 7, true}}, {{cat({sets, kSc, {0x65, 0x11}}), true, 0}}},
        {"fragmented IDR without sets",
         {{idr_start, 7, false}, {idr_end, 7, true}},
         {{cat({sets, kSc, {0x65, 0xAA, 0xBB}}), true, 0}, {{0xCC}, false, 1}}},
        {"only the SPS in band",
         {{kSps, 7, false}, {{0x65, 0x11}, 7, true}},
         {{cat({kSc, kSps}), true, 0}, {cat({kSc, kPps, kSc, {0x65, 0x11}}), false, 1}}},
        {"a new time stamp begins a unit without a marker",
         {{{0x41, 0x01}, 1, false}, {{0x41, 0x02}, 2, false}},
         {{cat({kSc, {0x41, 0x01}}), false, 0}, {cat({kSc, {0x41, 0x02}}), false, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh depacketiser for each case, so that no sequence number or open unit carries over
        // from the one before.
        SessionDepacketiser d = h264_with_sets();
        expect_delivered(feed(d, c.packets), c.want, c.name);
    }
}

// Behind a lost or reordered packet no continuation is handed over before
// the next unit start: a unit handed over is whole or cut short, never holed.
TEST(SessionDepacketiser, ContinuationsBehindALossWaitForTheNextUnitStart) {
    // The second bytes 0x81, 0x01 and 0x41 mark the start, a middle and the end of a fragmented
    // slice of type 1, so the header handed over is 0x61. Every fragment has its own data byte,
    // which shows in the output which of them got through.
    const Bytes start = {0x7C, 0x81, 0xA1}, middle = {0x7C, 0x01, 0xB1}, end = {0x7C, 0x41, 0xC1};
    // The tail has no start code in front, so for MPEG-4 it can only continue a picture that is
    // already open.
    const Bytes slice = {0x41, 0xD1}, vop = {0, 0, 1, 0xB6, 0x50}, vop_tail = {0x33, 0x44};
    struct Case {
        const char* name;
        VideoCodec codec;
        std::vector<Packet> packets;
        std::vector<Expected> want;
    };
    // In the lost middle case number 11 is missing: 12 and 13 follow each other, but they belong
    // to the unit with the hole, so output resumes at 14, where a new unit starts. The step from
    // 65535 to 0 is no loss, and all three fragments are expected. A fragment behind a whole unit
    // is dropped even without a gap, as no fragmented unit is open that it could continue.
    const Case cases[] = {
        {"lost middle",
         VideoCodec::kH264,
         {{start, 1, false, 10}, {middle, 1, false, 12}, {end, 1, true, 13}, {slice, 2, true, 14}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}, {cat({kSc, slice}), false, 0}}},
        {"lost start",
         VideoCodec::kH264,
         {{slice, 1, true, 10}, {middle, 2, false, 12}, {end, 2, true, 13}},
         {{cat({kSc, slice}), false, 0}}},
        {"first packet after the connection is a middle fragment",
         VideoCodec::kH264,
         {{middle, 1, false, 10}, {end, 1, true, 11}},
         {}},
        {"reordered middle fragments",
         VideoCodec::kH264,
         {{start, 1, false, 10}, {middle, 1, false, 12}, {middle, 1, false, 11}, {end, 1, true, 13}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}}},
        {"sequence wraps at 65535",
         VideoCodec::kH264,
         {{start, 1, false, 65534}, {middle, 1, false, 65535}, {end, 1, true, 0}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}, {{0xB1}, false, 1}, {{0xC1}, false, 2}}},
        {"fragment behind a whole unit",
         VideoCodec::kH264,
         {{slice, 1, false, 10}, {middle, 1, true, 11}},
         {{cat({kSc, slice}), false, 0}}},
        {"mpeg4 lost middle",
         VideoCodec::kMpeg4,
         {{vop, 1, false, 10}, {vop_tail, 1, false, 12}, {vop_tail, 1, true, 13}, {vop, 2, true, 14}},
         {{vop, false, 0}, {vop, false, 0}}},
        {"mpeg4 first packet after the connection continues a picture",
         VideoCodec::kMpeg4,
         {{vop_tail, 1, true, 10}, {vop, 2, true, 11}},
         {{vop, false, 0}}},
    };
    for (const Case& c : cases) {
        SessionDepacketiser d = with_sets(c.codec);
        expect_delivered(feed(d, c.packets), c.want, c.name);
    }
}

TEST(SessionDepacketiser, PacketsThatCarryNothingAreNotHandedOver) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    // Type 28 in 0x7C and 0x5C is a fragment, and the second byte 0x01 lacks the start bit; 0x7E
    // has type 30 and 0x78 type 24, an aggregate. The first aggregate announces 9 bytes where a
    // single one follows.
    const Case cases[] = {
        {"empty payload", {}},
        {"fragment of one byte", {0x7C}},
        {"fragment whose start was lost", {0x5C, 0x01, 0x99}},
        {"reserved NAL type", {0x7E, 0x00}},
        {"aggregate with a size past its end", {0x78, 0x00, 0x09, 0x67}},
        {"aggregate with a zero size", {0x78, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SessionDepacketiser d = h264_with_sets();
        // feed records refusals as well, so an empty result means that take() returned 0 for the
        // packet and not an error. The sets of the opening are left out, as no place is given for
        // them.
        EXPECT_TRUE(feed(d, {{c.payload, 1, true}}).empty()) << c.name;
    }
}

TEST(SessionDepacketiser, AggregateBecomesOneAnnexBPacket) {
    SessionDepacketiser d;
    d.reset(VideoCodec::kH264);
    // An aggregate is the byte 0x78 and then, for each NAL unit, a two-byte size and its data:
    // size 6 for the SPS here and size 4 for the PPS below. Each size is replaced by a start code,
    // so a single packet of 4 + 6 + 4 + 4 = 18 bytes comes out.
    Bytes stap = {0x78, 0x00, 0x06};
    stap.insert(stap.end(), kSps.begin(), kSps.end());
    stap.insert(stap.end(), {0x00, 0x04});
    stap.insert(stap.end(), kPps.begin(), kPps.end());
    // No description sets are given here, so the sets can only come from the aggregate. The IDR
    // has the same time stamp and is therefore packet 1 of the same unit.
    expect_delivered(feed(d, {{stap, 3, false}, {{0x65, 0x11}, 3, true}}),
                     {{cat({kSc, kSps, kSc, kPps}), true, 0}, {cat({kSc, {0x65, 0x11}}), false, 1}},
                     "the IDR behind it needs no sets of its own");
}

TEST(SessionDepacketiser, PacketBeyondTheCapacityIsRefusedWhole) {
    SessionDepacketiser d = h264_with_sets();
    Bytes slice(100, 0x55);
    slice[0] = 0x41;
    auto got = feed(d, {{slice, 1, true, 1}}, 103);  // start code + 100 would need 104
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].index, kRefused);
    // The next packet, with one byte more room, comes out in full: a refusal does not stop what
    // follows it.
    EXPECT_EQ(feed(d, {{slice, 2, true, 2}}, 104).at(0).bytes.size(), 104u);
    Bytes idr = {0x65, 0x11};  // its sets count too: 4 + 6 + 4 + 4 + 4 + 2
    // 23 bytes would hold the IDR with its start code, but not the sets as well. The packet is
    // refused rather than handed over without them, since it could not be decoded from there on
    // its own.
    EXPECT_EQ(feed(d, {{idr, 3, true, 3}}, 23).at(0).index, kRefused);
    EXPECT_EQ(feed(d, {{idr, 4, true, 4}}, 24).at(0).bytes.size(), 24u);
}

// Pictures pass unchanged; a key unit without its headers in band gets the latest ones in front.
TEST(SessionDepacketiser, Mpeg4UnitsPassUnchanged) {
    // The first 10 bytes are headers and the picture starts at the third start code. Those 10
    // bytes are what the last key unit below is expected to get in front.
    const Bytes config_vop = {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5, 0x09, 0, 0, 1, 0xB6, 0x10, 0x20};
    // The two bits behind the picture start code give the coding type: 0x10 begins with 00, an
    // intra picture and so a key unit, and 0x50 with 01, a predicted one.
    const Bytes i_vop = {0, 0, 1, 0xB6, 0x10}, p_vop = {0, 0, 1, 0xB6, 0x50};
    SessionDepacketiser d;
    d.reset(VideoCodec::kMpeg4);
    // The second packet has no start code but the same time stamp, so it continues the unit as
    // packet 1. The last one is a key unit without headers and comes out as 10 + 5 = 15 bytes.
    expect_delivered(feed(d, {{config_vop, 9, false}, {{0x33, 0x44}, 9, true}, {p_vop, 10, true}, {i_vop, 11, true}}),
                     {{config_vop, true, 0},
                      {{0x33, 0x44}, false, 1},
                      {p_vop, false, 0},
                      {cat({Bytes(config_vop.begin(), config_vop.begin() + 10), i_vop}), true, 0}},
                     "mpeg4");
}

// A session opens with its two parameter sets as key packets 0 and 1,
// numbered just in front of the first packet, before any unit.
TEST(SessionDepacketiser, SessionOpensWithItsParameterSets) {
    const Bytes idr = {0x65, 0x11}, slice = {0x41, 0x22};
    const Bytes gov = {0, 0, 1, 0xB3, 0x00}, i_vop = {0, 0, 1, 0xB6, 0x10};
    // Each case brings its own depacketiser, because the cases differ in whether the sets are
    // known before the first packet.
    struct Case {
        const char* name;
        SessionDepacketiser d;
        std::vector<Packet> packets;
        std::vector<Expected> opening, want;
    };
    SessionDepacketiser bare_h264, bare_mpeg4;
    bare_h264.reset(VideoCodec::kH264);
    bare_mpeg4.reset(VideoCodec::kMpeg4);
    // Where the sets come in band only, the packet numbered 49 arrives before any are known and is
    // expected neither in the opening nor behind it. The sets of the opening do not count as part
    // of a unit: the first unit still starts at index 0, and a key unit still gets its own sets in
    // front.
    Case cases[] = {
        {"sets of the description",
         with_sets(VideoCodec::kH264),
         {{slice, 1, true, 50}, {idr, 2, true, 51}},
         {{cat({kSc, kSps}), true, 0}, {cat({kSc, kPps}), true, 1}},
         {{cat({kSc, slice}), false, 0}, {cat({kSc, kSps, kSc, kPps, kSc, idr}), true, 0}}},
        {"sets in band only: the SPS is handed again as its unit's head",
         bare_h264,
         {{slice, 1, true, 49}, {kSps, 2, false, 50}, {kPps, 2, false, 51}, {idr, 2, true, 52}},
         {{cat({kSc, kSps}), true, 0}, {cat({kSc, kPps}), true, 1}},
         {{cat({kSc, kSps}), true, 0}, {cat({kSc, kPps}), false, 1}, {cat({kSc, idr}), false, 2}}},
        {"mpeg4 configuration cut at the VOL",
         with_sets(VideoCodec::kMpeg4),
         {{gov, 1, false, 50}, {i_vop, 1, true, 51}},
         {{cat({kVos, kVo}), true, 0}, {kVol, true, 1}},
         {{cat({kVos, kVo, kVol, gov}), true, 0}, {i_vop, false, 1}}},
        {"mpeg4 configuration in band only",
         bare_mpeg4,
         {{i_vop, 1, true, 49}, {cat({kVos, kVo, kVol, i_vop}), 2, true, 50}},
         {{cat({kVos, kVo}), true, 0}, {kVol, true, 1}},
         {{cat({kVos, kVo, kVol, i_vop}), true, 0}}},
    };
    for (Case& c : cases) {
        std::vector<Delivered> opening;
        expect_delivered(feed(c.d, c.packets, 4096, &opening), c.want, c.name);
        expect_delivered(opening, c.opening, c.name);
        // The last number handed over is the camera's own, so the two extra packets of the opening
        // do not shift the numbers behind them.
        EXPECT_EQ(c.d.last().seq, c.packets.back().seq) << c.name;
    }
    // The opening's numbers stand right in front of the first packet handed.
    SessionDepacketiser d = h264_with_sets();
    std::vector<Delivered> opening;
    std::vector<uint16_t> seqs;
    RtpView v;
    v.seq = 1;  // the two in front of it wrap below 0
    v.timestamp = 7;
    v.payload = slice.data();
    v.length = slice.size();
    uint8_t buf[64];
    // The same packet goes in three times, as feed does while it is held: the first two calls hand
    // over the sets and the third the slice. For number 1 they are 1 - 2, which wraps to 65535,
    // then 0, then 1.
    for (int i = 0; i < 3; ++i) {
        d.take(v, buf, sizeof buf);
        seqs.push_back(d.last().seq);
    }
    EXPECT_EQ(seqs, (std::vector<uint16_t>{65535, 0, 1}));
}

// Declared outside a test because the delivery test, the corpus test and fuzz_input share it. The
// name also becomes part of a test name and of a file path, so it must be unique and keep to
// letters, digits and underscores.
struct SequenceCase {
    const char* name;
    VideoCodec codec;
    std::vector<Packet> packets;
    std::vector<Expected> want;
};

// Sequences a camera or a network can make of a stream: each unit handed is
// whole or cut short, and none is handed twice.
const std::vector<SequenceCase>& sequence_cases() {
    static const Bytes start = {0x7C, 0x81, 0xA1}, middle = {0x7C, 0x01, 0xB1}, end = {0x7C, 0x41, 0xC1};
    static const Bytes slice = {0x41, 0xD1}, stap = {0x78, 0x00, 0x02, 0x41, 0xE1};
    static const Bytes vop = {0, 0, 1, 0xB6, 0x50}, tail = {0x33, 0x44};
    static const Bytes gov = {0, 0, 1, 0xB3, 0x00}, i_vop = {0, 0, 1, 0xB6, 0x10};
    // A number already seen or passed is dropped even if its packet is a whole unit, as 11 is
    // behind 12. In the aggregate case number 11 is missing: the aggregate at 12 is complete in
    // itself and is handed over as packet 1 of the same time stamp. It also ends the fragmented
    // unit, so 13 and 14 have nothing to continue although no number is missing before them.
    static const std::vector<SequenceCase> cases = {
        {"repeated_unit_start",
         VideoCodec::kH264,
         {{slice, 1, true, 10}, {slice, 1, true, 10}, {{0x41, 0xD2}, 2, true, 11}},
         {{cat({kSc, slice}), false, 0}, {cat({kSc, {0x41, 0xD2}}), false, 0}}},
        {"repeated_fragment",
         VideoCodec::kH264,
         {{start, 1, false, 10}, {middle, 1, false, 11}, {middle, 1, false, 11}, {end, 1, true, 12}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}, {{0xB1}, false, 1}, {{0xC1}, false, 2}}},
        {"late_packet_behind_a_later_one",
         VideoCodec::kH264,
         {{slice, 1, true, 10}, {slice, 3, true, 12}, {slice, 2, true, 11}},
         {{cat({kSc, slice}), false, 0}, {cat({kSc, slice}), false, 0}}},
        {"aggregate_behind_a_lost_fragment_ends_the_open_unit",
         VideoCodec::kH264,
         {{start, 1, false, 10}, {stap, 1, false, 12}, {middle, 1, false, 13}, {end, 1, true, 14}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}, {cat({kSc, {0x41, 0xE1}}), false, 1}}},
        {"fragment_after_the_end_fragment",
         VideoCodec::kH264,
         {{start, 1, false, 10}, {end, 1, false, 11}, {middle, 1, true, 12}, {slice, 2, true, 13}},
         {{cat({kSc, {0x61, 0xA1}}), false, 0}, {{0xC1}, false, 1}, {cat({kSc, slice}), false, 0}}},
        {"mpeg4_repeated_picture_start",
         VideoCodec::kMpeg4,
         {{vop, 1, false, 10}, {vop, 1, false, 10}, {tail, 1, true, 11}},
         {{vop, false, 0}, {tail, false, 1}}},
        {"mpeg4_gov_first_key_unit",
         VideoCodec::kMpeg4,
         {{vop, 1, true, 10}, {gov, 2, false, 11}, {i_vop, 2, true, 12}},
         {{vop, false, 0}, {cat({kVos, kVo, kVol, gov}), true, 0}, {i_vop, false, 1}}},
    };
    return cases;
}

// Lets the test framework print a case by its name in its messages instead of dumping its members.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, HandWholeOrCutShortUnitsOnce) {
    const SequenceCase& c = GetParam();
    SessionDepacketiser d = with_sets(c.codec);
    expect_delivered(feed(d, c.packets), c.want, c.name);
}

// The stream session's fuzz target reads interleaved frames behind a flags
// byte (bit 0 MPEG-4, the rest the room); each packet here is one frame.
Bytes fuzz_input(const SequenceCase& c) {
    // All bits of the room are set, so the byte is 0xFE for H.264 and 0xFF for MPEG-4.
    Bytes in = {static_cast<uint8_t>((c.codec == VideoCodec::kMpeg4 ? 1 : 0) | 0xFE)};
    for (const Packet& p : c.packets) {
        // The length counts the 12 bytes of RTP header and the payload, but not the four bytes of
        // '$', channel and length: a payload of 2 bytes gives 14.
        const size_t length = 12 + p.payload.size();
        // Each case has to number its packets itself, since a seq left at -1 would be written as
        // 65535. Only the low 16 bits of the time stamp are kept and its upper two bytes are
        // written as 0, which is enough for the small values used here.
        const auto seq = static_cast<uint16_t>(p.seq), ts = static_cast<uint16_t>(p.timestamp);
        Bytes frame = {'$',
                       0,
                       static_cast<uint8_t>(length >> 8),
                       static_cast<uint8_t>(length),
                       0x80,
                       static_cast<uint8_t>((p.marker ? 0x80 : 0) | 96),
                       static_cast<uint8_t>(seq >> 8),
                       static_cast<uint8_t>(seq),
                       0,
                       0,
                       static_cast<uint8_t>(ts >> 8),
                       static_cast<uint8_t>(ts),
                       0,
                       0,
                       0,
                       9};
        in = cat({in, frame, p.payload});
    }
    return in;
}

// The fuzz target starts from these same sequences.
TEST_P(Sequences, SeedTheFuzzCorpus) {
    const SequenceCase& c = GetParam();
    // A change to a case's name or packets changes the path or the bytes that are compared here.
    testsupport::expect_fuzz_seed(std::string(PELCO_SOURCE_DIR) + "/fuzz/corpus/stream_session/" + c.name,
                                  fuzz_input(c));
}

INSTANTIATE_TEST_SUITE_P(Cases, Sequences, ::testing::ValuesIn(sequence_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionDepacketiser, CountsTheStalePacketsItDrops) {
    SessionDepacketiser d = h264_with_sets();
    // The second packet repeats number 10 and the third goes back to 9, which makes two. The first
    // one is offered several times while the opening is handed over, and those repeats must not
    // count.
    feed(d, {{{0x41, 1}, 1, true, 10}, {{0x41, 1}, 1, true, 10}, {{0x41, 1}, 1, true, 9}});
    EXPECT_EQ(d.stale_packets(), 2u);
}

TEST(ParseRtp, HeadersThatDoNotFitThePacketAreRefused) {
    struct Case {
        const char* name;
        Bytes packet;
        bool ok;
        size_t payload;
    };
    // A plain 12-byte header of version 2. Most cases swap its first byte, which holds the
    // version, the padding and extension bits and the CSRC count.
    Bytes base = {0x80, 96, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1};
    // 0x82 announces two CSRCs, 8 bytes, where 4 follow. The extension of 0x90 gives its length as
    // 5 words, 20 bytes, with nothing behind it. With 0xA0 the last byte is the number of padding
    // bytes, itself included: 2 of the 3 leaves a payload of 1, while 0, or 9 where only 2 are
    // there, is refused.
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
        // The length is compared only after a success, so nothing is asked of the view when a
        // packet is refused.
        if (c.ok) { EXPECT_EQ(v.length, c.payload) << c.name; }
    }
}

}  // namespace
