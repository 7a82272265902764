// How the client reads what a camera answers: captured and hand-shaped answers
// from tests/data/soap/, served by camsim as they stand.
#include <gtest/gtest.h>

#include <chrono>

#include "camera_soap/camera_client.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "tests/support/camsim_process.h"

namespace {

// Feeds stored SOAP answers to the generated StreamConfiguration client and checks what it makes
// of them. For a table row, AnswerDecoding starts camsim with the row's file as its answer,
// readies a client with prepare_soap_client, sends one GetCurrentConfiguration and compares first
// the return code, then the decoded settings. AnswerTimeout takes the same call path against a
// simulator told to hang, and measures how long the call waits.
struct DecodeCase {
    const char* name;
    const char* answer_file;  // under tests/data/soap/
    bool ok;
    bool has_result;
    std::vector<std::string> settings;  // names, in order
    size_t options;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// In rows with ok false the test stops at the return code, so their remaining columns are not
// compared.
const DecodeCase kDecodeCases[] = {
    {"UnknownChildSkipped", "answer_unknown_child.xml", true, true, {"encoding", "framerate"}, 0},
    {"PrefixedSettingsIgnored", "answer_prefixed_settings.xml", true, true, {}, 0},
    {"InterruptedSettingListReadWhole", "answer_interrupted_list.xml", true, true, {"encoding", "bitrate"}, 1},
    {"NoResult", "answer_no_result.xml", true, false, {}, 0},
    {"DefaultNamespaceResponse", "answer_default_namespace.xml", true, true, {"gop"}, 0},
    {"FaultInHttp200", "answer_fault.xml", false, false, {}, 0},
    {"WrongResponseElement", "answer_wrong_element.xml", false, false, {}, 0},
    {"BadNumber", "answer_bad_number.xml", false, false, {}, 0},
};

class AnswerDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AnswerDecoding, Query) {
    const DecodeCase& c = GetParam();
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--soap-answer",
                                       testsupport::test_data(std::string("soap/") + c.answer_file)});
    ASSERT_TRUE(camsim.running());
    TPelcoMediaSource camera;
    camera.ip_address = "127.0.0.1";
    camera.port = camsim.http_port();
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    ASSERT_TRUE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-1", camera));
    _ns1__GetCurrentConfiguration request;
    request.soap_default(nullptr);
    _ns1__GetCurrentConfigurationResponse response;
    response.soap_default(nullptr);
    int rc = client.__ns1__GetCurrentConfiguration(&request, &response);
    // Compares success or failure alone, so a row does not pin which gSOAP error comes back; the
    // code is printed on a mismatch.
    EXPECT_EQ(rc == SOAP_OK, c.ok) << rc;
    if (!c.ok) return;
    // Fatal on a mismatch, since the lines below read through the pointer. NoResult passes here
    // with a null result and returns.
    ASSERT_EQ(response.result != nullptr, c.has_result);
    if (!response.result) return;
    std::vector<std::string> names;
    // A null entry becomes the text (null), so it shows as a wrong name instead of crashing the
    // test.
    for (auto* s : response.result->setting) names.push_back(s ? s->name : "(null)");
    EXPECT_EQ(names, c.settings);
    EXPECT_EQ(response.result->settingOptions.size(), c.options);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A camera that takes the request and never answers fails the call once the
// receive time-out has passed (shortened here; the driver's is 20 s).
TEST(AnswerTimeout, SilentCameraFailsAfterReceiveTimeout) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--fault", "hang"});
    ASSERT_TRUE(camsim.running());
    TPelcoMediaSource camera;
    camera.ip_address = "127.0.0.1";
    camera.port = camsim.http_port();
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    ASSERT_TRUE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-1", camera));
    // Has to follow prepare_soap_client, which sets the receive time-out itself.
    client.soap->recv_timeout = 1;
    _ns1__GetCurrentConfiguration request;
    request.soap_default(nullptr);
    _ns1__GetCurrentConfigurationResponse response;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(client.__ns1__GetCurrentConfiguration(&request, &response), SOAP_OK);
    auto waited = std::chrono::steady_clock::now() - start;
    // 900 ms leaves slack below the 1 s time-out, and 10 s lies under the driver's 20 s, so a call
    // that ignored the shortened value would fail the upper bound.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
