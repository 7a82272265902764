// What the driver's SOAP clients put on the wire, checked on the bytes the
// simulated camera received.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera_soap/camera_client.h"
#include "pelco/control/soap_client_setup.h"
#include "tests/soap/soap_request_log.h"
#include "tests/support/camsim_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The order counts: the test looks for each entry from the place of the one before, so ns6 has to
// stay ahead of ns1 as it is on the wire.
const char* const kEnvelopeNamespaces[] = {
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"",
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"",
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
    "xmlns:ns6=\"http://www.pelco.com/api/Pelco/1\"",
    "xmlns:ns1=\"urn:schemas-pelco-com:service:StreamConfiguration:1\"",
    "xmlns:ns2=\"urn:schemas-pelco-com:service:MotionDetection:1\"",
    "xmlns:ns3=\"urn:schemas-pelco-com:service:CameraConfiguration:1\"",
    "xmlns:ns4=\"urn:schemas-pelco-com:service:PelcoConfiguration:1\"",
    "xmlns:ns5=\"urn:schemas-pelco-com:service:PositioningControl:1\"",
    "xmlns:ns7=\"urn:schemas-pelco-com:service:LensControl:1\"",
    "xmlns:ns8=\"urn:schemas-pelco-com:service:ScriptControl:1\"",
};

// Runs one operation on a fresh client pointed at the simulated camera and passes on the
// callback's result, where 0 is success. The client and the endpoint buffer live in this frame, so
// a callback must finish its call before it returns and keep neither of them.
template <class Client>
int call_with(int port, const char* format, const std::function<int(Client&)>& call) {
    TPelcoMediaSource camera;
    camera.ip_address = "127.0.0.1";
    camera.port = port;
    Client client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    // The -1 looks like a refused call to a row that expects no answer, but then no request is
    // logged and the check for exactly one logged request fails.
    if (!prepare_soap_client(client, endpoint, format, camera)) return -1;
    return call(client);
}

// Uses the proxy's member function, where the other operations call the soap_call functions
// directly. The stream is left at its defaults, which shows how an empty type and an id of 0 are
// written.
int get_current_configuration(int port) {
    return call_with<StreamConfiguration>(port, "http://%s:%d/control/StreamConfiguration-1", [](StreamConfiguration& c) {
        _ns1__GetCurrentConfiguration request;
        // soap_default resets the members to their defaults, so it has to come before the
        // assignments; called after them it would wipe them out.
        request.soap_default(nullptr);
        ns1__StreamID stream;
        stream.soap_default(nullptr);
        // Requests link their parts by pointer, so each part has to stay alive until the call has
        // written the request. Locals of the same lambda do that.
        request.stream = &stream;
        _ns1__GetCurrentConfigurationResponse response;
        return c.__ns1__GetCurrentConfiguration(&request, &response);
    });
}

// The list pointer stays null after soap_default. The element must still appear, marked as nil,
// and not be left out.
int save_without_list(int port) {
    return call_with<StreamConfiguration>(port, "http://%s:%d/control/StreamConfiguration-1", [](StreamConfiguration& c) {
        _ns1__SaveAllSettings request;
        request.soap_default(nullptr);
        request.streamType = "video";
        _ns1__SaveAllSettingsResponse response;
        // With a null action the generated stub supplies its own SOAPAction, which RequestAsSent
        // compares with the action of the table row.
        return soap_call___ns1__SaveAllSettings(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

// Builds the nested request from the inside out: the setting goes into settings, settings and the
// stream id into an entry, the entry into the list and the list into the request. The vectors hold
// pointers too, so all these locals must outlive the call.
int save_one_setting(int port) {
    return call_with<StreamConfiguration>(port, "http://%s:%d/control/StreamConfiguration-1", [](StreamConfiguration& c) {
        ns1__Setting setting;
        setting.soap_default(nullptr);
        setting.name = "framerate";
        // The decimal travels as a string and is not converted to a number, so 8.333 reaches the
        // camera digit for digit. The member is a pointer, hence the named variable.
        std::string rate = "8.333";
        setting.decimalValue = &rate;
        ns1__StreamSettings settings;
        settings.soap_default(nullptr);
        settings.setting.push_back(&setting);
        ns1__StreamID id;
        id.soap_default(nullptr);
        // Only the type is set; the number keeps its default and appears in the body as an id of
        // 0.
        id.type = "video";
        ns1__StreamIDSettings entry;
        entry.soap_default(nullptr);
        entry.stream = &id;
        entry.settings = &settings;
        ns1__StreamIDSettingsList list;
        list.soap_default(nullptr);
        list.streamIDSettings.push_back(&entry);
        _ns1__SaveAllSettings request;
        request.soap_default(nullptr);
        request.streamType = "video";
        request.streamSettingsList = &list;
        _ns1__SaveAllSettingsResponse response;
        return soap_call___ns1__SaveAllSettings(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

// Optional numbers are pointers, so a missing one differs from a zero. With z left null the body
// must hold x as -3 and y as 7 and no z element, and velocity must hold nothing besides rotation.
int set_rotation_only(int port) {
    return call_with<PositioningControl>(port, "http://%s:%d/control/PositioningControl-1", [](PositioningControl& c) {
        int x = -3, y = 7;
        ns5__Xyz rotation;
        rotation.soap_default(nullptr);
        rotation.x = &x;
        rotation.y = &y;
        ns5__Velocity velocity;
        velocity.soap_default(nullptr);
        velocity.rotation = &rotation;
        _ns5__SetVelocity request;
        request.soap_default(nullptr);
        request.velocity = &velocity;
        _ns5__SetVelocityResponse response;
        return soap_call___ns5__SetVelocity(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

int focus_far(int port) {
    return call_with<LensControl>(port, "http://%s:%d/control/LensControl-1", [](LensControl& c) {
        _ns7__Focus request;
        request.soap_default(nullptr);
        request.nearFar = 2;
        _ns7__FocusResponse response;
        return soap_call___ns7__Focus(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

int zoom_in(int port) {
    return call_with<LensControl>(port, "http://%s:%d/control/LensControl-1", [](LensControl& c) {
        _ns7__Zoom request;
        request.soap_default(nullptr);
        request.inOut = 1;
        _ns7__ZoomResponse response;
        return soap_call___ns7__Zoom(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

// The query object is there but has no criteria set. Since the pointer is not null, its element
// must be written, with nothing inside.
int query_scripts_empty(int port) {
    return call_with<ScriptControl>(port, "http://%s:%d/control/ScriptControl-1", [](ScriptControl& c) {
        ns8__ScriptQuery query;
        query.soap_default(nullptr);
        _ns8__QueryScripts request;
        request.soap_default(nullptr);
        request.scriptQuery = &query;
        _ns8__QueryScriptsResponse response;
        return soap_call___ns8__QueryScripts(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

int execute_script(int port) {
    return call_with<ScriptControl>(port, "http://%s:%d/control/ScriptControl-1", [](ScriptControl& c) {
        _ns8__ExecuteScript request;
        request.soap_default(nullptr);
        // The name contains the three characters that XML text has to escape. They must arrive as
        // the entities lt, amp and gt, or the body would no longer be well-formed.
        request.scriptName = "PRESET3<&>";
        _ns8__ExecuteScriptResponse response;
        return soap_call___ns8__ExecuteScript(c.soap, c.soap_endpoint_url, nullptr, &request, &response);
    });
}

// One operation and what the camera must receive for it. The call is a plain function pointer, so
// each operation is a free function that needs only the port.
struct WireCase {
    const char* name;
    int (*call)(int port);
    const char* path;
    const char* action;
    // Compared as exact text between the Body tags, so element order, whitespace and the form of
    // empty elements all count.
    const char* body_element;  // the request element as it must appear in the body
    bool answered = true;      // camsim refuses a save without a list and unknown scripts
};

// gtest finds this by the argument's namespace when it prints a parameter; without it the output
// would show the struct as raw bytes.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// Empty elements come in two forms, and the rows keep them apart: an empty string such as the
// default type is one self-closing tag, while a structure without members, as in EmptyScriptQuery,
// is an opening and a closing tag. Rows that leave out the last value expect an answer.
const WireCase kWireCases[] = {
    {"QueryDefaultStreamId", get_current_configuration, "/control/StreamConfiguration-1",
     "urn:schemas-pelco-com:service:StreamConfiguration:1#GetCurrentConfiguration",
     "<ns1:GetCurrentConfiguration><stream><type/><id>0</id></stream></ns1:GetCurrentConfiguration>", true},
    {"SaveWithoutListSendsNil", save_without_list, "/control/StreamConfiguration-1",
     "urn:schemas-pelco-com:service:StreamConfiguration:1#SaveAllSettings",
     "<ns1:SaveAllSettings><streamType>video</streamType><streamSettingsList xsi:nil=\"true\"/></ns1:SaveAllSettings>", false},
    {"SaveKeepsDecimalText", save_one_setting, "/control/StreamConfiguration-1",
     "urn:schemas-pelco-com:service:StreamConfiguration:1#SaveAllSettings",
     "<ns1:SaveAllSettings><streamType>video</streamType><streamSettingsList><streamIDSettings><stream><type>video</type>"
     "<id>0</id></stream><settings><setting><name>framerate</name><decimalValue>8.333</decimalValue></setting>"
     "</settings></streamIDSettings></streamSettingsList></ns1:SaveAllSettings>"},
    {"VelocityRotationOnlyWithoutZ", set_rotation_only, "/control/PositioningControl-1",
     "urn:schemas-pelco-com:service:PositioningControl:1#SetVelocity",
     "<ns5:SetVelocity><velocity><rotation><x>-3</x><y>7</y></rotation></velocity></ns5:SetVelocity>"},
    {"FocusOnLensPath", focus_far, "/control/LensControl-1", "urn:schemas-pelco-com:service:LensControl:1#Focus",
     "<ns7:Focus><nearFar>2</nearFar></ns7:Focus>"},
    {"ZoomOnLensPath", zoom_in, "/control/LensControl-1", "urn:schemas-pelco-com:service:LensControl:1#Zoom",
     "<ns7:Zoom><inOut>1</inOut></ns7:Zoom>"},
    {"EmptyScriptQuery", query_scripts_empty, "/control/ScriptControl-1",
     "urn:schemas-pelco-com:service:ScriptControl:1#QueryScripts",
     "<ns8:QueryScripts><scriptQuery></scriptQuery></ns8:QueryScripts>"},
    {"ScriptNameEscaped", execute_script, "/control/ScriptControl-1",
     "urn:schemas-pelco-com:service:ScriptControl:1#ExecuteScript",
     "<ns8:ExecuteScript><scriptName>PRESET3&lt;&amp;&gt;</scriptName></ns8:ExecuteScript>", false},
};

// The order of the members matters. The directory must exist before the log path is formed, and
// the path before the camera gets it as an argument; on the way out the camera goes first and the
// directory last. Every test gets its own set, so the log holds only that test's request.
class WireFormat : public ::testing::TestWithParam<WireCase> {
protected:
    testsupport::TempDir dir;
    std::string log_path = dir.file("requests.log");
    testsupport::CamsimProcess camsim{{"--clip", testsupport::test_data("clip_h264.264"), "--request-log", log_path}};
};

TEST_P(WireFormat, RequestAsSent) {
    const WireCase& c = GetParam();
    ASSERT_TRUE(camsim.running());
    // Any result other than 0 counts as not answered, so this does not tell a refusal by the
    // camera from another error.
    EXPECT_EQ(c.call(camsim.http_port()) == 0, c.answered);
    auto log = soaptest::read_request_log(log_path);
    // The request must be logged even when the camera refuses it. Exactly one entry also rules out
    // a repeated call, and log[0] below needs it.
    ASSERT_EQ(log.size(), 1u);
    const auto& r = log[0];
    EXPECT_EQ(r.request_line, std::string("POST ") + c.path + " HTTP/1.1");
    std::vector<std::string> names;
    for (const auto& h : r.headers) names.push_back(h.first);
    // The whole list is compared, so an extra header, a missing one or a changed order fails here
    // before the values are looked at.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Content-Type", "Content-Length", "Connection",
                                               "SOAPAction"}));
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(camsim.http_port()));
    EXPECT_EQ(r.header("User-Agent"), "gSOAP/2.8");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.header("Connection"), "close");
    // The double quotes are part of the header's value.
    EXPECT_EQ(r.header("SOAPAction"), std::string("\"") + c.action + "\"");
    EXPECT_EQ(r.header("Authorization"), "");

    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(r.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope ", 0), 0u) << r.body;
    size_t at = 0;
    for (const char* ns : kEnvelopeNamespaces) {
        size_t found = r.body.find(ns, at);
        ASSERT_NE(found, std::string::npos) << ns << " missing or out of order in " << r.body;
        // The next search starts where this match starts, not behind it. That is enough for the
        // order, since no entry of the table occurs twice.
        at = found;
    }
    const std::string tail = "</SOAP-ENV:Envelope>\r\n";
    // Without this the subtraction below could wrap round for a short body and substr would throw.
    ASSERT_GE(r.body.size(), tail.size());
    EXPECT_EQ(r.body.substr(r.body.size() - tail.size()), tail);
    EXPECT_EQ(r.body.find("SOAP-ENV:Header"), std::string::npos);
    EXPECT_EQ(r.body.find("encodingStyle"), std::string::npos);
    EXPECT_EQ(r.body.find("xsi:type"), std::string::npos);
    // The element stands directly between the Body tags, so a second element or any whitespace
    // beside it fails the match.
    EXPECT_NE(r.body.find(std::string("<SOAP-ENV:Body>") + c.body_element + "</SOAP-ENV:Body></SOAP-ENV:Envelope>"),
              std::string::npos)
        << r.body;
}

INSTANTIATE_TEST_SUITE_P(Operations, WireFormat, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The address of 1100 characters is meant to overflow the endpoint buffer. Setup must refuse it
// and leave the client without a soap context, and a caller that goes on regardless gets SOAP_EOM
// from the proxy, with no request made.
TEST(WireFormatEndpoint, OversizedAddressMakesNoCall) {
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    TPelcoMediaSource camera;
    camera.ip_address.assign(1100, 'a');
    EXPECT_FALSE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-1", camera));
    EXPECT_EQ(client.soap, nullptr);
    _ns1__GetCurrentConfiguration request;
    request.soap_default(nullptr);
    _ns1__GetCurrentConfigurationResponse response;
    EXPECT_EQ(client.__ns1__GetCurrentConfiguration(&request, &response), SOAP_EOM);
}

}  // namespace
