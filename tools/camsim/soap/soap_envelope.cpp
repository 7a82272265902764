/*
 * Takes SOAP 1.1 requests apart and puts answers together. request_element parses a body and finds
 * the request inside Envelope and Body; children_as_declared then checks the tree below it against
 * kChildren, so that handlers can look children up by plain name. Answers are built by joining
 * strings, which leaves escaping to whoever supplies plain text.
 */
#include "tools/camsim/soap/soap_envelope.h"

#include <cstdlib>
#include <cstring>

namespace camsim {

namespace {

const char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// The children each request element may hold; any element not listed as a
// parent is a simple value with none.
struct Children {
    const char* parent;
    // The longest list holds eight names, so each row ends in at least one null, which may_hold
    // skips.
    const char* names[9];
};

// Rows are found by the parent's name alone, so stream has the same children under
// GetCurrentConfiguration as under streamIDSettings.
constexpr Children kChildren[] = {
    {"GetCurrentConfiguration", {"stream"}},
    {"stream", {"type", "id"}},
    {"SaveAllSettings", {"streamType", "streamSettingsList"}},
    {"streamSettingsList", {"streamIDSettings"}},
    {"streamIDSettings", {"stream", "settings"}},
    {"settings", {"setting"}},
    {"setting", {"name", "decimalValue", "stringValue", "resolutionValue", "intValue", "booleanValue"}},
    {"resolutionValue", {"width", "height"}},
    {"SetVelocity", {"velocity"}},
    {"velocity", {"translation", "rotation"}},
    {"translation", {"x", "y", "z"}},
    {"rotation", {"x", "y", "z"}},
    {"Zoom", {"inOut"}},
    {"Focus", {"nearFar"}},
    {"ExecuteScript", {"scriptName"}},
    {"QueryScripts", {"scriptQuery"}},
    {"scriptQuery", {"name", "description", "id", "owner", "executing", "queryId", "nextEntry", "maxEntries"}},
};

const Children* children_of(const std::string& parent) {
    for (const Children& c : kChildren)
        if (parent == c.parent) return &c;
    return nullptr;
}

bool may_hold(const Children& c, const char* name) {
    for (const char* n : c.names)
        if (n && std::strcmp(n, name) == 0) return true;
    return false;
}

std::string prefix_of(pugi::xml_node node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, colon) : std::string();
}

bool is_nil(pugi::xml_node node) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string name = a.name();
        auto colon = name.find(':');
        if (colon == std::string::npos || name.substr(colon + 1) != "nil") continue;
        std::string attribute_space;
        // The nearest declaration going up from node decides, so any prefix bound to the instance
        // namespace will do, not just xsi.
        for (pugi::xml_node n = node; n && attribute_space.empty(); n = n.parent())
            attribute_space = n.attribute(("xmlns:" + name.substr(0, colon)).c_str()).value();
        if (attribute_space == kInstanceNamespace && std::strcmp(a.value(), "true") == 0) return true;
    }
    return false;
}

}  // namespace

// pugixml does not resolve namespaces, so this walks up to the closest declaration: ns1:Zoom looks
// for xmlns:ns1, an unprefixed name for xmlns. Nothing found gives an empty string.
std::string namespace_of(pugi::xml_node node) {
    std::string prefix = prefix_of(node);
    std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    for (pugi::xml_node n = node; n; n = n.parent()) {
        pugi::xml_attribute a = n.attribute(attribute.c_str());
        if (a) return a.value();
    }
    return "";
}

std::string local_name(pugi::xml_node node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The returned node points into doc, which must outlive it. A null node means failure, with the
// reason in error.
pugi::xml_node request_element(pugi::xml_document& doc, const std::string& body, std::string& error) {
    pugi::xml_parse_result parsed = doc.load_buffer(body.data(), body.size());
    if (!parsed) {
        error = std::string("body is not well-formed XML: ") + parsed.description();
        return {};
    }
    pugi::xml_node envelope = doc.document_element();
    if (local_name(envelope) != "Envelope" || namespace_of(envelope) != kEnvelopeNamespace) {
        error = "body is not a SOAP 1.1 Envelope";
        return {};
    }
    for (pugi::xml_node part = envelope.first_child(); part; part = part.next_sibling()) {
        if (part.type() != pugi::node_element || local_name(part) != "Body") continue;
        // A Body in a foreign namespace ends the search and gives the error after the loop.
        if (namespace_of(part) != kEnvelopeNamespace) break;
        for (pugi::xml_node request = part.first_child(); request; request = request.next_sibling())
            if (request.type() == pugi::node_element) return request;
        error = "SOAP Body holds no request element";
        return {};
    }
    error = "Envelope holds no SOAP 1.1 Body";
    return {};
}

// Goes down depth first and stops at the first child that breaks a rule. The request itself may
// carry a prefix, its descendants may not. Missing, repeated or reordered children pass, so
// handlers must check for what they need.
bool children_as_declared(pugi::xml_node request, std::string& error) {
    const std::string parent = local_name(request);
    const Children* allowed = children_of(parent);
    for (pugi::xml_node child = request.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (!prefix_of(child).empty()) {
            error = std::string("element <") + child.name() + "> in <" + parent + "> must be unqualified";
            return false;
        }
        // No row for the parent means a simple value: a child element inside inOut is refused.
        if (!allowed || !may_hold(*allowed, child.name())) {
            error = std::string("unexpected element <") + child.name() + "> in <" + parent + ">";
            return false;
        }
        if (!children_as_declared(child, error)) return false;
    }
    return true;
}

// A child marked nil counts as absent here, whereas child_int and child_bool look at the text
// alone.
bool has_child(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    return child && !is_nil(child);
}

bool child_int(pugi::xml_node parent, const char* name, long long min, long long max, long long& out) {
    pugi::xml_node child = parent.child(name);
    if (!child) return false;
    const char* text = child.text().get();
    // strtoll turns empty text into 0 and leaves end at the terminator, so without this test it
    // would pass as a number.
    if (*text == '\0') return false;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // The whole text must be used up, so 12a is refused. An overflow yields a limit of long long,
    // which falls outside a 32-bit range.
    if (*end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

bool child_bool(pugi::xml_node parent, const char* name, bool& out) {
    pugi::xml_node child = parent.child(name);
    if (!child) return false;
    std::string text = child.text().get();
    if (text == "true" || text == "1") return out = true, true;
    // The comma stores the value read, then returns true for success, even though that value is
    // false.
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

std::string xml_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each character is seen once, so the ampersand of an inserted entity is not escaped again.
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Puts text in as it is, so elements can nest; plain text must go through xml_escaped first.
std::string xml_element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// prefix must be the one response_element uses, since it is declared here on the Envelope: zoom
// passes ns7 for its ns7:ZoomResponse.
SoapAnswer soap_response(const char* prefix, const char* space, const std::string& response_element) {
    SoapAnswer answer;
    answer.body = std::string(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:") +
                  prefix + "=\"" + space + "\"><SOAP-ENV:Body>" + response_element +
                  "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return answer;
}

SoapAnswer soap_fault(const char* code, const std::string& text) {
    SoapAnswer answer;
    answer.status = 500;
    // A Client fault refuses what the client sent; a Server fault is one played on purpose.
    if (std::strcmp(code, "Client") == 0) answer.refusal = text;
    // The text can name elements in angle brackets, as children_as_declared does, so it is escaped
    // here; refusal keeps it as written.
    answer.body = std::string(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:") +
                  code + "</faultcode><faultstring>" + xml_escaped(text) +
                  "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return answer;
}

}  // namespace camsim
