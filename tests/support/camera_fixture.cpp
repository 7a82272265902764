/*
 * Starts a camsim child whose request log lies in the fixture's own temporary directory, then
 * answers questions about that log. Both counting methods go through requests(). It reads the file
 * anew on each call, so a count covers what camsim has written by then.
 */
#include "tests/support/camera_fixture.h"

#include <fstream>
#include <sstream>

#include "host/log.h"

namespace rtsptest {

Camera::Camera(const CameraSetup& setup) {
    std::vector<std::string> args = {
        "--clip",        testsupport::test_data(setup.codec == "h264" ? "clip_h264.264" : "clip_mpeg4.m4v"),
        "--codec",       setup.codec,
        "--request-log", dir_.file("requests.log"),
        "--auth",        setup.auth,
        "--user",        kUser,
        "--password",    kPassword};
    if (!setup.faults.empty()) {
        args.push_back("--fault");
        args.push_back(setup.faults);
    }
    // process_ is declared after dir_ and so destroyed first: camsim is stopped before its log
    // directory goes.
    process_ = std::make_unique<testsupport::CamsimProcess>(args);
}

std::string Camera::requests() const {
    std::ifstream in(dir_.file("requests.log"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Camera::count(const std::string& prefix) const {
    std::stringstream ss(requests());
    std::string line;
    int n = 0;
    while (std::getline(ss, line))
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

int Camera::count_line(const std::string& line) const {
    std::stringstream ss(requests());
    std::string got;
    int n = 0;
    while (std::getline(ss, got)) {
        // getline splits at '\n' only, so a CRLF line still ends in '\r', which would break the
        // whole-line match.
        if (!got.empty() && got.back() == '\r') got.pop_back();
        if (got == line) ++n;
    }
    return n;
}

}  // namespace rtsptest
