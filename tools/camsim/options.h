// Command line of the simulated camera.
#pragma once

#include <map>
#include <string>

namespace camsim {

struct Options {
    std::string clip;            // elementary stream served over RTSP
    std::string codec = "h264";  // "h264" or "mpeg4"
    int http_port = 0;           // 0: the OS picks
    int rtsp_port = 0;
    std::string user;
    std::string password;
    std::string auth = "none";  // RTSP only: none, basic or digest
    std::string request_log;    // when set, every SOAP and RTSP request is appended here
    std::string soap_state;     // stream settings and options to start from (tests/data/soap/)
    std::string soap_answer;    // when set, every SOAP request is answered 200 with this file as body
    std::string state_out;      // when set, rewritten with the camera's state after every change
    bool help = false;          // --help: print the usage and stop
    // --fault a=1,b,c=x: switch name -> value ("" for a bare switch).
    std::map<std::string, std::string> faults;

    bool has_fault(const std::string& name) const { return faults.count(name) != 0; }
    std::string fault_value(const std::string& name, const std::string& fallback = "") const;
    double fault_number(const std::string& name, double fallback) const;
};

// Parses argv; on a bad command line writes the reason into error and returns false.
bool parse_options(int argc, char** argv, Options& out, std::string& error);

}  // namespace camsim
