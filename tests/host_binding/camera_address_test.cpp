// The camera's address and credentials come from the host's configuration
// text and end up in request lines, the Host header and RTSP URLs: only an
// IPv4 dotted quad or a host name is used, and nothing reaches the camera
// for any other text.
#include <gtest/gtest.h>

#include <string>

#include "drv_main/source_entries.h"
#include "host/media_helpers.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "pelco/source/camera_address.h"
#include "tests/soap/soap_camera.h"
#include "tests/support/log_capture.h"
#include "tests/support/port_range.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

struct AddressCase {
    const char* name;
    std::string address;
    bool usable;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

const AddressCase kAddressCases[] = {
    {"DottedQuad", "192.168.1.10", true},
    {"Loopback", "127.0.0.1", true},
    {"HostName", "camera-7.site.example", true},
    {"SingleLabel", "localhost", true},
    {"NameOf253Bytes", std::string(253, 'a'), true},
    {"NameOf254Bytes", std::string(254, 'a'), false},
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
    EXPECT_FALSE(is_usable_camera_credential(std::string("pass\0word", 9)));
}

TEST(CameraResolution, NamesResolveToIpv4Only) {
    char dotted[PELCO_DOTTED_IPV4_SIZE];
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
    const char* line;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const char* const kAddressRefused = "pelco(%d) camera address refused: not an IPv4 address or host name";
const char* const kCredentialRefused = "pelco(%d) camera user name or password refused: holds a line break";

const RefusedCase kRefusedCases[] = {
    {"AddressWithPort", "127.0.0.1:80", "", "", kAddressRefused},
    {"AddressWithPath", "127.0.0.1/x", "", "", kAddressRefused},
    {"AddressWithUser", "admin@127.0.0.1", "", "", kAddressRefused},
    {"AddressWithLineFeed", "127.0.0.1\nHost: other", "", "", kAddressRefused},
    {"AddressTooLong", std::string(254, 'a'), "", "", kAddressRefused},
    {"UserWithCarriageReturn", "", "admin\r", "secret", kCredentialRefused},
    {"PasswordWithLineFeed", "", "admin", "secret\nX: 1", kCredentialRefused},
};

std::string with_channel(const char* line, int channel) {
    std::string text = line;
    text.replace(text.find("%d"), 2, std::to_string(channel));
    return text;
}

int count_lines(const testsupport::LogCapture& log, const std::string& line) {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line;
    return n;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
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
        source.rtsp_port = camera_.camsim.rtsp_port();
        source.rtp_port_base = ports_.base();
        source.stream_profiles = 2;  // push the settings on every open
        source.nvr_channel_id = channel;
    }
    bool camera_saw_nothing() const {
        return testsupport::read_text_file(camera_.log_path).empty();
    }

    testsupport::MsbRoot root_;
    testsupport::PortRange ports_;
    soaptest::Camera camera_;
};

// The channel open and a control command alike.
TEST_P(RefusedTarget, OpenAndControlSendNothing) {
    ASSERT_TRUE(camera_.camsim.running());
    {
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
        source.ZoomAction(2);
        EXPECT_EQ(count_lines(log, with_channel(GetParam().line, 72)), 1) << "zoom";
    }
    EXPECT_TRUE(camera_saw_nothing());
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTarget, ::testing::ValuesIn(kRefusedCases),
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
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(camera.camsim.http_port()));
}

}  // namespace
