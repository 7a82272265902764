// Positioning, lens and script services: each request moves the simulated
// camera's state, and the scripts it lists are its presets.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/camsim/soap/soap_envelope.h"
#include "tools/camsim/soap/soap_services.h"

namespace camsim {

namespace {

// Handlers return this before they read the request, so a played fault leaves the camera's state
// as it was.
SoapAnswer simulated_fault(const SoapCall& call) {
    return soap_fault("Server", "simulated fault in " + call.operation);
}

// An optional xsd:int member of rotation; absent is 0.
bool axis(pugi::xml_node rotation, const char* name, int& out) {
    out = 0;
    // An axis that is left out gets velocity 0; a null rotation has no children, so then both axes
    // become 0.
    if (!rotation.child(name)) return true;
    long long v = 0;
    if (!child_int(rotation, name, INT32_MIN, INT32_MAX, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// long long holds the whole unsigned 32-bit range, so the check comes before the narrowing cast:
// 4294967295 passes and 4294967296 is refused.
bool unsigned_member(pugi::xml_node request, const char* name, unsigned int& out) {
    long long v = 0;
    if (!child_int(request, name, 0, UINT32_MAX, v)) return false;
    out = static_cast<unsigned int>(v);
    return true;
}

// A null description writes no description element, while an empty one is still written as an
// empty element.
std::string script_xml(const std::string& name, const std::string* description, int id) {
    std::string inner = xml_element("name", xml_escaped(name));
    if (description) inner += xml_element("description", xml_escaped(*description));
    return xml_element("script", inner + xml_element("id", std::to_string(id)) + xml_element("owner", "system"));
}

}  // namespace

SoapAnswer set_velocity(SoapCall& call) {
    if (call.hits("soap-fault")) return simulated_fault(call);
    // has_child also refuses a velocity marked nil.
    if (!has_child(call.request, "velocity")) return soap_fault("Client", "no velocity");
    pugi::xml_node rotation = call.request.child("velocity").child("rotation");
    int x = 0, y = 0;
    // Both axes are read before the state changes, so a bad y does not leave a new x behind.
    if (!axis(rotation, "x", x) || !axis(rotation, "y", y)) return soap_fault("Client", "rotation is not xsd:int");
    call.state->set_velocity(x, y);
    return soap_response("ns5", "urn:schemas-pelco-com:service:PositioningControl:1", "<ns5:SetVelocityResponse/>");
}

SoapAnswer zoom(SoapCall& call) {
    if (call.hits("soap-fault")) return simulated_fault(call);
    unsigned int in_out = 0;
    if (!unsigned_member(call.request, "inOut", in_out)) return soap_fault("Client", "inOut is not xsd:unsignedInt");
    call.state->set_zoom(in_out);
    return soap_response("ns7", "urn:schemas-pelco-com:service:LensControl:1", "<ns7:ZoomResponse/>");
}

SoapAnswer focus(SoapCall& call) {
    if (call.hits("soap-fault")) return simulated_fault(call);
    unsigned int near_far = 0;
    if (!unsigned_member(call.request, "nearFar", near_far))
        return soap_fault("Client", "nearFar is not xsd:unsignedInt");
    call.state->set_focus(near_far);
    return soap_response("ns7", "urn:schemas-pelco-com:service:LensControl:1", "<ns7:FocusResponse/>");
}

SoapAnswer execute_script(SoapCall& call) {
    if (call.hits("soap-fault")) return simulated_fault(call);
    // The order matters: the state is asked to run the script only once scriptName is known to be
    // there. A missing element and an unknown name get the same fault.
    if (!call.request.child("scriptName") || !call.state->execute_script(call.request.child("scriptName").text().get()))
        return soap_fault("Client", "no such script");
    return soap_response("ns8", "urn:schemas-pelco-com:service:ScriptControl:1",
                         "<ns8:ExecuteScriptResponse><pid>1</pid></ns8:ExecuteScriptResponse>");
}

SoapAnswer query_scripts(SoapCall& call) {
    if (call.hits("soap-fault")) return simulated_fault(call);
    if (!has_child(call.request, "scriptQuery")) return soap_fault("Client", "no scriptQuery");
    const int long_names = call.faults->long_names();
    // A negative count would turn into a huge size_t in the cast, so it gives an empty string
    // instead.
    const std::string long_name(long_names > 0 ? static_cast<size_t>(long_names) : 0, 'n');
    std::string scripts;
    int count = 0;
    // Generated scripts replace the camera's own list: with many = 2 they are PRESET1 with id 0
    // and PRESET2 with id 1, and both totals are 2.
    if (int many = call.faults->many_scripts(); many > 0) {
        for (int i = 0; i < many; ++i) {
            char name[32], description[32];
            std::snprintf(name, sizeof name, "PRESET%d", i + 1);
            std::snprintf(description, sizeof description, "preset %d", i + 1);
            std::string text = long_names > 0 ? long_name : description;
            scripts += script_xml(name, &text, i);
        }
        count = many;
    } else {
        for (const auto& s : call.state->scripts()) {
            // The long text replaces an existing description; a script without one stays without.
            const std::string* text = s.has_description ? (long_names > 0 ? &long_name : &s.description) : nullptr;
            scripts += script_xml(s.name, text, count++);
        }
        // Up to here count handed out the ids 0, 1, 2 and so on; now it takes the number to
        // advertise, which can differ from the scripts listed.
        count = call.state->max_entries();
    }
    const std::string total = std::to_string(count);
    return soap_response(
        "ns8", "urn:schemas-pelco-com:service:ScriptControl:1",
        "<ns8:QueryScriptsResponse>" +
            xml_element("scriptList", xml_element("scripts", scripts) + xml_element("maxEntries", total) +
                                          xml_element("totalEntries", total)) +
            "</ns8:QueryScriptsResponse>");
}

}  // namespace camsim
