/*
 * Turns the command line into an Options value and answers lookups of fault switches in it.
 * parse_options() walks argv once, taking a flag and its value together, and checks codec and auth
 * after the walk. Faults from each --fault go into one map, so several flags add up and a repeated
 * name keeps its last value. On failure, fields read before the bad argument stay set in the
 * output.
 */
#include "tools/camsim/options.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace camsim {

// The fallback is for an absent switch; a bare one such as "hang" gives "".
std::string Options::fault_value(const std::string& name, const std::string& fallback) const {
    auto it = faults.find(name);
    return it == faults.end() ? fallback : it->second;
}

// Unlike fault_value(), a bare switch also gets the fallback here.
double Options::fault_number(const std::string& name, double fallback) const {
    auto it = faults.find(name);
    if (it == faults.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    // The whole text must be a number: "0.5" gives 0.5, while "5s" stops at the s and gives the
    // fallback.
    return (end && *end == '\0') ? v : fallback;
}

namespace {

// "loss=0.1,no-video,,seed=3" stores three entries, no-video with an empty value. Commas separate
// switches, which is why operation lists inside a value are joined by '+'.
void parse_faults(const std::string& text, std::map<std::string, std::string>& faults) {
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string::npos) faults[item] = "";
        else faults[item.substr(0, eq)] = item.substr(eq + 1);
    }
}

bool parse_port(const char* text, int& port) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Trailing characters as in "80x" are refused, and an overflowing number is clamped by strtol
    // to a value above 65535. The port is written only on success.
    if (!end || *end != '\0' || v < 0 || v > 65535) return false;
    port = static_cast<int>(v);
    return true;
}

}  // namespace

bool parse_options(int argc, char** argv, Options& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = (i + 1 < argc) ? argv[i + 1] : nullptr;
        // Sets the error itself, so callers just return false; the extra ++i in each branch steps
        // over the value.
        auto need = [&](const char* name) {
            if (!value) error = std::string(name) + " needs a value";
            return value != nullptr;
        };
        if (arg == "--clip") {
            if (!need("--clip")) return false;
            out.clip = value;
            ++i;
        } else if (arg == "--codec") {
            if (!need("--codec")) return false;
            out.codec = value;
            ++i;
        } else if (arg == "--http-port" || arg == "--rtsp-port") {
            if (!need(arg.c_str())) return false;
            int& port = (arg == "--http-port") ? out.http_port : out.rtsp_port;
            if (!parse_port(value, port)) {
                error = "bad port " + std::string(value);
                return false;
            }
            ++i;
        } else if (arg == "--user") {
            if (!need("--user")) return false;
            out.user = value;
            ++i;
        } else if (arg == "--password") {
            if (!need("--password")) return false;
            out.password = value;
            ++i;
        } else if (arg == "--auth") {
            if (!need("--auth")) return false;
            out.auth = value;
            ++i;
        } else if (arg == "--request-log") {
            if (!need("--request-log")) return false;
            out.request_log = value;
            ++i;
        } else if (arg == "--soap-state") {
            if (!need("--soap-state")) return false;
            out.soap_state = value;
            ++i;
        } else if (arg == "--soap-answer") {
            if (!need("--soap-answer")) return false;
            out.soap_answer = value;
            ++i;
        } else if (arg == "--state-out") {
            if (!need("--state-out")) return false;
            out.state_out = value;
            ++i;
        } else if (arg == "--help") {
            // Returns at once: later arguments are not read and codec and auth are not checked.
            out.help = true;
            return true;
        } else if (arg == "--fault") {
            if (!need("--fault")) return false;
            parse_faults(value, out.faults);
            ++i;
        } else {
            error = "unknown argument " + arg + " (see camsim --help)";
            return false;
        }
    }
    if (out.codec != "h264" && out.codec != "mpeg4") {
        error = "codec must be h264 or mpeg4";
        return false;
    }
    if (out.auth != "none" && out.auth != "basic" && out.auth != "digest") {
        error = "auth must be none, basic or digest";
        return false;
    }
    return true;
}

}  // namespace camsim
