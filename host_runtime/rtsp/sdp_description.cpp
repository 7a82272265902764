/*
 * Reads a session description line by line and works out the URL that a control attribute names.
 * parse_sdp remembers the media section it is in: a control before the first m= line belongs to
 * the session, a later one to the latest media. rtpmap and fmtp are kept only for that media's
 * first payload type, and fmtp_param later picks one parameter out of the stored fmtp text.
 */
#include "host_runtime/rtsp/sdp_description.h"

#include <strings.h>

#include <cstdlib>
#include <sstream>

namespace host_rtsp {

std::string SdpMedia::fmtp_param(const char* name) const {
    std::stringstream ss(fmtp);
    std::string item;
    while (std::getline(ss, item, ';')) {
        size_t b = item.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        // The first '=' ends the name; later ones stay in the value, so base64 padding survives.
        size_t eq = item.find('=', b);
        if (eq == std::string::npos) continue;
        if (strcasecmp(item.substr(b, eq - b).c_str(), name) == 0) {
            std::string v = item.substr(eq + 1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
            return v;
        }
    }
    return "";
}

bool parse_sdp(const std::string& text, SdpDescription& out) {
    out = SdpDescription();
    std::stringstream ss(text);
    std::string line;
    bool saw_version = false;
    SdpMedia* current = nullptr;
    while (std::getline(ss, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 2 || line[1] != '=') continue;
        std::string value = line.substr(2);
        if (line[0] == 'v') saw_version = true;
        if (line[0] == 'm') {
            if (out.media.size() >= kMaxMediaCount) return false;
            SdpMedia m;
            std::stringstream ms(value);
            std::string port, proto;
            ms >> m.type >> port >> proto >> m.payload_type;
            // A failed extraction can leave 0, which is itself a payload type, so the field goes
            // back to -1.
            if (ms.fail()) m.payload_type = -1;
            out.media.push_back(m);
            // Set again after each push_back, because growth of the vector can move its elements.
            current = &out.media.back();
            continue;
        }
        if (line[0] != 'a') continue;
        if (value.compare(0, 8, "control:") == 0) {
            (current ? current->control : out.control) = value.substr(8);
        } else if (current && value.compare(0, 7, "rtpmap:") == 0) {
            char* end = nullptr;
            long pt = std::strtol(value.c_str() + 7, &end, 10);
            // strtol stops at the blank after the number. With payload type 96, "rtpmap:96
            // H264/90000" gives encoding "H264" and clock_rate 90000; a line for another format is
            // passed over.
            if (pt == current->payload_type && end && *end == ' ') {
                std::string enc = end + 1;
                size_t slash = enc.find('/');
                current->encoding = enc.substr(0, slash);
                if (slash != std::string::npos) {
                    long rate = std::strtol(enc.c_str() + slash + 1, nullptr, 10);
                    current->clock_rate = rate > 0 && rate <= 1000000 ? static_cast<int>(rate) : 0;
                }
            }
        } else if (current && value.compare(0, 5, "fmtp:") == 0) {
            char* end = nullptr;
            long pt = std::strtol(value.c_str() + 5, &end, 10);
            if (pt == current->payload_type && end && *end == ' ') current->fmtp = end + 1;
        }
    }
    return saw_version;
}

std::string resolve_control(const std::string& base, const std::string& control) {
    if (control.empty() || control == "*") return base;
    if (strncasecmp(control.c_str(), "rtsp://", 7) == 0 || strncasecmp(control.c_str(), "rtsps://", 8) == 0)
        return control;
    // Base "x/" and base "x" both give "x/track1" for the control "track1".
    if (!base.empty() && base.back() == '/') return base + control;
    return base + "/" + control;
}

}  // namespace host_rtsp
