// Runs the msbhost binary to its end (bounded in time) and keeps what it
// printed, with small readers for its one-line JSON answer.
#pragma once

#include <string>
#include <vector>

namespace runnertest {

struct RunResult {
    int exit_code = -1;  // -1: killed or did not start
    std::string out;
    std::string err;
    std::string last_line() const;  // the JSON answer
};

RunResult run_msbhost(const std::vector<std::string>& args, int timeout_s = 60);

// The integer after "key": in a JSON object (first match); fallback when absent.
long long json_number(const std::string& json, const std::string& key, long long fallback = -999999);
// The string after "key": (escapes left as they are); empty when absent.
// The value of a number key, fractions kept; fallback when absent.
double json_real(const std::string& json, const std::string& key, double fallback = -999999);
std::string json_text(const std::string& json, const std::string& key);

}  // namespace runnertest
