// The RTP session receiving from a hand-made camera: sequence bookkeeping,
// broken packets, receiver reports and BYE, against real sockets.
#include <gtest/gtest.h>

#include <poll.h>
#include <ostream>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rtperrors.h"
#include "rtpipv4address.h"
#include "rtppacket.h"
#include "rtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmitter.h"
#include "tests/rtp/rtp_test_sender.h"
#include "tests/support/port_range.h"

namespace {

using rtptest::Packet;
using rtptest::Shape;
using namespace jrtplib;

// Two synchronisation sources: the stream under test and a foreign one that turns up in it.
constexpr uint32_t kCamera = 0xCAFE0001;
constexpr uint32_t kStranger = 0x0BAD0002;

// A copy of what a test needs from a packet, because the packet itself is deleted during
// collection. ext is the 32-bit number, with the count of wraps above the 16 bits of seq.
struct Delivered {
    uint16_t seq;
    uint32_t ext;
    std::string payload;
};

// A session on an even port, with RTCP on the port above it. A constructor cannot return the
// result of Create, so it is kept in status, which a test must check before it uses the session.
class Receiver {
public:
    explicit Receiver(int port) {
        RTPUDPv4TransmissionParams tp;
        tp.SetPortbase(static_cast<uint16_t>(port));
        RTPSessionParams sp;
        // One unit is 1/90000 s. The test sender advances its time stamp by 90 for each sequence
        // number, which is 1 ms on this clock.
        sp.SetOwnTimestampUnit(1.0 / 90000);
        sp.SetAcceptOwnPackets(true);
        status = session.Create(sp, &tp);
    }

    // Polls until the socket has been quiet for a moment, then takes every packet.
    std::vector<Delivered> collect() {
        std::vector<Delivered> out;
        // There are always 20 rounds of 10 ms, so a call takes at least 200 ms even when nothing
        // arrives.
        for (int round = 0; round < 20; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            session.Poll();
        }
        // The source table may be walked only between BeginDataAccess and EndDataAccess.
        session.BeginDataAccess();
        if (session.GotoFirstSourceWithData()) {
            do {
                while (RTPPacket* p = session.GetNextPacket()) {
                    out.push_back({p->GetSequenceNumber(), p->GetExtendedSequenceNumber(),
                                   std::string(reinterpret_cast<char*>(p->GetPayloadData()), p->GetPayloadLength())});
                    // GetNextPacket hands the packet over to the caller, who must give it back
                    // here. The number and payload were copied out first, since the payload
                    // pointer dies with the packet.
                    session.DeletePacket(p);
                }
            } while (session.GotoNextSourceWithData());
        }
        session.EndDataAccess();
        return out;
    }

    RTPSession session;
    int status = 0;
};

// sent is in order of arrival and delivered in the order expected from the session, so a reordered
// case lists the same numbers differently in each.
struct SequenceCase {
    const char* name;
    std::vector<Packet> sent;
    std::vector<uint16_t> delivered;
};

// Test output names a case by its name.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// The cast wraps the number at 16 bits: run(kCamera, 65533, 6) gives 65533, 65534, 65535, 0, 1, 2.
// seqs() wraps in the same way, so the two lists match.
std::vector<Packet> run(uint32_t ssrc, uint16_t first, int count) {
    std::vector<Packet> v;
    for (int i = 0; i < count; ++i) v.push_back({ssrc, static_cast<uint16_t>(first + i)});
    return v;
}

std::vector<uint16_t> seqs(uint16_t first, int count) {
    std::vector<uint16_t> v;
    for (int i = 0; i < count; ++i) v.push_back(static_cast<uint16_t>(first + i));
    return v;
}

std::vector<SequenceCase> sequence_cases() {
    // A source is accepted only after two packets in sequence. A lone 10 is therefore held back,
    // while 10 followed by 11 delivers both, and the single packet from kStranger never comes out.
    // The broken packets all carry number 12, so the good 12 after them arrives only if none of
    // them was booked as received. In the restart case 30000 is a jump that is not believed until
    // 30001 confirms it, so 30000 itself is lost.
    std::vector<SequenceCase> cases = {
        {"in_order", run(kCamera, 10, 4), seqs(10, 4)},
        {"lone_packet_waits_for_a_second_in_sequence", {{kCamera, 10}}, {}},
        {"wraps_past_65535", run(kCamera, 65533, 6), seqs(65533, 6)},
        {"reordered_packets_come_out_in_order",
         {{kCamera, 10}, {kCamera, 11}, {kCamera, 13}, {kCamera, 12}, {kCamera, 14}},
         seqs(10, 5)},
        {"reordered_across_the_wrap",
         {{kCamera, 65534}, {kCamera, 65535}, {kCamera, 1}, {kCamera, 0}, {kCamera, 2}},
         {65534, 65535, 0, 1, 2}},
        {"duplicate_is_dropped",
         {{kCamera, 10}, {kCamera, 11}, {kCamera, 12}, {kCamera, 12}, {kCamera, 11}, {kCamera, 13}},
         seqs(10, 4)},
        {"stray_foreign_ssrc_is_not_delivered",
         {{kCamera, 10}, {kCamera, 11}, {kStranger, 500}, {kCamera, 12}},
         seqs(10, 3)},
        {"broken_packets_are_dropped_and_the_stream_goes_on",
         {{kCamera, 10},
          {kCamera, 11},
          {kCamera, 12, Shape::kTooShort},
          {kCamera, 12, Shape::kCsrcBeyondEnd},
          {kCamera, 12, Shape::kBadExtension},
          {kCamera, 12, Shape::kBadPadding},
          {kCamera, 12, Shape::kVersion1},
          {kCamera, 12}},
         seqs(10, 3)},
        {"restart_with_new_numbering_after_two_packets",
         {{kCamera, 10}, {kCamera, 11}, {kCamera, 12}, {kCamera, 30000}, {kCamera, 30001}, {kCamera, 30002}},
         {10, 11, 12, 30001, 30002}},
    };
    // A packet from before the duplicate window: its frame is long gone.
    SequenceCase late{"too_late_packet_is_dropped", run(kCamera, 10, 2), seqs(10, 2)};
    // Adds 13 to 89 and leaves a gap at 12. When 12 is sent at last it is 77 behind the highest
    // number, whereas in the reordered case it is only one behind and still delivered.
    for (uint16_t s = 13; s < 90; ++s) {
        late.sent.push_back({kCamera, s});
        late.delivered.push_back(s);
    }
    late.sent.push_back({kCamera, 12});
    cases.push_back(late);
    return cases;
}

class SequenceTracking : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTracking, DeliversWhatTheCameraMeant) {
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    const int base = ports.base();
    Receiver r(base);
    ASSERT_EQ(r.status, 0) << RTPGetErrorString(r.status);
    rtptest::Sender camera;
    // Everything is sent before the first poll and waits in the socket's buffer, so the session
    // meets the packets in exactly the listed order.
    for (const Packet& p : GetParam().sent) camera.send(p, base);
    std::vector<Delivered> got = r.collect();
    std::vector<uint16_t> got_seqs;
    for (const Delivered& d : got) {
        got_seqs.push_back(d.seq);
        EXPECT_EQ(d.payload, rtptest::payload_for(d.seq));
    }
    EXPECT_EQ(got_seqs, GetParam().delivered);
    for (size_t i = 1; i < got.size(); ++i) {
        // Only direct neighbours are compared. From 65535 to 0 the extended number must go from
        // 65535 to 65536; a step such as 12 to 30001 is skipped.
        if (got[i].seq == static_cast<uint16_t>(got[i - 1].seq + 1)) {
            EXPECT_EQ(got[i].ext, got[i - 1].ext + 1) << "extended numbers run on across the wrap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceTracking, ::testing::ValuesIn(sequence_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PacketShapes, PaddingExtensionAndCsrcsAreStrippedFromThePayload) {
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    Receiver r(ports.base());
    ASSERT_EQ(r.status, 0);
    rtptest::Sender camera;
    // The three numbers are consecutive and from one source, so that the source is accepted. The
    // padded packet carries "payload-20" and three more bytes, and only the ten characters may
    // come out.
    camera.send({kCamera, 20, Shape::kPadded}, ports.base());
    camera.send({kCamera, 21, Shape::kExtended}, ports.base());
    camera.send({kCamera, 22, Shape::kWithCsrcs}, ports.base());
    std::vector<Delivered> got = r.collect();
    ASSERT_EQ(got.size(), 3u);
    for (const Delivered& d : got) EXPECT_EQ(d.payload, rtptest::payload_for(d.seq));
}

TEST(PacketShapes, ParseReportsEachFault) {
    struct {
        Shape shape;
        int error;
    } cases[] = {
        {Shape::kTooShort, ERR_RTP_PACKET_TOOSHORT},         {Shape::kCsrcBeyondEnd, ERR_RTP_PACKET_TOOSHORT},
        {Shape::kBadExtension, ERR_RTP_PACKET_BADEXTENSION}, {Shape::kBadPadding, ERR_RTP_PACKET_BADPADDING},
        {Shape::kVersion1, ERR_RTP_PACKET_BADVERSION},       {Shape::kExtended, 0},
    };
    // Parses the bytes directly, without a session, because a session drops a broken packet
    // silently and would not show which fault it found.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = rtptest::build_packet({kCamera, 7, c.shape});
        RTPPacket p;
        EXPECT_EQ(p.Parse(bytes.data(), bytes.size()), c.error) << static_cast<int>(c.shape);
    }
    std::vector<uint8_t> ext = rtptest::build_packet({kCamera, 7, Shape::kExtended});
    RTPPacket p;
    ASSERT_EQ(p.Parse(ext.data(), ext.size()), 0);
    EXPECT_TRUE(p.HasExtension());
    EXPECT_EQ(p.GetExtensionID(), 0xBEDE);
    // The extension's length field says 2 words, which the packet reports as 8 bytes.
    EXPECT_EQ(p.GetExtensionLength(), 8u);
}

TEST(SessionCreate, RefusesWhatCannotWork) {
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    const int base = ports.base();
    // Holds base + 4 for RTP and base + 5 for RTCP. The odd base + 5 must still be refused as not
    // even, which shows that parity is checked before any bind.
    Receiver holder(base + 4);
    ASSERT_EQ(holder.status, 0);
    rtptest::Listener rtcp_blocker(base + 1);
    struct {
        int port;
        int expected;
    } cases[] = {
        {base + 5, ERR_RTP_UDPV4TRANS_PORTBASENOTEVEN},
        {base + 4, ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET},  // held by holder
        {base, ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET},     // its RTCP port is held by rtcp_blocker
    };
    for (const auto& c : cases) {
        Receiver r(c.port);
        EXPECT_EQ(r.status, c.expected) << c.port;
        EXPECT_FALSE(RTPGetErrorString(r.status).empty());
    }
    RTPSessionParams sp;
    RTPUDPv4TransmissionParams tp;
    // Neither holder nor rtcp_blocker uses this pair of ports, so the first Create succeeds and
    // the second can fail only because the session already exists.
    tp.SetPortbase(static_cast<uint16_t>(base + 6));
    RTPSession again;
    ASSERT_EQ(again.Create(sp, &tp), 0);
    EXPECT_EQ(again.Create(sp, &tp), ERR_RTP_SESSION_ALREADYCREATED);
    RTPSession never;
    EXPECT_EQ(never.Poll(), ERR_RTP_SESSION_NOTCREATED);
    // With no poll thread to be had, a session does its work only when its owner calls Poll, as
    // collect() does.
    EXPECT_EQ(sp.SetUsePollThread(true) < 0, true);
}

// RTCP packet types of a compound, in order.
std::vector<int> rtcp_types(const std::vector<uint8_t>& c) {
    std::vector<int> types;
    // The length field counts 32-bit words less one, so a length of 6 moves on by 28 bytes. The
    // step is at least 4, so the walk ends, and the condition keeps all four header bytes within
    // the data.
    for (size_t at = 0; at + 4 <= c.size();) {
        types.push_back(c[at + 1]);
        at += 4 * ((static_cast<size_t>(c[at + 2]) << 8 | c[at + 3]) + 1);
    }
    return types;
}

TEST(Rtcp, ReceiverReportsTheCameraThenSaysBye) {
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    const int base = ports.base(), camera_rtp = ports.at(100);
    rtptest::Listener camera_rtcp(camera_rtp + 1);
    ASSERT_TRUE(camera_rtcp.ok());
    // On the heap so that it can be destroyed in the middle of the test, before another receiver
    // takes the same ports.
    auto* r = new Receiver(base);
    ASSERT_EQ(r->status, 0);
    uint8_t ip[4] = {127, 0, 0, 1};
    // The destination is named by its RTP port; reports go to the port above it, where camera_rtcp
    // listens.
    ASSERT_EQ(r->session.AddDestination(RTPIPv4Address(ip, camera_rtp)), 0);
    rtptest::Sender camera;
    for (uint16_t s = 100; s < 110; ++s) camera.send({kCamera, s}, base);
    std::vector<uint8_t> report;
    for (int i = 0; i < 80 && report.empty(); ++i) {  // the first report is due within 3.75 s
        // The session has no thread here, so this polling both takes in the camera's packets and
        // lets a due report go out.
        r->collect();
        report = camera_rtcp.receive(50);
    }
    ASSERT_FALSE(report.empty()) << "no receiver report within 5 s";
    // 201 is a receiver report and 202 a source description. A sender report would be 200, but
    // this session sends no media.
    EXPECT_EQ(rtcp_types(report), (std::vector<int>{201, 202}));
    // Eight bytes of header and reporter SSRC plus one 24-byte report block; the fields read below
    // all lie within them.
    ASSERT_GE(report.size(), 32u);
    EXPECT_EQ(report[0] & 0x1F, 1) << "one report block";
    uint32_t reported =
        (uint32_t{report[8]} << 24) | (uint32_t{report[9]} << 16) | (uint32_t{report[10]} << 8) | report[11];
    EXPECT_EQ(reported, kCamera);
    // The upper 16 bits count wraps. Numbers 100 to 109 never wrap, so the value is plainly 109.
    uint32_t highest =
        (uint32_t{report[16]} << 24) | (uint32_t{report[17]} << 16) | (uint32_t{report[18]} << 8) | report[19];
    EXPECT_EQ(highest, 109u);
    // Time stamps 1 ms apart that all arrive at once: the jitter is no longer 0.
    uint32_t jitter =
        (uint32_t{report[20]} << 24) | (uint32_t{report[21]} << 16) | (uint32_t{report[22]} << 8) | report[23];
    EXPECT_GT(jitter, 0u);

    // Waits at most one second for the BYE to go out before the session is torn down.
    r->session.BYEDestroy(RTPTime(1, 0), "bye", 3);
    std::vector<uint8_t> bye = camera_rtcp.receive(1000);
    // A BYE does not travel alone: the compound still opens with a report and a source
    // description.
    EXPECT_EQ(rtcp_types(bye), (std::vector<int>{201, 202, 203}));
    EXPECT_FALSE(r->session.IsActive());
    delete r;
    Receiver reuse(base);
    EXPECT_EQ(reuse.status, 0) << "the ports are free again after BYEDestroy";
}

}  // namespace
