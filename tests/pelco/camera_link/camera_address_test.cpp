// The camera's address and credentials come from the host's configuration
// text and end up in request lines, the Host header and RTSP URLs: only an
// IPv4 dotted quad or a host name is used, and nothing reaches the camera
// for any other text.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "drv_main/source_entries.h"
#include "host/media_helpers.h"
#include "pelco/camera_link/camera_address.h"
#include "pelco/camera_link/connection_ranges.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/port_range.h"
#include "tests/support/soap_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

// Checks which connection values the driver accepts and that a refused one stops the operation
// before the camera sees a request. The first tests call the address, credential, port and channel
// predicates and the resolver directly. RefusedTarget and RefusedOpen then put one table row at a
// time into a media source through aim(), run a channel open or a zoom against a simulated camera,
// and look for the refusal in the captured log and for an empty camera log. UsableTarget is the
// counterpart: a host name that is accepted and does reach the camera.
struct AddressCase {
    const char* name;
    std::string address;
    bool usable;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

// A host name of the given length in labels of 50 letters.
std::string name_of(size_t length) {
    std::string name;
    // Dots fall on indexes 50, 101, 152 and 203, so 253 bytes end in a label of 49 letters and 254
    // bytes in one of 50. Both names are well formed label by label and differ only in total
    // length. A length divisible by 51 would end in a dot and test something else.
    for (size_t i = 0; i < length; ++i) name += i % 51 == 50 ? '.' : 'a';
    return name;
}

const AddressCase kAddressCases[] = {
    {"DottedQuad", "192.168.1.10", true},
    {"Loopback", "127.0.0.1", true},
    {"HostName", "camera-7.site.example", true},
    {"SingleLabel", "localhost", true},
    {"NameOf253Bytes", name_of(253), true},
    {"NameOf254Bytes", name_of(254), false},
    {"LabelOf63Bytes", std::string(63, 'a') + ".example", true},
    {"LabelOf64Bytes", std::string(64, 'a') + ".example", false},
    {"DigitsBeforeLetters", "7.example", true},
    {"LastLabelWithDigitAndLetter", "cam.7a", true},
    {"LastLabelAllDigits", "camera.7", false},
    {"HyphenFirst", "-camera.example", false},
    {"HyphenLast", "camera-.example", false},
    {"EmptyLabel", "camera..example", false},
    {"TrailingDot", "camera.example.", false},
    {"HighestOctets", "255.255.255.255", true},
    {"OctetOf256", "10.0.0.256", false},
    {"ThreeOctets", "10.0.1", false},
    {"FiveOctets", "10.0.0.1.5", false},
    {"OctalShorthand", "0177.0.0.01", false},
    {"HexadecimalShorthand", "0x7f.1", false},
    {"TwoPartShorthand", "127.1", false},
    {"WholeNumber", "2130706433", false},
    {"LeadingZero", "10.0.0.01", false},
    {"Empty", "", false},
    {"Port", "10.0.0.1:8080", false},
    {"Path", "10.0.0.1/control", false},
    {"UserInformation", "admin@10.0.0.1", false},
    {"Space", "10.0.0.1 HTTP/1.1", false},
    {"CarriageReturn", "10.0.0.1\r", false},
    {"LineFeed", "10.0.0.1\nX-Injected: 1", false},
    {"Nul", std::string("10.0.0.1\0evil", 13), false},
    {"Underscore", "camera_7", false},
    {"Ipv6Literal", "[::1]", false},
    {"Percent", "10.0.0.1%0d", false},
};

class AddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTable, OnlyDottedQuadsAndHostNamesAreUsed) {
    EXPECT_EQ(is_usable_camera_address(GetParam().address), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressTable, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CredentialTable, LineBreaksAreRefused) {
    EXPECT_TRUE(is_usable_camera_credential(""));
    EXPECT_TRUE(is_usable_camera_credential("admin"));
    EXPECT_TRUE(is_usable_camera_credential("p@ss: word/%"));
    EXPECT_FALSE(is_usable_camera_credential("admin\r"));
    EXPECT_FALSE(is_usable_camera_credential("pass\nAuthorization: x"));
    // The explicit length 9 keeps the NUL and what follows it in the string; a plain literal would
    // shrink to "pass".
    EXPECT_FALSE(is_usable_camera_credential(std::string("pass\0word", 9)));
}

// Ports and channels at the edges of their ranges.
TEST(ConnectionRanges, PortsAndChannelsAtTheirEdges) {
    // Ports run from 1 to 65535 and channels from 0 to 191, so 0 is a channel but no port, and 192
    // a port but no channel.
    const struct {
        int value;
        bool port, channel;
    } cases[] = {{INT_MIN, false, false}, {-1, false, false},    {0, false, true},
                 {1, true, true},         {191, true, true},     {192, true, false},
                 {65535, true, false},    {65536, false, false}, {INT_MAX, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(is_port_number(c.value), c.port) << c.value;
        EXPECT_EQ(is_host_channel(c.value), c.channel) << c.value;
    }
}

TEST(CameraResolution, NamesResolveToIpv4Only) {
    char dotted[PELCO_DOTTED_IPV4_SIZE];
    // Fatal because dotted is uninitialised until a call succeeds. The second call shows that a
    // dotted quad comes through unchanged.
    ASSERT_TRUE(resolve_camera_ipv4("localhost", dotted));
    EXPECT_STREQ(dotted, "127.0.0.1");
    ASSERT_TRUE(resolve_camera_ipv4("127.0.0.1", dotted));
    EXPECT_STREQ(dotted, "127.0.0.1");
}

// Against the simulated camera: a refused target costs one log line naming
// the channel, the open answers a failure, and the camera sees nothing.
struct RefusedCase {
    const char* name;
    std::string address;  // "" stands for the camera's own 127.0.0.1
    std::string user, password;
    // A template with one %d, which with_channel fills in; the result has to equal the whole log
    // line.
    const char* line;
    // Unset: the camera's own ports, the test's port base and channel.
    std::optional<long> port = {};  // above 65535 + 1: that many past the camera's port, minus kPastPort
    std::optional<int> rtsp_port = {};
    std::optional<int> rtp_port_base = {};
    std::optional<int> channel = {};
};

// Port numbers from kPastPort up stand for 65536 past the camera's own port.
constexpr long kPastPort = 1L << 32;

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const char* const kAddressRefused = "pelco(%d) camera address refused: not an IPv4 address or host name";
const char* const kCredentialRefused = "pelco(%d) camera user name or password refused: holds a line break";
const char* const kPortRefused = "pelco(%d) camera port refused: HTTP or RTSP port outside 1 to 65535";
const char* const kChannelRefused = "pelco(%d) channel refused: outside 0 to 191";
const char* const kPortBaseRefused = "pelco(%d) RTP port base refused: outside 1 to 65535";

// Trailing fields left out, or given as {}, stay unset and take the default in aim(): {}, 0 keeps
// the camera's HTTP port and sets the RTSP port to 0. These rows must be refused by a zoom as well
// as by an open, the RTSP port included.
const RefusedCase kRefusedCases[] = {
    {"AddressWithPort", "127.0.0.1:80", "", "", kAddressRefused},
    {"AddressWithPath", "127.0.0.1/x", "", "", kAddressRefused},
    {"AddressWithUser", "admin@127.0.0.1", "", "", kAddressRefused},
    {"AddressWithLineFeed", "127.0.0.1\nHost: other", "", "", kAddressRefused},
    {"AddressTooLong", std::string(254, 'a'), "", "", kAddressRefused},
    {"UserWithCarriageReturn", "", "admin\r", "secret", kCredentialRefused},
    {"PasswordWithLineFeed", "", "admin", "secret\nX: 1", kCredentialRefused},
    {"OctalShorthand", "0177.0.0.01", "", "", kAddressRefused},
    {"HexadecimalShorthand", "0x7f.1", "", "", kAddressRefused},
    {"TwoPartShorthand", "127.1", "", "", kAddressRefused},
    {"WholeNumberAddress", "2130706433", "", "", kAddressRefused},
    {"HttpPort0", "", "", "", kPortRefused, 0},
    {"HttpPortMinus1", "", "", "", kPortRefused, -1},
    {"HttpPort65536", "", "", "", kPortRefused, 65536},
    {"HttpPortThatWrapsOntoTheCamera", "", "", "", kPortRefused, kPastPort},
    {"RtspPort0", "", "", "", kPortRefused, {}, 0},
    {"RtspPort65536", "", "", "", kPortRefused, {}, 65536},
};

// The port base and the channel make only the channel's RTP ports: refused by an open alone.
const RefusedCase kRefusedOpenCases[] = {
    {"PortBaseNearIntMax", "", "", "", kPortBaseRefused, {}, {}, INT_MAX},
    {"PortBase65536", "", "", "", kPortBaseRefused, {}, {}, 65536},
    {"PortBase0", "", "", "", kPortBaseRefused, {}, {}, 0},
    {"ChannelFarPastTheHost", "", "", "", kChannelRefused, {}, {}, {}, 100000000},
    {"ChannelPastTheHost", "", "", "", kChannelRefused, {}, {}, {}, 192},
    {"NegativeChannel", "", "", "", kChannelRefused, {}, {}, {}, -1},
    {"LowestChannel", "", "", "", kChannelRefused, {}, {}, INT_MAX, INT_MIN},
};

// Turns "pelco(%d) channel refused: ..." and 192 into "pelco(192) channel refused: ...". The line
// must hold a %d, or replace() throws on the position find() returns.
std::string with_channel(const char* line, int channel) {
    std::string text = line;
    text.replace(text.find("%d"), 2, std::to_string(channel));
    return text;
}

// Matches whole lines, so a line with extra text before or after does not count.
int count_lines(const testsupport::LogCapture& log, const std::string& line) {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line;
    return n;
}

// GoogleTest builds a new fixture object for each row, so no row sees the camera object of
// another.
class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        // A failure here skips the test body, but TearDown still runs and clears the hook. The
        // hook itself replaces the settle wait with nothing.
        ASSERT_TRUE(ports_.ok());
        set_settle_hook_for_tests([](unsigned) {});
    }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }

    void aim(TPelcoMediaSource& source, int channel) {
        const RefusedCase& c = GetParam();
        source.umsid = make_long_long(PELCO_VENDOR, 0);
        source.ip_address = c.address.empty() ? "127.0.0.1" : c.address;
        source.user_name = c.user;
        source.password = c.password;
        source.port = camera_.camsim.http_port();
        // Rows from kPastPort up get the real port plus 65536. With a camera on 8080 that is
        // 73616, which cut to 16 bits is 8080 again, so a check made after narrowing would let the
        // request through.
        if (c.port) source.port = *c.port >= kPastPort ? source.port + 65536 : static_cast<int>(*c.port);
        // value_or looks at whether the row set a value, not at the value, so an explicit 0 is
        // used and not replaced by the default.
        source.rtsp_port = c.rtsp_port.value_or(camera_.camsim.rtsp_port());
        source.rtp_port_base = c.rtp_port_base.value_or(ports_.base());
        source.stream_profiles = 2;  // push the settings on every open
        source.nvr_channel_id = c.channel.value_or(channel);
    }
    // The refusal names the channel the source was given, which is the row's own where it sets
    // one.
    int logged_channel(int channel) const { return GetParam().channel.value_or(channel); }
    bool camera_saw_nothing() const { return testsupport::read_text_file(camera_.log_path).empty(); }
    // Returns void because the ASSERT macros leave a function with a bare return.
    void open_sends_nothing() {
        ASSERT_TRUE(camera_.camsim.running());
        TPelcoMediaSource source;
        aim(source, 71);
        testsupport::LogCapture log;
        EXPECT_EQ(open_channel(static_cast<TPelcoMediaSource*>(&source), 0, 1), ERR_FAILED);
        // Exactly one: a missing line and a repeated one both fail. LowestChannel has a bad port
        // base too and expects the channel's line.
        EXPECT_EQ(count_lines(log, with_channel(GetParam().line, logged_channel(71))), 1);
        EXPECT_TRUE(camera_saw_nothing());
    }

    testsupport::MsbRoot root_;
    testsupport::PortRange ports_;
    soaptest::Camera camera_;
};

// The channel open and a control command alike.
TEST_P(RefusedTarget, OpenAndControlSendNothing) {
    ASSERT_TRUE(camera_.camsim.running());
    {
        // Open and zoom each get their own source, channel and log capture, so the line from the
        // first cannot be counted for the second.
        TPelcoMediaSource source;
        aim(source, 71);
        testsupport::LogCapture log;
        EXPECT_EQ(open_channel(static_cast<TPelcoMediaSource*>(&source), 0, 1), ERR_FAILED);
        EXPECT_EQ(count_lines(log, with_channel(GetParam().line, 71)), 1) << "open";
    }
    {
        TPelcoMediaSource source;
        aim(source, 72);
        testsupport::LogCapture log;
        // The refusal shows in the log line and in the camera's empty log; the call's own result
        // is not looked at.
        source.ZoomAction(2);
        EXPECT_EQ(count_lines(log, with_channel(GetParam().line, 72)), 1) << "zoom";
    }
    EXPECT_TRUE(camera_saw_nothing());
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTarget, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A class of its own, so that its table runs the open test alone; rows added to RefusedTarget
// would also run the zoom.
class RefusedOpen : public RefusedTarget {};

TEST_P(RefusedOpen, OpenSendsNothing) { open_sends_nothing(); }

INSTANTIATE_TEST_SUITE_P(Ports, RefusedOpen, ::testing::ValuesIn(kRefusedOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name reaches the camera's SOAP services at its IPv4 address.
TEST(UsableTarget, NameIsCalledAtItsIpv4Address) {
    set_settle_hook_for_tests([](unsigned) {});
    testsupport::MsbRoot root;
    soaptest::Camera camera;
    ASSERT_TRUE(camera.camsim.running());
    TPelcoMediaSource source;
    source.umsid = make_long_long(PELCO_VENDOR, 0);
    source.ip_address = "localhost";
    source.port = camera.camsim.http_port();
    source.nvr_channel_id = 73;
    source.ZoomAction(2);
    set_settle_hook_for_tests(nullptr);
    auto requests = camera.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The name is gone from the header: the request carries the resolved address, with the port
    // since it is not the HTTP default.
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(camera.camsim.http_port()));
}

}  // namespace
