// StreamConfiguration: the camera answers its current settings per stream and
// saves whole settings lists, which later queries then return.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/camsim/soap/soap_envelope.h"
#include "tools/camsim/soap/soap_services.h"

namespace camsim {

namespace {

const char kPrefix[] = "ns1";
const char kSpace[] = "urn:schemas-pelco-com:service:StreamConfiguration:1";

// One <setting>, its value in the member its kind names.
std::string setting_xml(const StreamSetting& s) {
    using Kind = StreamSetting::Kind;
    std::string value;
    switch (s.kind) {
        case Kind::None: break;
        case Kind::String: value = xml_element("stringValue", xml_escaped(s.text)); break;
        case Kind::Decimal: value = xml_element("decimalValue", xml_escaped(s.text)); break;
        case Kind::Int: value = xml_element("intValue", std::to_string(s.number)); break;
        case Kind::Bool: value = xml_element("booleanValue", s.flag ? "true" : "false"); break;
        case Kind::Resolution:
            value = xml_element("resolutionValue", xml_element("width", std::to_string(s.width)) +
                                                       xml_element("height", std::to_string(s.height)));
            break;
    }
    return xml_element("setting", xml_element("name", xml_escaped(s.name)) + value);
}

std::string option_xml(const IntRangeOption& o) {
    std::string range;
    if (o.has_range)
        range = xml_element("intRange", xml_element("minValue", std::to_string(o.min_value)) +
                                            xml_element("maxValue", std::to_string(o.max_value)));
    return xml_element("settingOptions", xml_element("name", xml_escaped(o.name)) + range);
}

std::string filler_settings(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "vendorExtra%d", i);
        out += xml_element("setting", xml_element("name", name) + xml_element("stringValue", "x"));
    }
    return out;
}

// The stream id of a <stream> element; a missing or nil one is stream 0.
bool stream_id(pugi::xml_node parent, int& id) {
    id = 0;
    if (!has_child(parent, "stream")) return true;
    long long value = 0;
    pugi::xml_node stream = parent.child("stream");
    if (!stream.child("id")) return true;
    if (!child_int(stream, "id", INT32_MIN, INT32_MAX, value)) return false;
    id = static_cast<int>(value);
    return true;
}

// The value member a client filled decides the kind; the first one present wins.
bool read_setting(pugi::xml_node node, StreamSetting& out) {
    using Kind = StreamSetting::Kind;
    out.name = node.child("name").text().get();
    long long number = 0;
    if (node.child("stringValue")) {
        out.kind = Kind::String;
        out.text = node.child("stringValue").text().get();
    } else if (node.child("decimalValue")) {
        out.kind = Kind::Decimal;
        out.text = node.child("decimalValue").text().get();
    } else if (node.child("intValue")) {
        out.kind = Kind::Int;
        if (!child_int(node, "intValue", 0, UINT32_MAX, number)) return false;
        out.number = static_cast<unsigned int>(number);
    } else if (node.child("booleanValue")) {
        out.kind = Kind::Bool;
        if (!child_bool(node, "booleanValue", out.flag)) return false;
    } else if (node.child("resolutionValue")) {
        out.kind = Kind::Resolution;
        pugi::xml_node r = node.child("resolutionValue");
        long long w = 0, h = 0;
        if (!child_int(r, "width", INT32_MIN, INT32_MAX, w) || !child_int(r, "height", INT32_MIN, INT32_MAX, h))
            return false;
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
    }
    return true;
}

}  // namespace

SoapAnswer get_current_configuration(SoapCall& call) {
    if (call.hits("soap-fault")) return soap_fault("Server", "simulated fault in GetCurrentConfiguration");
    int id = 0;
    if (!stream_id(call.request, id)) return soap_fault("Client", "stream id is not an xsd:int");
    std::string result;
    if (id == 0) result += filler_settings(call.faults->many_settings());
    for (const auto& s : call.state->stream(id)) result += setting_xml(s);
    for (const auto& o : call.state->options()) result += option_xml(o);
    return soap_response(kPrefix, kSpace,
                         "<ns1:GetCurrentConfigurationResponse>" + xml_element("result", result) +
                             "</ns1:GetCurrentConfigurationResponse>");
}

SoapAnswer save_all_settings(SoapCall& call) {
    if (call.hits("soap-fault")) return soap_fault("Server", "simulated fault in SaveAllSettings");
    if (!has_child(call.request, "streamSettingsList")) return soap_fault("Client", "no streamSettingsList");
    std::vector<std::pair<int, std::vector<StreamSetting>>> entries;
    for (pugi::xml_node entry : call.request.child("streamSettingsList").children("streamIDSettings")) {
        int id = 0;
        if (!has_child(entry, "stream") || !has_child(entry, "settings") || !stream_id(entry, id))
            return soap_fault("Client", "streamIDSettings without its stream or settings");
        std::vector<StreamSetting> settings;
        for (pugi::xml_node s : entry.child("settings").children("setting")) {
            StreamSetting setting;
            if (!read_setting(s, setting)) return soap_fault("Client", "setting " + setting.name + " has a bad value");
            settings.push_back(setting);
        }
        entries.emplace_back(id, std::move(settings));
    }
    if (!call.hits("ignore-save"))
        for (const auto& [id, settings] : entries) call.state->save_stream(id, settings);
    return soap_response(kPrefix, kSpace, "<ns1:SaveAllSettingsResponse/>");
}

}  // namespace camsim
